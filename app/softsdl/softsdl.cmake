# The software SDL 1.2 of the platforms without one, as target dromlin_softsdl: the platform's
# sdl.cmake adds to it what it needs of the platform (softsdl.h), and makes dromlin_sdl of it
# and the platform's mixer.
add_library(dromlin_softsdl STATIC ${PROJECT_SOURCE_DIR}/app/softsdl/sdl.cpp
            ${PROJECT_SOURCE_DIR}/app/softsdl/device.cpp)
target_include_directories(dromlin_softsdl PUBLIC ${PROJECT_SOURCE_DIR})
