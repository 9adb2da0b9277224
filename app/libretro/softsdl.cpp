// What the software SDL needs of the libretro core: zlib's inflate for the built-in font.
#include "app/softsdl/softsdl.h"

#include <zlib.h>

extern "C" int softInflate(const unsigned char *from, int length, unsigned char *into, int size) {
    uLongf got = static_cast<uLongf>(size);
    const bool whole = uncompress(into, &got, from, static_cast<uLong>(length)) == Z_OK &&
                       got == static_cast<uLongf>(size);
    return whole ? size : -1;
}

extern "C" char *softPreloadedImage(const char *, int *, int *) {
    return nullptr; // nothing is decoded before the game asks
}
