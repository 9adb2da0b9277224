// What the software SDL needs of the browser: the images the page has preloaded, which the
// browser decoded, and an inflate for the PNGs of the replay tool under node, node's own.
#include "app/softsdl/softsdl.h"

#include <emscripten.h>

// The body is JavaScript, which the formatter would break.
// clang-format off
EM_JS(int, inflateByNode, (const unsigned char *from, int length, unsigned char *into, int size), {
    if (typeof require !== "function") return -1;
    try {
        const bytes = require("zlib").inflateSync(HEAPU8.subarray(from, from + length));
        if (bytes.length !== size) return -1;
        HEAPU8.set(bytes, into);
        return size;
    } catch (error) {
        return -1;
    }
});
// clang-format on

extern "C" int softInflate(const unsigned char *from, int length, unsigned char *into, int size) {
    return inflateByNode(from, length, into, size);
}

extern "C" char *softPreloadedImage(const char *path, int *w, int *h) {
    return emscripten_get_preloaded_image_data(path, w, h);
}
