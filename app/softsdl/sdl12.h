// Included before every source of a build on the software SDL with SDL 1.2's own headers:
// there SDL_SaveBMP is a macro over SDL's file records, which the software SDL has not; it
// saves by name, as the emscripten headers' declaration has it.
#pragma once

#include <SDL.h>

#undef SDL_SaveBMP
extern "C" int SDL_SaveBMP(SDL_Surface *surface, const char *file);
