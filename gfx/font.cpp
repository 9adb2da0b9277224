#include "gfx/gfx.h"
#include "persist/persist.h"

#include <SDL_image.h>
#include <cstdio>
#include <cstring>

namespace dromlin {

SDL_Surface *fontimage;
SDL_Rect fontglyphs[GLYPH_COUNT];

SDL_Surface *loadColourKeyedImage(const char *name) {
    std::FILE *file = openMediaFile(name, true);
    SDL_RWops *source = file != nullptr ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    if (source == nullptr) {
        if (file != nullptr) {
            std::fclose(file);
        }
        return nullptr;
    }
    SDL_Surface *loaded = IMG_Load_RW(source, 1);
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

void freeFont() {
    SDL_FreeSurface(fontimage);
    fontimage = nullptr;
}

void loadFont() {
    freeFont(); // a game started again in this process: the last game's font goes first
    fontimage = loadColourKeyedImage("fontimage.png");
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
