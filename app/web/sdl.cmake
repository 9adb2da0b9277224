# Emscripten's SDL follows SDL 1.3 and keeps every surface in a canvas, where the game's 16-bit
# screen and its raw pixel value 0 (opaque black here, transparent there) cannot live, and it
# hands pushed events only to polling, which the game's drains never do. The browser takes the
# software SDL 1.2 instead, with what it needs of the browser (softsdl.cpp here), and every
# source sees the 1.2 names first. The music is the layer's own mixer, which the page plays
# through Web Audio.
include(app/softsdl/softsdl.cmake)
target_sources(dromlin_softsdl PRIVATE app/web/softsdl.cpp)
target_compile_options(dromlin_softsdl PUBLIC -include ${PROJECT_SOURCE_DIR}/app/web/sdl_web.h)
add_library(dromlin_sdl STATIC app/web/mixer.cpp)
target_link_libraries(dromlin_sdl PUBLIC dromlin_softsdl)
target_link_options(dromlin_sdl PUBLIC -sALLOW_MEMORY_GROWTH=1)
