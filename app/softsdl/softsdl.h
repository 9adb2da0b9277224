// A software SDL 1.2 (app/softsdl/sdl.cpp) for the platforms that have none of their own:
// memory surfaces, fills and colour-keyed blits with SDL 1.2's clipping, an event queue that
// the platform feeds, BMP saving and PNG decoding as SDL 1.2 and SDL_image do. Its pictures
// are pixel for pixel the real library's. What it needs of its platform, which defines these:
#pragma once

extern "C" {

// The audio device of the mixers on this SDL, which mix themselves: Mix_OpenAudio opens it
// (app/softsdl/device.cpp), in the game's own format; the mixer's Mix_CloseAudio closes it.
extern bool softaudioopen;

// zlib's inflate of a PNG's image data, length bytes from from into exactly size bytes at
// into: size, or -1 where the data do not inflate to that.
int softInflate(const unsigned char *from, int length, unsigned char *into, int size);
// An image the platform has decoded already (the browser's preloaded ones), as w x h RGBA
// pixels from malloc, which the caller frees; null where it has none.
char *softPreloadedImage(const char *path, int *w, int *h);
}
