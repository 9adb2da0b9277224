# Emscripten's SDL follows SDL 1.3 and keeps every surface in a canvas: the browser's layer
# brings the SDL 1.2 surfaces and events that the game uses, and every source sees its 1.2
# names first. The music is the layer's own mixer, which the page plays through Web Audio.
add_library(dromlin_sdl STATIC app/web/sdl.cpp app/web/mixer.cpp)
target_compile_options(dromlin_sdl PUBLIC -include ${PROJECT_SOURCE_DIR}/app/web/sdl_web.h)
target_link_options(dromlin_sdl PUBLIC -sALLOW_MEMORY_GROWTH=1)
