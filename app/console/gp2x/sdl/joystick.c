/* SDL 1.2's joystick on the GP2X: the buttons, read from /dev/GPIO (or SDL_JOYSTICK_DEVICE)
   as a 32-bit mask of the buttons held, one bit a button. They come as joystick 0, with
   button number = bit number for bits 0 to 18 (the F100 reads the bits above as 1). The stick
   reports each of its eight directions on a bit of its own, so its diagonals also count as
   the way they lean: up-left (1) and down-left (3) raise left (2), down-right (5) and
   up-right (7) raise right (6); rolling the thumb onto a diagonal keeps the ball steering. The
   console's device answers every read with the mask of the moment; a pipe standing in for it (as in
   the tests) gives each mask written to it in turn, and every mask waiting is taken. */
#include "SDL_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SDL_events.h"
#include "SDL_joystick.h"
#include "SDL_joystick_c.h"
#include "SDL_sysjoystick.h"

#define BUTTONS 19
#define BIT(n) (1u << (n))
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

static Uint32 buttonsOf(Uint32 mask) {
    mask &= BIT(BUTTONS) - 1;
    if (mask & (BIT(1) | BIT(3))) {
        mask |= BIT(2);
    }
    if (mask & (BIT(5) | BIT(7))) {
        mask |= BIT(6);
    }
    return mask;
}

static void report(SDL_Joystick *joystick, Uint32 bits) {
    const Uint32 mask = buttonsOf(bits);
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
