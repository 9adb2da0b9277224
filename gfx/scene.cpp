#include "game/game.h"
#include "gfx/gfx.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace dromlin {

SDL_Surface *screen;
Uint32 drawcolour;
const char *exithint = "";

namespace {

const SDL_Rect BACKGROUND = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
const char CREDIT[] = "dromlin - made for the gp2x";

// Columns start .. end - 1 of one row, with the store of drawcolour that fits the pixel size.
// Always inlined: a ball is some sixty short rows, and the call cost as much as the stores.
inline __attribute__((always_inline)) void fillRow(int row, int start, int end) {
    const int bpp = screen->format->BytesPerPixel;
    Uint8 *p = static_cast<Uint8 *>(screen->pixels) + row * screen->pitch + start * bpp;
    const int count = end - start;
    switch (bpp) {
    case 2: {
        // The screen's case first: one 16-bit store per pixel.
        std::fill_n(reinterpret_cast<Uint16 *>(p), count, static_cast<Uint16>(drawcolour));
        break;
    }
    case 1:
        std::memset(p, static_cast<Uint8>(drawcolour), static_cast<std::size_t>(count));
        break;
    case 3:
        for (int i = 0; i < count; ++i, p += 3) {
            p[0] = static_cast<Uint8>(drawcolour);
            p[1] = static_cast<Uint8>(drawcolour >> 8);
            p[2] = static_cast<Uint8>(drawcolour >> 16);
        }
        break;
    case 4:
        std::fill_n(reinterpret_cast<Uint32 *>(p), count, drawcolour);
        break;
    default:
        break;
    }
}

bool onScreenRow(long long row) {
    return static_cast<unsigned long long>(row) <= SCREEN_HEIGHT - 1u;
}

// label followed by the value as "%i" prints it: plain signed decimal, as short as possible.
// std::to_chars rather than snprintf, which costs more than the rest of the text together.
void drawScoreLine(int y, const char *label, float value) {
    char line[32];
    const std::size_t n = std::strlen(label);
    std::memcpy(line, label, n);
    char *end = std::to_chars(line + n, line + sizeof line - 1, truncateToInt(value)).ptr;
    *end = '\0';
    drawText(5, y, line, ALIGN_LEFT);
}

// The two horizontal spans of one midpoint-circle step.
void drawSpan(int cx, int cy, int dx, int dy) {
    // Wide arithmetic: a centre near the int limits must not overflow.
    const long long left = static_cast<long long>(cx) - dx;
    const long long right = static_cast<long long>(cx) + dx;
    const int start = static_cast<int>(left < 0 ? 0 : left);
    const int end = static_cast<int>(right > SCREEN_WIDTH ? SCREEN_WIDTH : right);
    if (end <= start) {
        return;
    }
    const long long above = static_cast<long long>(cy) - dy;
    const long long below = static_cast<long long>(cy) + dy;
    if (dx != 0 && dy != 0 && onScreenRow(above)) {
        fillRow(static_cast<int>(above), start, end);
    }
    if (dx != 0 && onScreenRow(below)) {
        fillRow(static_cast<int>(below), start, end);
    }
}

} // namespace

void fillDisc(int cx, int cy, int radius) {
    if (radius < 0) {
        return;
    }
    int x = radius;
    int y = 0;
    int err = -radius;
    do {
        drawSpan(cx, cy, x, y);
        if (x != y) {
            drawSpan(cx, cy, y, x);
        }
        err += y;
        ++y;
        err += y;
        if (err >= 0) {
            --x;
            err -= 2 * x;
        }
    } while (x >= y);
}

void drawScene() {
    SDL_Rect background = BACKGROUND; // SDL_FillRect writes the clipped rectangle back
    SDL_FillRect(screen, &background, SDL_MapRGB(screen->format, 255, 255, 255));

    const int cx = truncateToInt(ballx);
    const int cy = truncateToInt(bally);
    drawcolour = 0;
    fillDisc(cx, cy, static_cast<int>(BALL_RADIUS));
    drawcolour = SDL_MapRGB(screen->format, 175, 175, 175);
    fillDisc(cx, cy, 7);

    for (int i = 0; i < barcount; ++i) {
        const Bar &bar = *bars[i];
        SDL_Rect rect;
        rect.x = static_cast<Sint16>(truncateToInt(bar.x));
        rect.y = static_cast<Sint16>(truncateToInt(bar.y));
        rect.w = static_cast<Uint16>(truncateToInt(bar.w));
        rect.h = static_cast<Uint16>(truncateToInt(bar.h));
        SDL_FillRect(screen, &rect, 0);
    }

    drawText(5, 5, CREDIT, ALIGN_LEFT);
    drawText(5, 15, exithint, ALIGN_LEFT);
    drawScoreLine(25, "highscore: ", highscore);
    drawScoreLine(35, "score:     ", score);
}

void drawPaused() {
    SDL_Rect box = {120, 110, 80, 20};
    SDL_FillRect(screen, &box, SDL_MapRGB(screen->format, 255, 255, 255));
    drawText(160, 115, "paused", ALIGN_CENTRE);
}

} // namespace dromlin
