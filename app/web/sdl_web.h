// Included before every source of the browser build. Emscripten's SDL headers follow SDL 1.3:
// the event masks are macros that stand for a range of two types, and some SDL 1.2 names are
// missing. The game's own code is written against SDL 1.2, so here are the 1.2 names, served
// by the software SDL (app/softsdl/sdl.cpp).
#pragma once

#include <SDL.h>

#undef SDL_KEYDOWNMASK
#undef SDL_KEYUPMASK
#undef SDL_JOYBUTTONDOWNMASK
#undef SDL_JOYBUTTONUPMASK
#undef SDL_MOUSEBUTTONDOWNMASK
#undef SDL_MOUSEBUTTONUPMASK
#undef SDL_ALLEVENTS
#undef SDL_QUITMASK
#undef SDL_SaveBMP

// One bit a kind of event, as in SDL 1.2.
constexpr Uint32 SDL_KEYDOWNMASK = 1u << 0;
constexpr Uint32 SDL_KEYUPMASK = 1u << 1;
constexpr Uint32 SDL_JOYBUTTONDOWNMASK = 1u << 2;
constexpr Uint32 SDL_JOYBUTTONUPMASK = 1u << 3;
constexpr Uint32 SDL_MOUSEBUTTONDOWNMASK = 1u << 4;
constexpr Uint32 SDL_MOUSEBUTTONUPMASK = 1u << 5;
constexpr Uint32 SDL_QUITMASK = 1u << 6;
constexpr Uint32 SDL_ALLEVENTS = 0xFFFFFFFFu;

// As SDL 1.2 writes it: a 24-bit BMP.
extern "C" int SDL_SaveBMP(SDL_Surface *surface, const char *file);

// SDL 1.2's form: the events of the kinds in mask.
int SDL_PeepEvents(SDL_Event *events, int count, SDL_eventaction action, Uint32 mask);
