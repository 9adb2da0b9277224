# Cross-build for the console's processor: 32-bit ARM (ARMv4T, no FPU), Debian's armel.
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/armel.cmake -DDROMLIN_ARM_SYSROOT=DIR ...
# DIR comes from tools/arm-sysroot.sh; tests run under qemu-arm-static with it as their root.
set(DROMLIN_ARM_ARCH armel CACHE STRING "armel, armhf or arm64")
include(${CMAKE_CURRENT_LIST_DIR}/arm.cmake)
