/* Preloaded into the game by the desktop tests: records what the game asks of SDL's video
   without changing any of it. In the file named by DROMLIN_PRESENT_LOG it writes "init" when
   SDL is started, a line per media file opened ("load PATH"), per mode set ("mode W H BPP FLAGS")
   and per presented frame ("frame NANOSECONDS SCORE BALL"), the score read from the glyphs blitted
   on the score line and, with DROMLIN_PRESENT_BALL set, where the ball is across the picture ("-"
   for either when there is none). */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int out = -2;
static char line[64]; /* the score line's characters of the frame being drawn */
static size_t length;
static int presenting;
static int ballRight = -1; /* the ball of the frame being presented, in thousandths */

static void say(const char *text) {
    if (out == -2) {
        const char *path = getenv("DROMLIN_PRESENT_LOG");
        out = path == NULL ? -1 : open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    if (out >= 0) {
        (void)!write(out, text, strlen(text));
    }
}

static void *real(const char *name) {
    return dlsym(RTLD_NEXT, name);
}

static void presented(void) {
    struct timespec now; /* the wall clock, as date +%s%N reads it */
    clock_gettime(CLOCK_REALTIME, &now);
    line[length] = '\0';
    const char *digits = strrchr(line, ' ');
    char ball[16] = "-";
    if (ballRight >= 0) {
        snprintf(ball, sizeof ball, "%.3f", ballRight / 1000.0);
    }
    char text[128];
    snprintf(text, sizeof text, "frame %lld %s %s\n",
             (long long)now.tv_sec * 1000000000LL + now.tv_nsec, digits ? digits + 1 : "-", ball);
    say(text);
    length = 0;
    ballRight = -1;
}

static void loaded(const char *path) {
    char text[4200];
    snprintf(text, sizeof text, "load %s\n", path);
    say(text);
}

/* The game opens each media file itself, then hands SDL the open file: "load PATH" for every
   open of a file named as one of the two. */
static void opening(const char *path) {
    const char *name = strrchr(path, '/');
    name = name != NULL ? name + 1 : path;
    if (strcmp(name, "fontimage.png") == 0 || strcmp(name, "Harrowlight.ogg") == 0) {
        loaded(path);
    }
}

// Both of the C library's names for open: logged, then passed on to the one asked for.
static int openLogged(const char *name, const char *path, int flags, mode_t mode) {
    opening(path);
    int (*next)(const char *, int, ...) = real(name);
    return next(path, flags, mode);
}

int open(const char *path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    return openLogged("open", path, flags, mode);
}

int open64(const char *path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    return openLogged("open64", path, flags, mode);
}

int SDL_Init(Uint32 flags) {
    say("init\n");
    int (*next)(Uint32) = real("SDL_Init");
    return next(flags);
}

SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    char text[96];
    snprintf(text, sizeof text, "mode %d %d %d 0x%08x\n", width, height, bpp, (unsigned)flags);
    say(text);
    SDL_Surface *(*next)(int, int, int, Uint32) = real("SDL_SetVideoMode");
    return next(width, height, bpp, flags);
}

int SDL_UpperBlit(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect) {
    /* A glyph cell on the score line, the fourth text line at y 35. */
    if (srcrect != NULL && dstrect != NULL && srcrect->w == 6 && srcrect->h == 10 &&
        dstrect->y == 35 && length + 1 < sizeof line) {
        line[length++] = (char)(srcrect->x / 6 + 32);
    }
    int (*next)(SDL_Surface *, SDL_Rect *, SDL_Surface *, SDL_Rect *) = real("SDL_UpperBlit");
    return next(src, srcrect, dst, dstrect);
}

/* With DROMLIN_PRESENT_BALL set: where the ball is on the surface presented, as the mean
   column of its grey (175, 175, 175) over the surface's width, 0 to 1. */
static void findBall(SDL_Surface *surface) {
    static int wanted = -1;
    if (wanted < 0) {
        wanted = getenv("DROMLIN_PRESENT_BALL") != NULL;
    }
    if (!wanted || surface == NULL || surface->format->BytesPerPixel != 4 ||
        SDL_LockSurface(surface) != 0) {
        return;
    }
    double sum = 0;
    long count = 0;
    for (int y = 0; y < surface->h; y += 2) {
        const Uint32 *row = (const Uint32 *)((const Uint8 *)surface->pixels + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            Uint8 r, g, b; /* 175 widened from RGB565: near it, not exactly */
            SDL_GetRGB(row[x], surface->format, &r, &g, &b);
            if (r > 165 && r < 185 && g > 165 && g < 185 && b > 165 && b < 185) {
                sum += x;
                ++count;
            }
        }
    }
    SDL_UnlockSurface(surface);
    if (count > 0) {
        ballRight = (int)(1000.0 * sum / count / surface->w); /* thousandths */
    }
}

/* SDL_Flip may update through SDL_UpdateRect: one frame either way. */
int SDL_Flip(SDL_Surface *surface) {
    int (*next)(SDL_Surface *) = real("SDL_Flip");
    ++presenting;
    const int result = next(surface);
    if (--presenting == 0) {
        presented();
    }
    return result;
}

void SDL_UpdateRect(SDL_Surface *surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    void (*next)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32) = real("SDL_UpdateRect");
    if (presenting == 0) {
        findBall(surface);
    }
    ++presenting;
    next(surface, x, y, w, h);
    if (--presenting == 0) {
        presented();
    }
}
