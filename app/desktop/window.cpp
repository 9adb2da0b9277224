// The desktop's window: the 320 x 240 screen scaled by a whole factor that fits the display
// (or the work area, with the window's frame), full screen on F11 or Alt+Enter with the
// picture centred on black, and the window's icon.
#include "app/desktop/desktop.h"
#include "gfx/gfx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace dromlin {

bool fullscreen;
int windowscale;
SDL_Surface *video;
int displaywidth;
int displayheight;
int workwidth;
int workheight;
unsigned long neticon[2 + ICON_SIDE * ICON_SIDE];

namespace {

SDL_Surface *drawn;     // the game's screen, which openWindow makes
SDL_Surface *converted; // the screen in the video surface's format, before it is scaled
SDL_Rect picture;       // where the scaled picture lies, on the video surface or beyond it
SDL_Rect shown;         // the part of it on the surface: all of it but on a display too small
int factor;             // the picture's scale: a whole number
// The window manager's frame around a window: borders and a title bar. Allowed for as this
// much, which the common ones' frames are within; the frame itself is known only once the
// window is up.
constexpr int FRAME_WIDTH = 16;
constexpr int FRAME_HEIGHT = 64;

// The largest whole factor that fits the width and height given, at least 1.
int factorWithin(int width, int height) {
    return std::max(1, std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT));
}

// The largest factor whose window fits the work area with its frame.
int windowFactorThatFits() {
    return factorWithin(workwidth - FRAME_WIDTH, workheight - FRAME_HEIGHT);
}

// A window takes at most four fifths of the display each way, leaving room for panels and
// the window's frame: 3x on 1920 x 1080.
int comfortableFactor() {
    return std::min(factorWithin(displaywidth * 4 / 5, displayheight * 4 / 5),
                    windowFactorThatFits());
}

// The black bands around the picture in full screen, shown with the first picture: one
// update of the whole surface, not a fill and a flip of their own on top of SDL's (at 4K
// each costs more than a frame).
bool wholenext;
void blackenBorders() {
    const Uint32 black = SDL_MapRGB(video->format, 0, 0, 0);
    const int right = picture.x + picture.w, bottom = picture.y + picture.h;
    const int bands[4][4] = {{0, 0, video->w, picture.y},
                             {0, bottom, video->w, video->h - bottom},
                             {0, picture.y, picture.x, picture.h},
                             {right, picture.y, video->w - right, picture.h}};
    for (const auto &band : bands) {
        if (band[2] > 0 && band[3] > 0) {
            SDL_Rect rect = {static_cast<Sint16>(band[0]), static_cast<Sint16>(band[1]),
                             static_cast<Uint16>(band[2]), static_cast<Uint16>(band[3])};
            SDL_FillRect(video, &rect, black);
        }
    }
    wholenext = true;
}

bool setMode(bool full) {
    int width, height;
    Uint32 flags = SDL_SWSURFACE;
    if (full && displaywidth > 0) {
        width = displaywidth;
        height = displayheight;
        factor = factorWithin(width, height);
        flags |= SDL_FULLSCREEN;
    } else {
        factor = windowscale > 0 ? windowscale : comfortableFactor();
        if (displaywidth > 0 && factor > windowFactorThatFits()) {
            // A window larger than the display would have its bottom rows, where the ball
            // starts, or its title off screen.
            const int fits = windowFactorThatFits();
            std::fprintf(stderr,
                         "dromlin: --scale %d does not fit the %dx%d display with the window's "
                         "frame: %d instead\n",
                         factor, workwidth, workheight, fits);
            windowscale = factor = fits;
        }
        width = SCREEN_WIDTH * factor;
        height = SCREEN_HEIGHT * factor;
    }
    // The display's own depth: a 16-bit window would be converted by SDL at every present.
    SDL_Surface *mode = SDL_SetVideoMode(width, height, 0, flags);
    if (mode == nullptr) {
        return false;
    }
    video = mode;
    if (fullscreen && (flags & SDL_FULLSCREEN) == 0) {
        leftFullscreen();
    }
    fullscreen = (flags & SDL_FULLSCREEN) != 0;
    if (!fullscreen) {
        recentreWindow();
        setNetWmIcon();
    }
    if (converted != nullptr) {
        SDL_FreeSurface(converted);
    }
    converted = SDL_ConvertSurface(drawn, video->format, SDL_SWSURFACE);
    picture.x = static_cast<Sint16>((width - SCREEN_WIDTH * factor) / 2);
    picture.y = static_cast<Sint16>((height - SCREEN_HEIGHT * factor) / 2);
    picture.w = static_cast<Uint16>(SCREEN_WIDTH * factor);
    picture.h = static_cast<Uint16>(SCREEN_HEIGHT * factor);
    // A display smaller than the picture shows its middle at 1x, cut to what fits.
    const int left = std::max(0, static_cast<int>(picture.x)),
              top = std::max(0, static_cast<int>(picture.y));
    shown.x = static_cast<Sint16>(left);
    shown.y = static_cast<Sint16>(top);
    shown.w = static_cast<Uint16>(std::min(picture.x + picture.w, video->w) - left);
    shown.h = static_cast<Uint16>(std::min(picture.y + picture.h, video->h) - top);
    blackenBorders();
    return true;
}

// Every pixel of the screen as a factor x factor square. SDL_SoftStretch would do, but its
// fixed-point step (65536 / 3 for 3x, truncated) makes the first row and column four pixels
// wide and the last two.
template <typename Pixel> void scaleUp(const SDL_Surface *from, SDL_Surface *to) {
    const int width = picture.w * static_cast<int>(sizeof(Pixel));
    for (int y = 0; y < from->h; ++y) {
        const auto *source = reinterpret_cast<const Pixel *>(
            static_cast<const Uint8 *>(from->pixels) + y * from->pitch);
        Uint8 *first = static_cast<Uint8 *>(to->pixels) + (picture.y + y * factor) * to->pitch +
                       picture.x * static_cast<int>(sizeof(Pixel));
        Pixel *out = reinterpret_cast<Pixel *>(first);
        for (int x = 0; x < from->w; ++x, out += factor) {
            std::fill_n(out, factor, source[x]);
        }
        for (int copy = 1; copy < factor; ++copy) {
            std::memcpy(first + copy * to->pitch, first, static_cast<std::size_t>(width));
        }
    }
}

void scaleIntoVideo() {
    if (shown.w != picture.w || shown.h != picture.h) {
        // A display smaller than the picture: its middle at 1x, cut to what fits (a blit
        // clips where the scaling below would write beyond the surface).
        SDL_Rect from = {static_cast<Sint16>(shown.x - picture.x),
                         static_cast<Sint16>(shown.y - picture.y), shown.w, shown.h};
        SDL_Rect at = shown;
        SDL_BlitSurface(converted, &from, video, &at);
        return;
    }
    if (SDL_MUSTLOCK(video) && SDL_LockSurface(video) != 0) {
        return;
    }
    switch (video->format->BytesPerPixel) {
    case 4:
        scaleUp<Uint32>(converted, video);
        break;
    case 2:
        scaleUp<Uint16>(converted, video);
        break;
    default: { // three bytes a pixel: rare enough for SDL's own stretch, off by one or not
        SDL_Rect at = picture;
        SDL_SoftStretch(converted, nullptr, video, &at);
    }
    }
    if (SDL_MUSTLOCK(video)) {
        SDL_UnlockSurface(video);
    }
}

// The window's icon, the game's own picture at 32 x 32: the white field in its black frame,
// the grey ball with its black rim above the gap of a black bar. Also as _NET_WM_ICON's
// cardinals (width, height, then ARGB pixels): classic SDL 1.2 gives only the old-style icon
// hint, which many desktops no longer read.
void setWindowIcon() {
    SDL_Surface *icon = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (icon == nullptr) {
        return;
    }
    const Uint32 white = SDL_MapRGB(icon->format, 255, 255, 255);
    const Uint32 black = SDL_MapRGB(icon->format, 0, 0, 0);
    const Uint32 grey = SDL_MapRGB(icon->format, 175, 175, 175);
    SDL_FillRect(icon, nullptr, black);
    SDL_Rect field = {2, 2, 28, 28};
    SDL_FillRect(icon, &field, white);
    SDL_Rect left = {2, 21, 9, 4}, right = {21, 21, 9, 4};
    SDL_FillRect(icon, &left, black);
    SDL_FillRect(icon, &right, black);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int dx = 2 * x + 1 - 32, dy = 2 * y + 1 - 26; // twice the distance from (16, 13)
            const int d2 = dx * dx + dy * dy;
            if (d2 <= 4 * 36) {
                SDL_Rect dot = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
                SDL_FillRect(icon, &dot, d2 <= 4 * 20 ? grey : black);
            }
        }
    }
    SDL_WM_SetIcon(icon, nullptr); // before the first mode, as SDL 1.2 wants
    neticon[0] = neticon[1] = ICON_SIDE;
    const auto *pixels = static_cast<const Uint16 *>(icon->pixels);
    for (int y = 0; y < ICON_SIDE; ++y) {
        for (int x = 0; x < ICON_SIDE; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(pixels[y * icon->pitch / 2 + x], icon->format, &r, &g, &b);
            neticon[2 + y * ICON_SIDE + x] = 0xFF000000ul | r << 16 | g << 8 | b;
        }
    }
    SDL_FreeSurface(icon);
}

} // namespace

SDL_Surface *openWindow() {
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (info != nullptr) {
        displaywidth = info->current_w;
        displayheight = info->current_h;
    }
    readWorkArea();
    SDL_WM_SetCaption("dromlin", "dromlin");
    setWindowIcon();
    // The game draws into a screen of its own, exactly the console's, which is scaled into
    // the window when a frame is presented.
    drawn = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, 16, 0xF800, 0x07E0,
                                 0x001F, 0);
    if (drawn != nullptr && !setMode(fullscreen) && !(fullscreen && setMode(false))) {
        SDL_FreeSurface(drawn);
        drawn = nullptr;
    }
    return drawn;
}

void toggleFullscreen() {
    if (video != nullptr && !setMode(!fullscreen)) {
        setMode(fullscreen); // the mode asked for cannot be had: back to the one we had
    }
}

bool showPicture() {
    SDL_BlitSurface(screen, nullptr, converted, nullptr); // into the display's format, once
    scaleIntoVideo();
    if (wholenext) {
        wholenext = false;
        SDL_UpdateRect(video, 0, 0, 0, 0);
        return true;
    }
    SDL_UpdateRect(video, shown.x, shown.y, shown.w, shown.h);
    return false;
}

void closeWindow() {
    SDL_FreeSurface(drawn);
    drawn = nullptr;
    if (converted != nullptr) {
        SDL_FreeSurface(converted);
        converted = nullptr;
    }
    video = nullptr; // freed by SDL_Quit
}

} // namespace dromlin
