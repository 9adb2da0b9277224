/* The SDL_image calls the game and its tools make, for the console's build, where image.c
   answers them on libpng. */
#pragma once

#include "SDL.h"

#ifdef __cplusplus
extern "C" {
#endif
/* A PNG file as a new surface: 24-bit RGB, or 32-bit RGBA where the image has alpha. NULL,
   with SDL's error set, on failure. */
SDL_Surface *IMG_Load(const char *path);
/* The same from an SDL_RWops, which is closed afterwards where freesource is not 0. */
SDL_Surface *IMG_Load_RW(SDL_RWops *source, int freesource);
#ifdef __cplusplus
}
#endif
