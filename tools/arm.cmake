# Cross-build for Debian's ARM architectures: armel (the console's processor's instructions,
# ARMv4T without FPU: tools/armel.cmake), armhf or arm64 (where the libretro core runs); and
# s390x, a big-endian machine, where the core must draw and sound as on the others.
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/arm.cmake -DDROMLIN_ARM_ARCH=armhf -DDROMLIN_ARM_SYSROOT=DIR ...
# DIR comes from tools/arm-sysroot.sh; tests run under qemu-user with it as their root.
set(CMAKE_SYSTEM_NAME Linux)
set(DROMLIN_ARM_ARCH "$ENV{DROMLIN_ARM_ARCH}" CACHE STRING "armel, armhf, arm64 or s390x")
set(DROMLIN_ARM_SYSROOT "$ENV{DROMLIN_ARM_SYSROOT}" CACHE PATH "sysroot from tools/arm-sysroot.sh")
# try_compile reads this file again in the same process: hand it the settings too, so that
# it does not reset the environment below.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DROMLIN_ARM_SYSROOT DROMLIN_ARM_ARCH)
if(DROMLIN_ARM_ARCH STREQUAL s390x)
    set(CMAKE_SYSTEM_PROCESSOR s390x)
    set(triplet s390x-linux-gnu)
    set(emulator qemu-s390x-static)
elseif(DROMLIN_ARM_ARCH STREQUAL arm64)
    set(CMAKE_SYSTEM_PROCESSOR aarch64)
    set(triplet aarch64-linux-gnu)
    set(emulator qemu-aarch64-static)
elseif(DROMLIN_ARM_ARCH STREQUAL armhf)
    set(CMAKE_SYSTEM_PROCESSOR arm)
    set(triplet arm-linux-gnueabihf)
    set(emulator qemu-arm-static)
else()
    set(CMAKE_SYSTEM_PROCESSOR arm)
    set(triplet arm-linux-gnueabi)
    set(emulator qemu-arm-static)
    # Our own code for the console's ARM920T; the libraries come as Debian built them.
    set(CMAKE_C_FLAGS_INIT "-march=armv4t -marm")
    set(CMAKE_CXX_FLAGS_INIT "-march=armv4t -marm")
endif()
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)

set(root "${DROMLIN_ARM_SYSROOT}")
set(libs "${root}/usr/lib/${triplet}")
set(CMAKE_FIND_ROOT_PATH "${root}" /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${root}")
set(ENV{PKG_CONFIG_LIBDIR} "${libs}/pkgconfig:${root}/usr/share/pkgconfig")

set(link "-Wl,-rpath-link,${libs}:${root}/lib/${triplet}:${libs}/pulseaudio")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link}")

set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator} -L "${root}")
