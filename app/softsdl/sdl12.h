// Included before every source of a build on the software SDL with SDL 1.2's own headers:
// there SDL_SaveBMP is a macro over SDL's file records, which the software SDL has not; it
// saves by name, as the emscripten headers' declaration has it.
#pragma once

// On Windows SDL's headers rename main for SDL's own start-up library, which the software SDL
// has not, and mark SDL's functions for export from the DLL SDL is there: a program's main
// stays its own, and the core's DLL exports its entry points alone.
#ifdef _WIN32
#define _SDL_main_h
#define DECLSPEC
#endif
#include <SDL.h>

#undef SDL_SaveBMP
extern "C" int SDL_SaveBMP(SDL_Surface *surface, const char *file);
