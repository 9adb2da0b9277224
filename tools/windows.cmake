# Cross-build for 64-bit Windows with Debian's mingw-w64 (GCC with POSIX threads):
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/windows.cmake -DDROMLIN_WINDOWS_LIBS=DIR ...
# DIR holds the static SDL libraries of tools/windows-build.sh (any build of the libretro core
# needs none); programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DROMLIN_WINDOWS_LIBS "$ENV{DROMLIN_WINDOWS_LIBS}" CACHE PATH "libraries from tools/windows-build.sh")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DROMLIN_WINDOWS_LIBS)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${DROMLIN_WINDOWS_LIBS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${DROMLIN_WINDOWS_LIBS}/dromlin/pkgconfig")
# Every program whole in itself: no DLL of the compiler's beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
