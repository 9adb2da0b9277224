// The part of SDL 1.2 that the game's drawing and input use, for the platforms without an SDL
// of their own (the browser's): surfaces in memory, fills and colour-keyed blits with SDL
// 1.2's clipping, and an event queue that the platform feeds. Pictures are saved as SDL 1.2
// saves them, and PNG images decoded here where the platform has none decoded already. What
// it needs of the platform is in softsdl.h; the music is the platform's own mixer.
#include "app/softsdl/softsdl.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

// SDL 1.2's own headers and emscripten's, which follow SDL 1.3, differ in a few declarations.
#if SDL_MINOR_VERSION > 2
using ErrorText = const char;
using KeyFlags = int;
using InRect = const SDL_Rect;
using FileHandle = void;
using AutoClose = SDL_bool;
#else
using ErrorText = char;
using KeyFlags = Uint32;
using InRect = SDL_Rect;
using FileHandle = FILE;
using AutoClose = int;
#endif

namespace {

struct Key {
    bool on;
    Uint32 value;
};

// Every surface made here, with its colour key beside it: neither SDL 1.2's record nor the
// emscripten headers' later one has a field this SDL can keep it in.
struct Keyed {
    SDL_Surface surface; // first, so that the surface's address is the record's
    Key key;
};
Key &keyOf(SDL_Surface *surface) {
    return reinterpret_cast<Keyed *>(surface)->key;
}

SDL_Surface *video;

Uint8 shiftOf(Uint32 mask) {
    Uint8 shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
Uint8 lossOf(Uint32 mask) {
    mask >>= shiftOf(mask);
    Uint8 bits = 0;
    while ((mask & 1u) != 0) {
        mask >>= 1;
        ++bits;
    }
    return static_cast<Uint8>(8 - bits);
}

SDL_Surface *makeSurface(int w, int h, int bpp, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
    auto *keyed = static_cast<Keyed *>(std::calloc(1, sizeof(Keyed)));
    SDL_Surface *surface = keyed != nullptr ? &keyed->surface : nullptr;
    auto *format = static_cast<SDL_PixelFormat *>(std::calloc(1, sizeof(SDL_PixelFormat)));
    const int bytes = bpp <= 16 ? 2 : 4;
    const int pitch = (w * bytes + 3) & ~3;
    void *pixels = std::calloc(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h), 1);
    if (keyed == nullptr || format == nullptr || pixels == nullptr) {
        std::free(keyed);
        std::free(format);
        std::free(pixels);
        return nullptr;
    }
    if (r == 0 && g == 0 && b == 0) { // the default formats: RGB565, or R, G, B, A bytes
        // The bytes in memory, whichever end of a word the machine puts first.
        constexpr bool bigendian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
        r = bytes == 2 ? 0xF800 : bigendian ? 0xFF000000 : 0x000000FF;
        g = bytes == 2 ? 0x07E0 : bigendian ? 0x00FF0000 : 0x0000FF00;
        b = bytes == 2 ? 0x001F : bigendian ? 0x0000FF00 : 0x00FF0000;
    }
    format->BitsPerPixel = static_cast<Uint8>(bytes * 8);
    format->BytesPerPixel = static_cast<Uint8>(bytes);
    format->Rmask = r;
    format->Gmask = g;
    format->Bmask = b;
    format->Amask = a;
    format->Rshift = shiftOf(r);
    format->Gshift = shiftOf(g);
    format->Bshift = shiftOf(b);
    format->Ashift = shiftOf(a);
    format->Rloss = lossOf(r);
    format->Gloss = lossOf(g);
    format->Bloss = lossOf(b);
    format->Aloss = a != 0 ? lossOf(a) : 8;
#if SDL_MINOR_VERSION > 2 // the emscripten headers' later record counts its users
    format->refcount = 1;
#endif
    surface->format = format;
    surface->w = w;
    surface->h = h;
    surface->pitch = pitch;
    surface->pixels = pixels;
    surface->clip_rect.w = w;
    surface->clip_rect.h = h;
    surface->refcount = 1;
    return surface;
}

Uint32 pixelAt(const SDL_Surface *s, int x, int y) {
    const Uint8 *row = static_cast<const Uint8 *>(s->pixels) + y * s->pitch;
    if (s->format->BytesPerPixel == 2) {
        return reinterpret_cast<const Uint16 *>(row)[x];
    }
    return reinterpret_cast<const Uint32 *>(row)[x];
}
void putPixel(SDL_Surface *s, int x, int y, Uint32 value) {
    Uint8 *row = static_cast<Uint8 *>(s->pixels) + y * s->pitch;
    if (s->format->BytesPerPixel == 2) {
        reinterpret_cast<Uint16 *>(row)[x] = static_cast<Uint16>(value);
    } else {
        reinterpret_cast<Uint32 *>(row)[x] = value;
    }
}

// A pixel of one format in another, by way of its colour (8 bits a channel, as SDL widens).
Uint32 convert(Uint32 pixel, const SDL_PixelFormat *from, const SDL_PixelFormat *to) {
    if (from->BytesPerPixel == to->BytesPerPixel && from->Rmask == to->Rmask &&
        from->Gmask == to->Gmask && from->Bmask == to->Bmask) {
        return pixel;
    }
    const auto channel = [&](Uint32 mask, Uint8 shift, Uint8 loss) {
        const Uint32 v = (pixel & mask) >> shift;
        return static_cast<Uint8>((v << loss) | (loss > 0 ? v >> (8 - 2 * loss) : 0));
    };
    return SDL_MapRGB(to, channel(from->Rmask, from->Rshift, from->Rloss),
                      channel(from->Gmask, from->Gshift, from->Gloss),
                      channel(from->Bmask, from->Bshift, from->Bloss));
}

// ---- The event queue ----

constexpr int QUEUE = 128;
SDL_Event queue[QUEUE];
int queued;

Uint32 maskOf(Uint32 type) {
    switch (type) {
    case SDL_KEYDOWN:
        return SDL_KEYDOWNMASK;
    case SDL_KEYUP:
        return SDL_KEYUPMASK;
    case SDL_JOYBUTTONDOWN:
        return SDL_JOYBUTTONDOWNMASK;
    case SDL_JOYBUTTONUP:
        return SDL_JOYBUTTONUPMASK;
    case SDL_MOUSEBUTTONDOWN:
        return SDL_MOUSEBUTTONDOWNMASK;
    case SDL_MOUSEBUTTONUP:
        return SDL_MOUSEBUTTONUPMASK;
    case SDL_QUIT:
        return SDL_QUITMASK;
    default:
        return 1u << 31;
    }
}

double startedAt;
Uint32 initialised;

double nowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

int SDL_PeepEvents(SDL_Event *events, int count, SDL_eventaction action, Uint32 mask) {
    int taken = 0;
    for (int i = 0; i < queued && taken < count;) {
        if ((maskOf(queue[i].type) & mask) == 0) {
            ++i;
            continue;
        }
        events[taken++] = queue[i];
        if (action == SDL_GETEVENT) {
            std::memmove(&queue[i], &queue[i + 1],
                         sizeof(SDL_Event) * static_cast<std::size_t>(queued - i - 1));
            --queued;
        } else {
            ++i;
        }
    }
    return taken;
}

extern "C" {

int SDL_PushEvent(SDL_Event *event) {
    if (queued == QUEUE) {
        return -1;
    }
    queue[queued++] = *event;
    return 0;
}

void SDL_PumpEvents(void) {} // the platform feeds the queue as events come

int SDL_Init(Uint32 flags) {
    startedAt = nowMs();
    initialised |= flags;
    return 0;
}
int SDL_InitSubSystem(Uint32 flags) {
    initialised |= flags;
    return 0;
}
Uint32 SDL_WasInit(Uint32 flags) {
    return initialised & flags;
}
void SDL_Quit(void) {
    initialised = 0;
    video = nullptr;
}
ErrorText *SDL_GetError(void) {
    static char none[] = "";
    return none;
}
Uint32 SDL_GetTicks(void) {
    return static_cast<Uint32>(nowMs() - startedAt);
}
SDL_Joystick *SDL_JoystickOpen(int) {
    return nullptr; // the platform's keys and touches stand for the console's buttons
}
int SDL_ShowCursor(int) {
    return 0;
}
void SDL_WM_SetCaption(const char *, const char *) {}

SDL_Surface *SDL_CreateRGBSurface(Uint32, int w, int h, int depth, Uint32 r, Uint32 g, Uint32 b,
                                  Uint32 a) {
    return makeSurface(w, h, depth, r, g, b, a);
}

void SDL_FreeSurface(SDL_Surface *surface) {
    if (surface == nullptr) {
        return;
    }
    std::free(surface->pixels);
    std::free(surface->format);
    std::free(reinterpret_cast<Keyed *>(surface));
}

// The screen is 16-bit RGB565, like the console's.
SDL_Surface *SDL_SetVideoMode(int width, int height, int, Uint32) {
    SDL_FreeSurface(video);
    video = makeSurface(width, height, 16, 0, 0, 0, 0);
    return video;
}
SDL_Surface *SDL_GetVideoSurface(void) {
    return video;
}

Uint32 SDL_MapRGB(const SDL_PixelFormat *f, Uint8 r, Uint8 g, Uint8 b) {
    return (static_cast<Uint32>(r >> f->Rloss) << f->Rshift) |
           (static_cast<Uint32>(g >> f->Gloss) << f->Gshift) |
           (static_cast<Uint32>(b >> f->Bloss) << f->Bshift) | f->Amask;
}

int SDL_SetColorKey(SDL_Surface *surface, KeyFlags flags, Uint32 key) {
    if (surface == nullptr) {
        return -1;
    }
    auto *k = &keyOf(surface);
    k->on = (flags & SDL_SRCCOLORKEY) != 0;
    k->value = key;
    return 0;
}

SDL_Surface *SDL_ConvertSurface(SDL_Surface *src, SDL_PixelFormat *fmt, Uint32) {
    if (src == nullptr) {
        return nullptr;
    }
    SDL_Surface *out = makeSurface(src->w, src->h, fmt->BitsPerPixel, fmt->Rmask, fmt->Gmask,
                                   fmt->Bmask, fmt->Amask);
    if (out == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < src->h; ++y) {
        for (int x = 0; x < src->w; ++x) {
            putPixel(out, x, y, convert(pixelAt(src, x, y), src->format, out->format));
        }
    }
    return out;
}
SDL_Surface *SDL_DisplayFormat(SDL_Surface *surface) {
    return video == nullptr ? nullptr : SDL_ConvertSurface(surface, video->format, 0);
}

int SDL_FillRect(SDL_Surface *dst, InRect *rect, Uint32 color) {
    if (dst == nullptr) {
        return -1;
    }
    const SDL_Rect &clip = dst->clip_rect;
    int x0 = clip.x, y0 = clip.y, x1 = clip.x + clip.w, y1 = clip.y + clip.h;
    if (rect != nullptr) { // SDL 1.2 passes a 16-bit rectangle, clipped to the surface
        x0 = std::max(x0, static_cast<int>(rect->x));
        y0 = std::max(y0, static_cast<int>(rect->y));
        x1 = std::min(x1, rect->x + static_cast<int>(rect->w));
        y1 = std::min(y1, rect->y + static_cast<int>(rect->h));
    }
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            putPixel(dst, x, y, color);
        }
    }
    return 0;
}

int SDL_UpperBlit(SDL_Surface *src, InRect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect) {
    if (src == nullptr || dst == nullptr) {
        return -1; // as SDL 1.2: a missing surface draws nothing
    }
    int sx = 0, sy = 0, w = src->w, h = src->h;
    int dx = dstrect != nullptr ? dstrect->x : 0;
    int dy = dstrect != nullptr ? dstrect->y : 0;
    if (srcrect != nullptr) {
        sx = srcrect->x;
        sy = srcrect->y;
        w = srcrect->w;
        h = srcrect->h;
        if (sx < 0) {
            w += sx;
            dx -= sx;
            sx = 0;
        }
        if (sy < 0) {
            h += sy;
            dy -= sy;
            sy = 0;
        }
        w = std::min(w, src->w - sx);
        h = std::min(h, src->h - sy);
    }
    const SDL_Rect &clip = dst->clip_rect;
    if (dx < clip.x) {
        w -= clip.x - dx;
        sx += clip.x - dx;
        dx = clip.x;
    }
    if (dy < clip.y) {
        h -= clip.y - dy;
        sy += clip.y - dy;
        dy = clip.y;
    }
    w = std::min(w, clip.x + clip.w - dx);
    h = std::min(h, clip.y + clip.h - dy);
    if (dstrect != nullptr) {
        dstrect->x = static_cast<Sint16>(dx);
        dstrect->y = static_cast<Sint16>(dy);
        dstrect->w = static_cast<Uint16>(w > 0 ? w : 0);
        dstrect->h = static_cast<Uint16>(h > 0 ? h : 0);
    }
    const Key key = keyOf(src);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Uint32 p = pixelAt(src, sx + x, sy + y);
            if (!key.on || p != key.value) {
                putPixel(dst, dx + x, dy + y, convert(p, src->format, dst->format));
            }
        }
    }
    return 0;
}

int SDL_Flip(SDL_Surface *) {
    return 0; // the platform presents the screen itself
}

// ---- Saving a picture, as SDL 1.2 does: 24-bit BMP, the channels widened by shifting ----

namespace {

void put16(std::FILE *f, unsigned v) {
    std::fputc(static_cast<int>(v & 0xFF), f);
    std::fputc(static_cast<int>((v >> 8) & 0xFF), f);
}
void put32(std::FILE *f, Uint32 v) {
    put16(f, v & 0xFFFF);
    put16(f, v >> 16);
}

} // namespace

extern "C" int SDL_SaveBMP(SDL_Surface *surface, const char *file) {
    if (surface == nullptr) {
        return -1;
    }
    std::FILE *f = std::fopen(file, "wb");
    if (f == nullptr) {
        return -1;
    }
    const int w = surface->w, h = surface->h;
    const int pitch = (w * 3 + 3) & ~3;
    const Uint32 image = static_cast<Uint32>(pitch) * static_cast<Uint32>(h);
    std::fputs("BM", f);
    put32(f, 54 + image);
    put32(f, 0); // two reserved words
    put32(f, 54);
    put32(f, 40);
    put32(f, static_cast<Uint32>(w));
    put32(f, static_cast<Uint32>(h));
    put16(f, 1);
    put16(f, 24);
    put32(f, 0); // no compression
    put32(f, image);
    for (int i = 0; i < 4; ++i) {
        put32(f, 0); // resolution and palette: none
    }
    const SDL_PixelFormat *fmt = surface->format;
    for (int y = h - 1; y >= 0; --y) { // bottom row first
        for (int x = 0; x < w; ++x) {
            const Uint32 p = pixelAt(surface, x, y);
            std::fputc(static_cast<int>(((p & fmt->Bmask) >> fmt->Bshift) << fmt->Bloss), f);
            std::fputc(static_cast<int>(((p & fmt->Gmask) >> fmt->Gshift) << fmt->Gloss), f);
            std::fputc(static_cast<int>(((p & fmt->Rmask) >> fmt->Rshift) << fmt->Rloss), f);
        }
        for (int pad = w * 3; pad < pitch; ++pad) {
            std::fputc(0, f);
        }
    }
    const bool written = std::ferror(f) == 0;
    return std::fclose(f) == 0 && written ? 0 : -1;
}

// ---- Decoding a PNG where the platform has none decoded: 8 bits a channel, not interlaced ----
// The platform inflates (the browser's replay tool under node, with node's zlib).

namespace {

Uint32 be32(const Uint8 *p) {
    return static_cast<Uint32>(p[0]) << 24 | static_cast<Uint32>(p[1]) << 16 |
           static_cast<Uint32>(p[2]) << 8 | p[3];
}

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The file's pixels as an RGBA surface (alpha left out, as the preloaded images are), or null
// for a file that is not such a PNG.
SDL_Surface *decodePng(const Uint8 *file, std::size_t size) {
    static const Uint8 SIGNATURE[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (size < 8 || std::memcmp(file, SIGNATURE, 8) != 0) {
        return nullptr;
    }
    Uint32 w = 0, h = 0;
    int type = -1, channels = 0;
    Uint8 palette[256][3] = {};
    std::string data;
    for (std::size_t at = 8; at + 12 <= size;) {
        const Uint32 length = be32(file + at);
        if (length > size - at - 12) {
            return nullptr;
        }
        const Uint8 *body = file + at + 8;
        const std::string name(reinterpret_cast<const char *>(file + at + 4), 4);
        if (name == "IHDR" && length == 13) {
            w = be32(body);
            h = be32(body + 4);
            type = body[9];
            if (body[8] != 8 || body[12] != 0 || w == 0 || h == 0 || w > 4096 || h > 4096) {
                return nullptr;
            }
            channels = type == 0   ? 1
                       : type == 2 ? 3
                       : type == 3 ? 1
                       : type == 4 ? 2
                       : type == 6 ? 4
                                   : 0;
        } else if (name == "PLTE" && length % 3 == 0 && length <= 768) {
            std::memcpy(palette, body, length);
        } else if (name == "IDAT") {
            data.append(reinterpret_cast<const char *>(body), length);
        } else if (name == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (channels == 0 || data.empty()) {
        return nullptr;
    }
    const std::size_t stride = w * static_cast<std::size_t>(channels);
    std::string raw((stride + 1) * h, '\0');
    auto *rows = reinterpret_cast<Uint8 *>(&raw[0]);
    if (softInflate(reinterpret_cast<const Uint8 *>(data.data()), static_cast<int>(data.size()),
                    rows, static_cast<int>(raw.size())) < 0) {
        return nullptr;
    }
    // Undo each row's filter in place, against the row above it.
    for (Uint32 y = 0; y < h; ++y) {
        Uint8 *row = rows + y * (stride + 1) + 1;
        const Uint8 *up = y > 0 ? row - (stride + 1) : nullptr;
        const int filter = row[-1];
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= static_cast<std::size_t>(channels) ? row[i - channels] : 0;
            const int b = up != nullptr ? up[i] : 0;
            const int c =
                up != nullptr && i >= static_cast<std::size_t>(channels) ? up[i - channels] : 0;
            const int add = filter == 0   ? 0
                            : filter == 1 ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? paeth(a, b, c)
                                          : -1;
            if (add < 0) {
                return nullptr;
            }
            row[i] = static_cast<Uint8>(row[i] + add);
        }
    }
    SDL_Surface *image = makeSurface(static_cast<int>(w), static_cast<int>(h), 32, 0, 0, 0, 0);
    if (image == nullptr) {
        return nullptr;
    }
    for (Uint32 y = 0; y < h; ++y) {
        const Uint8 *in = rows + y * (stride + 1) + 1;
        Uint8 *out = static_cast<Uint8 *>(image->pixels) + y * static_cast<Uint32>(image->pitch);
        for (Uint32 x = 0; x < w; ++x, in += channels, out += 4) {
            if (type == 3) {
                std::memcpy(out, palette[in[0]], 3);
            } else if (channels <= 2) {
                out[0] = out[1] = out[2] = in[0];
            } else {
                std::memcpy(out, in, 3);
            }
            out[3] = 255;
        }
    }
    return image;
}

// The PNG in an open file, from its start.
SDL_Surface *readPng(std::FILE *f) {
    std::string bytes;
    char buffer[4096];
    std::rewind(f);
    for (std::size_t n;
         (n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() < (1u << 24);) {
        bytes.append(buffer, n);
    }
    return decodePng(reinterpret_cast<const Uint8 *>(bytes.data()), bytes.size());
}

SDL_Surface *loadPng(const char *path) {
    std::FILE *f = std::fopen(path, "rb");
    if (f == nullptr) {
        return nullptr;
    }
    SDL_Surface *image = readPng(f);
    std::fclose(f);
    return image;
}

} // namespace

// ---- Media the game opens itself and hands over as an open file ----
// This SDL knows its media by name (a platform may have decoded the images already, and its
// mixer may play the music by name): the record keeps the file, whose name the file system
// gives back through /proc/self/fd.

static int closeFile(SDL_RWops *source) {
    std::fclose(static_cast<FILE *>(source->hidden.unknown.data1));
    std::free(source);
    return 0;
}

// The name of the file the record holds into name, or "" when there is none.
static void nameOf(SDL_RWops *source, char *name, std::size_t size) {
#ifdef _WIN32
    (void)source; // no names to look up: what plays by name on Windows plays from its record
    (void)size;
    name[0] = '\0';
#else
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d",
                  fileno(static_cast<FILE *>(source->hidden.unknown.data1)));
    const ssize_t n = readlink(link, name, size - 1);
    name[n > 0 ? n : 0] = '\0';
#endif
}

SDL_RWops *SDL_RWFromFP(FileHandle *file, AutoClose autoclose) {
    auto *source = static_cast<SDL_RWops *>(std::calloc(1, sizeof(SDL_RWops)));
    if (source == nullptr) {
        if (autoclose) {
            std::fclose(static_cast<FILE *>(file));
        }
        return nullptr;
    }
    source->hidden.unknown.data1 = file;
    source->close = closeFile; // the file is always the record's: nothing else holds it
    return source;
}

SDL_Surface *IMG_Load_RW(SDL_RWops *source, int freesource) {
    if (source == nullptr) {
        return nullptr;
    }
    // By name where the file has one (the platform may have decoded it already), else read
    // from the open file itself (a file in memory).
    char name[4096];
    nameOf(source, name, sizeof name);
    SDL_Surface *image = name[0] != '\0'
                             ? IMG_Load(name)
                             : readPng(static_cast<FILE *>(source->hidden.unknown.data1));
    if (freesource) {
        SDL_RWclose(source);
    }
    return image;
}

// Images the platform has decoded already (the page's preloaded ones); otherwise the file
// decoded here.
SDL_Surface *IMG_Load(const char *path) {
    int w = 0, h = 0;
    char *rgba = softPreloadedImage(path, &w, &h);
    if (rgba == nullptr) {
        return loadPng(path);
    }
    SDL_Surface *image = makeSurface(w, h, 32, 0, 0, 0, 0);
    if (image != nullptr) {
        for (int y = 0; y < h; ++y) {
            std::memcpy(static_cast<Uint8 *>(image->pixels) + y * image->pitch,
                        rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4,
                        static_cast<std::size_t>(w) * 4);
        }
    }
    std::free(rgba);
    return image;
}

} // extern "C"
