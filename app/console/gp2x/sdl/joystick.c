/* SDL 1.2's joystick on the GP2X: the buttons, read from /dev/GPIO (or SDL_JOYSTICK_DEVICE)
   as a 32-bit mask of the buttons held, one bit a button. They come as joystick 0, with
   button number = bit number. The console's device answers every read with the mask of the
   moment; a pipe standing in for it (as in the tests) gives each mask written to it in turn,
   and every mask waiting is taken. */
#include "SDL_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SDL_events.h"
#include "SDL_joystick.h"
#include "SDL_joystick_c.h"
#include "SDL_sysjoystick.h"

#define BUTTONS 32
#define MASKS_PER_UPDATE 64 /* bounds the time an update may take on a full pipe */

struct joystick_hwdata {
    int fd;
    int isPipe;
    Uint32 held;
};

static const char *devicePath(void) {
    const char *path = SDL_getenv("SDL_JOYSTICK_DEVICE");
    return path != NULL ? path : "/dev/GPIO";
}

int SDL_SYS_JoystickInit(void) {
    SDL_numjoysticks = 1; /* the console's buttons are always there */
    return SDL_numjoysticks;
}

const char *SDL_SYS_JoystickName(int index) {
    (void)index;
    return "GP2X buttons";
}

int SDL_SYS_JoystickOpen(SDL_Joystick *joystick) {
    const int fd = open(devicePath(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        SDL_SetError("cannot open the buttons %s", devicePath());
        return -1;
    }
    joystick->hwdata = SDL_calloc(1, sizeof *joystick->hwdata);
    if (joystick->hwdata == NULL) {
        close(fd);
        SDL_OutOfMemory();
        return -1;
    }
    struct stat info;
    joystick->hwdata->fd = fd;
    joystick->hwdata->isPipe = fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
    joystick->naxes = 0;
    joystick->nhats = 0;
    joystick->nballs = 0;
    joystick->nbuttons = BUTTONS;
    return 0;
}

static void report(SDL_Joystick *joystick, Uint32 mask) {
    const Uint32 changed = mask ^ joystick->hwdata->held;
    for (int button = 0; button < BUTTONS; ++button) {
        if (changed & (1u << button)) {
            SDL_PrivateJoystickButton(joystick, (Uint8)button,
                                      (mask & (1u << button)) ? SDL_PRESSED : SDL_RELEASED);
        }
    }
    joystick->hwdata->held = mask;
}

void SDL_SYS_JoystickUpdate(SDL_Joystick *joystick) {
    const int reads = joystick->hwdata->isPipe ? MASKS_PER_UPDATE : 1;
    for (int i = 0; i < reads; ++i) {
        Uint8 bytes[4];
        if (read(joystick->hwdata->fd, bytes, sizeof bytes) != (ssize_t)sizeof bytes) {
            return;
        }
        report(joystick, (Uint32)bytes[0] | (Uint32)bytes[1] << 8 | (Uint32)bytes[2] << 16 |
                             (Uint32)bytes[3] << 24);
    }
}

void SDL_SYS_JoystickClose(SDL_Joystick *joystick) {
    if (joystick->hwdata != NULL) {
        close(joystick->hwdata->fd);
        SDL_free(joystick->hwdata);
        joystick->hwdata = NULL;
    }
}

void SDL_SYS_JoystickQuit(void) {}
