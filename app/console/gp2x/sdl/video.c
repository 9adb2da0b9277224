/* SDL 1.2's video on the GP2X: the Linux framebuffer (/dev/fb0, or SDL_FBDEV), 320 x 240 at
   RGB565, mapped into memory. The game draws into a shadow surface and each update copies
   the changed rows out, so the panel never shows the drawing in progress; the copy is not
   timed to the panel's refresh, so a frame can still tear where the refresh passes it
   during the copy (the device alone can show how much). The event pump also
   feeds the sound device, since the sound runs without a thread (see audio.c). */
#include "SDL_config.h"

#include <fcntl.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include "SDL_video.h"

#include "SDL_pixels_c.h" /* SDL's own, on its public types */
#include "SDL_sysvideo.h"
#include "gp2x.h"

#define PANEL_WIDTH 320
#define PANEL_HEIGHT 240
#define PANEL_BYTES_PER_PIXEL 2

/* The kernel's framebuffer requests and the fields of its records that are read here. */
#define FBIOGET_VSCREENINFO 0x4600
#define FBIOGET_FSCREENINFO 0x4602
#define FBIOPAN_DISPLAY 0x4606

struct fbBitfield {
    Uint32 offset, length, msbRight;
};
struct fbVarScreeninfo {
    Uint32 xres, yres, xresVirtual, yresVirtual, xoffset, yoffset, bitsPerPixel, grayscale;
    struct fbBitfield red, green, blue, transp;
    Uint32 nonstd, activate, height, width, accelFlags, pixclock, leftMargin, rightMargin,
        upperMargin, lowerMargin, hsyncLen, vsyncLen, sync, vmode, rotate, reserved[5];
};
struct fbFixScreeninfo {
    char id[16];
    unsigned long smemStart;
    Uint32 smemLen, type, typeAux, visual;
    Uint16 xpanstep, ypanstep, ywrapstep;
    Uint32 lineLength;
    unsigned long mmioStart;
    Uint32 mmioLen, accel;
    Uint16 reserved[3];
};

struct SDL_PrivateVideoData {
    int fd;
    Uint8 *panel; /* the mapped framebuffer */
    size_t panelBytes;
    int panelPitch;
    Uint8 *shadow;
};

#define _THIS SDL_VideoDevice *this
#define PANEL (this->hidden)

static int GP2X_Available(void) {
    return 1; /* the console always has its panel; a failure to open it is told at mode setting */
}

static int GP2X_VideoInit(_THIS, SDL_PixelFormat *vformat) {
    vformat->BitsPerPixel = 16;
    vformat->BytesPerPixel = 2;
    vformat->Rmask = 0xF800;
    vformat->Gmask = 0x07E0;
    vformat->Bmask = 0x001F;
    this->info.current_w = PANEL_WIDTH;
    this->info.current_h = PANEL_HEIGHT;
    PANEL->fd = -1;
    return 0;
}

static SDL_Rect **GP2X_ListModes(_THIS, SDL_PixelFormat *format, Uint32 flags) {
    static SDL_Rect panel = {0, 0, PANEL_WIDTH, PANEL_HEIGHT};
    static SDL_Rect *modes[] = {&panel, NULL};
    (void)this;
    (void)flags;
    return format->BitsPerPixel == 16 ? modes : NULL;
}

static void releasePanel(_THIS) {
    if (PANEL->panel != NULL) {
        munmap(PANEL->panel, PANEL->panelBytes);
        PANEL->panel = NULL;
    }
    if (PANEL->fd >= 0) {
        close(PANEL->fd);
        PANEL->fd = -1;
    }
    SDL_free(PANEL->shadow);
    PANEL->shadow = NULL;
}

/* Opens and maps the panel. A file that is no framebuffer (as the tests give) is taken as
   the console's own 320 x 240 panel with rows of 640 bytes. */
static int openPanel(_THIS) {
    const char *path = SDL_getenv("SDL_FBDEV");
    if (path == NULL) {
        path = "/dev/fb0";
    }
    PANEL->fd = open(path, O_RDWR);
    if (PANEL->fd < 0) {
        SDL_SetError("cannot open the framebuffer %s", path);
        return -1;
    }
    PANEL->panelPitch = PANEL_WIDTH * PANEL_BYTES_PER_PIXEL;
    struct fbVarScreeninfo var;
    struct fbFixScreeninfo fix;
    if (ioctl(PANEL->fd, FBIOGET_VSCREENINFO, &var) == 0 &&
        ioctl(PANEL->fd, FBIOGET_FSCREENINFO, &fix) == 0) {
        if (var.xres != PANEL_WIDTH || var.yres != PANEL_HEIGHT || var.bitsPerPixel != 16) {
            SDL_SetError("the framebuffer is %ux%u at %u bits, not 320x240 at 16",
                         (unsigned)var.xres, (unsigned)var.yres, (unsigned)var.bitsPerPixel);
            return -1;
        }
        PANEL->panelPitch = (int)fix.lineLength;
        if (var.xoffset != 0 || var.yoffset != 0) { /* the launcher may leave it panned */
            var.xoffset = var.yoffset = 0;
            ioctl(PANEL->fd, FBIOPAN_DISPLAY, &var);
        }
    }
    PANEL->panelBytes = (size_t)PANEL->panelPitch * PANEL_HEIGHT;
    void *mapped = mmap(NULL, PANEL->panelBytes, PROT_READ | PROT_WRITE, MAP_SHARED, PANEL->fd, 0);
    if (mapped == MAP_FAILED) {
        SDL_SetError("cannot map the framebuffer %s", path);
        return -1;
    }
    PANEL->panel = mapped;
    return 0;
}

static SDL_Surface *GP2X_SetVideoMode(_THIS, SDL_Surface *current, int width, int height, int bpp,
                                      Uint32 flags) {
    if (width != PANEL_WIDTH || height != PANEL_HEIGHT || bpp != 16) {
        SDL_SetError("the GP2X shows only 320x240 at 16 bits");
        return NULL;
    }
    releasePanel(this);
    if (openPanel(this) < 0) {
        releasePanel(this);
        return NULL;
    }
    const int pitch = PANEL_WIDTH * PANEL_BYTES_PER_PIXEL;
    PANEL->shadow = SDL_malloc((size_t)pitch * PANEL_HEIGHT);
    if (PANEL->shadow == NULL ||
        SDL_ReallocFormat(current, 16, 0xF800, 0x07E0, 0x001F, 0) == NULL) {
        releasePanel(this);
        SDL_OutOfMemory();
        return NULL;
    }
    memset(PANEL->shadow, 0, (size_t)pitch * PANEL_HEIGHT);
    current->flags = (flags & SDL_FULLSCREEN) | SDL_SWSURFACE;
    current->w = PANEL_WIDTH;
    current->h = PANEL_HEIGHT;
    current->pitch = (Uint16)pitch;
    current->pixels = PANEL->shadow;
    return current;
}

static void GP2X_UpdateRects(_THIS, int count, SDL_Rect *rects) {
    if (PANEL->panel == NULL) {
        return;
    }
    const int pitch = PANEL_WIDTH * PANEL_BYTES_PER_PIXEL;
    for (int i = 0; i < count; ++i) {
        const SDL_Rect *r = &rects[i]; /* SDL has clipped it to the screen */
        const size_t bytes = (size_t)r->w * PANEL_BYTES_PER_PIXEL;
        for (int y = r->y; y < r->y + r->h; ++y) {
            memcpy(PANEL->panel + y * PANEL->panelPitch + r->x * PANEL_BYTES_PER_PIXEL,
                   PANEL->shadow + y * pitch + r->x * PANEL_BYTES_PER_PIXEL, bytes);
        }
    }
}

static int GP2X_SetColors(_THIS, int first, int count, SDL_Color *colors) {
    (void)this;
    (void)first;
    (void)count;
    (void)colors;
    return 0; /* a 16-bit panel has no palette */
}

static void GP2X_VideoQuit(_THIS) {
    if (this->screen != NULL && this->screen->pixels == PANEL->shadow) {
        this->screen->pixels = NULL; /* SDL frees no pixels of the video surface */
    }
    releasePanel(this);
}

static int GP2X_AllocHWSurface(_THIS, SDL_Surface *surface) {
    (void)this;
    (void)surface;
    return -1;
}
static void GP2X_FreeHWSurface(_THIS, SDL_Surface *surface) {
    (void)this;
    (void)surface;
}
static int GP2X_LockHWSurface(_THIS, SDL_Surface *surface) {
    (void)this;
    (void)surface;
    return 0;
}
static void GP2X_UnlockHWSurface(_THIS, SDL_Surface *surface) {
    (void)this;
    (void)surface;
}
static void GP2X_InitOSKeymap(_THIS) {
    (void)this; /* no keyboard: the buttons come as joystick 0 */
}
static void GP2X_PumpEvents(_THIS) {
    (void)this;
    gp2xFeedSound();
}

static void GP2X_DeleteDevice(SDL_VideoDevice *device) {
    gp2xFreeDevice(device, offsetof(SDL_VideoDevice, hidden));
}

static SDL_VideoDevice *GP2X_CreateDevice(int index) {
    (void)index;
    SDL_VideoDevice *device =
        gp2xNewDevice(sizeof *device, offsetof(SDL_VideoDevice, hidden), sizeof *device->hidden);
    if (device == NULL) {
        return NULL;
    }
    device->hidden->fd = -1;
    device->VideoInit = GP2X_VideoInit;
    device->ListModes = GP2X_ListModes;
    device->SetVideoMode = GP2X_SetVideoMode;
    device->SetColors = GP2X_SetColors;
    device->UpdateRects = GP2X_UpdateRects;
    device->VideoQuit = GP2X_VideoQuit;
    device->AllocHWSurface = GP2X_AllocHWSurface;
    device->LockHWSurface = GP2X_LockHWSurface;
    device->UnlockHWSurface = GP2X_UnlockHWSurface;
    device->FreeHWSurface = GP2X_FreeHWSurface;
    device->InitOSKeymap = GP2X_InitOSKeymap;
    device->PumpEvents = GP2X_PumpEvents;
    device->free = GP2X_DeleteDevice;
    return device;
}

VideoBootStrap GP2X_bootstrap = {"gp2x", "GP2X framebuffer", GP2X_Available, GP2X_CreateDevice};
