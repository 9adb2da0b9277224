/* The one SDL_image call the game makes, for the console's build, where image.c answers it
   on libpng. */
#pragma once

#include "SDL.h"

#ifdef __cplusplus
extern "C" {
#endif
/* A PNG file as a new surface: 24-bit RGB, or 32-bit RGBA where the image has alpha. NULL,
   with SDL's error set, on failure. */
SDL_Surface *IMG_Load(const char *path);
#ifdef __cplusplus
}
#endif
