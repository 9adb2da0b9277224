#include "gfx/gfx.h"

#include <SDL_image.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dromlin {

std::string mediafolder = "Media";
SDL_Surface *fontimage;
SDL_Rect fontglyphs[GLYPH_COUNT];

namespace {

// A PNG's first 24 bytes: the signature, then the header chunk with the size.
bool smallPng(int fd) {
    unsigned char head[24];
    if (read(fd, head, sizeof head) != static_cast<ssize_t>(sizeof head) ||
        std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) {
        return false;
    }
    const auto side = [&head](int at) {
        return static_cast<unsigned long>(head[at]) << 24 |
               static_cast<unsigned long>(head[at + 1]) << 16 |
               static_cast<unsigned long>(head[at + 2]) << 8 | head[at + 3];
    };
    const unsigned long width = side(16), height = side(20);
    return width >= 1 && width <= MAX_IMAGE_SIDE && height >= 1 && height <= MAX_IMAGE_SIDE &&
           lseek(fd, 0, SEEK_SET) == 0;
}

} // namespace

SDL_RWops *openMediaFile(const char *path, bool png) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info;
    FILE *file = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (!png || smallPng(fd))) {
        file = fdopen(fd, "rb");
    }
    if (file == nullptr) {
        close(fd);
        return nullptr;
    }
    SDL_RWops *source = SDL_RWFromFP(file, SDL_TRUE);
    if (source == nullptr) {
        std::fclose(file);
    }
    return source;
}

SDL_Surface *loadColourKeyedImage(const char *path) {
    SDL_Surface *loaded = IMG_Load_RW(openMediaFile(path, true), 1);
    if (loaded == nullptr) {
        return nullptr;
    }
    // The screen's format: the video surface's where the screen is the video surface, as on
    // the console, and the screen's own where a desktop scales it into a window.
    SDL_Surface *converted = screen == SDL_GetVideoSurface()
                                 ? SDL_DisplayFormat(loaded)
                                 : SDL_ConvertSurface(loaded, screen->format, SDL_SWSURFACE);
    // Keyed after the conversion, so near-cyan colours folded onto cyan are clear too.
    if (converted != nullptr) {
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY, SDL_MapRGB(converted->format, 0, 255, 255));
    }
    SDL_FreeSurface(loaded);
    return converted;
}

void loadFont() {
    fontimage = loadColourKeyedImage((mediafolder + "/fontimage.png").c_str());
    for (int i = 0; i < GLYPH_COUNT; ++i) {
        fontglyphs[i].x = static_cast<Sint16>(GLYPH_WIDTH * i);
        fontglyphs[i].y = 0;
        fontglyphs[i].w = GLYPH_WIDTH;
        fontglyphs[i].h = GLYPH_HEIGHT;
    }
}

void drawText(int x, int y, const char *text, int align) {
    const int len = static_cast<int>(std::strlen(text));
    int pen = x;
    if (align == ALIGN_CENTRE) {
        pen = x - 3 * len + 3;
    } else if (align == ALIGN_RIGHT) {
        pen = x - GLYPH_WIDTH * len;
    }
    for (const char *p = text; *p != '\0'; ++p, pen += GLYPH_WIDTH) {
        const int slot = static_cast<unsigned char>(*p) - GLYPH_FIRST;
        if (slot < 0 || slot >= GLYPH_COUNT) {
            continue; // no glyph: leave the cell empty so the columns stay aligned
        }
        SDL_Rect at;
        at.x = static_cast<Sint16>(pen);
        at.y = static_cast<Sint16>(y);
        SDL_UpperBlit(fontimage, &fontglyphs[slot], screen, &at);
    }
}

} // namespace dromlin
