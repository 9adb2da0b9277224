# Cross-build for the console's processor: 32-bit ARM (ARMv4T, no FPU), Debian's armel.
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/armel.cmake -DDROMLIN_ARM_SYSROOT=DIR ...
# DIR comes from tools/arm-sysroot.sh; tests run under qemu-arm-static with it as their root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

set(DROMLIN_ARM_SYSROOT "$ENV{DROMLIN_ARM_SYSROOT}" CACHE PATH "armel sysroot from tools/arm-sysroot.sh")
# try_compile reads this file again in the same process: hand it the sysroot too, so that
# it does not reset the environment below.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DROMLIN_ARM_SYSROOT)
set(root "${DROMLIN_ARM_SYSROOT}")
set(libs "${root}/usr/lib/arm-linux-gnueabi")

set(CMAKE_FIND_ROOT_PATH "${root}" /usr/arm-linux-gnueabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${root}")
set(ENV{PKG_CONFIG_LIBDIR} "${libs}/pkgconfig:${root}/usr/share/pkgconfig")

# Our own code for the console's ARM920T; the libraries come as Debian built them.
set(CMAKE_C_FLAGS_INIT "-march=armv4t -marm")
set(CMAKE_CXX_FLAGS_INIT "-march=armv4t -marm")
set(link "-Wl,-rpath-link,${libs}:${root}/lib/arm-linux-gnueabi:${libs}/pulseaudio")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link}")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static -L "${root}")
