# Cross-build for the console's own firmware: fully static ARMv4T soft-float programs on
# newlib, for its Linux 2.4 kernel, with DROMLIN_PLATFORM=console.
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/gp2x.cmake -DDROMLIN_GP2X_SYSROOT=DIR -DDROMLIN_PLATFORM=console
# DIR holds the libraries that tools/gp2x-build.sh makes (SDL with our drivers, SDL_mixer on
# Tremor, our PNG loader), described to pkg-config in DIR/lib/pkgconfig.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)

set(DROMLIN_GP2X_SYSROOT "$ENV{DROMLIN_GP2X_SYSROOT}" CACHE PATH "libraries from tools/gp2x-build.sh")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DROMLIN_GP2X_SYSROOT)
set(ENV{PKG_CONFIG_LIBDIR} "${DROMLIN_GP2X_SYSROOT}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# Without our start-up no program links, so the compiler checks build a library only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The ARM920T of the console: ARMv4T, no FPU. Newlib's headers declare fewer POSIX calls than
# the game and SDL make; our layer's header adds them.
set(cpu "-march=armv4t -marm -mfloat-abi=soft -ffunction-sections -fdata-sections")
set(posix "-D_GNU_SOURCE -include ${CMAKE_CURRENT_LIST_DIR}/../app/console/gp2x/posix.h")
set(CMAKE_C_FLAGS_INIT "${cpu} ${posix}")
set(CMAKE_CXX_FLAGS_INIT "${cpu} ${posix}")
set(CMAKE_C_FLAGS_RELEASE_INIT "-O2")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2")
# No start-up files and no libgloss: app/console/gp2x/linux.c has the start-up and the calls.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -nostartfiles -Wl,--gc-sections")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static -cpu ti925t)
