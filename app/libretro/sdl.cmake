# The libretro core is one shared library that a frontend loads, with no SDL of its own: every
# object is position-independent and exports nothing but the retro_* entry points, and the
# game draws into the software SDL 1.2, compiled against SDL 1.2's own headers (the header
# files alone: no SDL library is linked). The music is the core's own mixer over the song
# built into it.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL_HEADERS REQUIRED sdl SDL_image SDL_mixer)
find_package(ZLIB REQUIRED)
include(tools/media/tools.cmake)
include(app/softsdl/softsdl.cmake)
target_sources(dromlin_softsdl PRIVATE app/libretro/softsdl.cpp)
target_link_libraries(dromlin_softsdl PRIVATE ZLIB::ZLIB)
target_include_directories(dromlin_softsdl PUBLIC ${SDL_HEADERS_INCLUDE_DIRS})
target_compile_options(dromlin_softsdl PUBLIC -include ${PROJECT_SOURCE_DIR}/app/softsdl/sdl12.h)

# The media built in, made on the build machine by our own tool (a cross build takes the tool
# of a native one: DROMLIN_EMBED).
set(DROMLIN_EMBED "" CACHE FILEPATH "a dromlin-embed for the build machine (cross builds)")
if(DROMLIN_EMBED)
    set(embed ${DROMLIN_EMBED})
elseif(TARGET dromlin-embed AND NOT CMAKE_CROSSCOMPILING)
    set(embed $<TARGET_FILE:dromlin-embed>)
else()
    message(FATAL_ERROR "the libretro core needs libvorbisfile (libvorbis-dev) to build its media, "
                        "and a cross build a dromlin-embed of the build machine's: DROMLIN_EMBED")
endif()
set(builtin ${PROJECT_BINARY_DIR}/builtin-media.cpp)
add_custom_command(OUTPUT ${builtin}
    COMMAND ${embed} ${DROMLIN_MEDIA_DIR}/fontimage.png ${DROMLIN_MEDIA_DIR}/Harrowlight.ogg ${builtin}
    DEPENDS ${DROMLIN_MEDIA_DIR}/fontimage.png ${DROMLIN_MEDIA_DIR}/Harrowlight.ogg
            ${DROMLIN_EMBED} $<$<NOT:$<BOOL:${DROMLIN_EMBED}>>:dromlin-embed>)

add_library(dromlin_sdl STATIC app/libretro/mixer.cpp ${builtin})
target_include_directories(dromlin_sdl PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(dromlin_sdl PUBLIC dromlin_softsdl ZLIB::ZLIB)
