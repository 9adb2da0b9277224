/* Preloaded by the pad test under sdl12-compat: a pad as SDL 2 presents it, an SDL 2 virtual
   joystick, attached before sdl12-compat counts the pads at SDL_Init and fed from a FIFO of
   the kernel's js_event records (DROMLIN_FAKE_JOYDEV; a record of type 0x10 sets a hat).
   DROMLIN_FAKE_SDL2 says what the pad is, "KIND AXES BUTTONS HATS VENDOR PRODUCT": KIND
   "controller" for a pad that HIDAPI reads (SDL 2 numbers its buttons in the game-controller
   order and knows it for a game controller), "joystick" for one that the kernel's event
   device gives (its buttons in their codes' order); DROMLIN_FAKE_NAME its name, and
   DROMLIN_FAKE_MAPPING, where set, the game-controller mapping that SDL 2's own list has for
   such a pad ("a:b0,b:b1,..."). SDL 2's calls and records are declared here as its headers
   declare them, reached through the library sdl12-compat loads. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { INIT_JOYSTICK = 0x200, TYPE_UNKNOWN = 0, TYPE_GAMECONTROLLER = 1, HAT_RECORD = 0x10 };

struct VirtualJoystickDesc {
    uint16_t version, type, naxes, nbuttons, nhats, vendor_id, product_id, padding;
    uint32_t button_mask, axis_mask;
    const char *name;
    void *userdata;
    void (*update)(void *);
    void (*set_player_index)(void *, int);
    int (*rumble)(void *, uint16_t, uint16_t);
    int (*rumble_triggers)(void *, uint16_t, uint16_t);
    int (*set_led)(void *, uint8_t, uint8_t, uint8_t);
    int (*send_effect)(void *, const void *, int);
};
struct JoystickGuid {
    uint8_t data[16];
};

static void *sdl2;
static void *joystick;
static int (*setButton)(void *, int, uint8_t);
static int (*setAxis)(void *, int, int16_t);
static int (*setHat)(void *, int, uint8_t);

static void *call(const char *name) {
    void *address = dlsym(sdl2, name);
    if (address == NULL) {
        fprintf(stderr, "sdl2 pad shim: SDL 2 has no %s\n", name);
        exit(70);
    }
    return address;
}

/* The FIFO's records, onto the virtual pad, until the test closes it. */
static void *feed(void *path) {
    const int fd = open(path, O_RDONLY);
    unsigned char record[8];
    while (fd >= 0 && read(fd, record, sizeof record) == (ssize_t)sizeof record) {
        const int16_t value = (int16_t)(record[4] | record[5] << 8);
        const int type = record[6], number = record[7];
        if (type == 1) {
            setButton(joystick, number, (uint8_t)value);
        } else if (type == 2) {
            setAxis(joystick, number, value);
        } else if (type == HAT_RECORD) {
            setHat(joystick, number, (uint8_t)value);
        }
    }
    return NULL;
}

/* The pad, once: attached and opened in SDL 2, its mapping added, its feed started. */
static void attach(void) {
    static int done;
    const char *path = getenv("DROMLIN_FAKE_JOYDEV"), *what = getenv("DROMLIN_FAKE_SDL2");
    if (done || path == NULL || what == NULL) {
        return;
    }
    done = 1;
    sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_NOW);
    if (sdl2 == NULL) {
        fprintf(stderr, "sdl2 pad shim: %s\n", dlerror());
        exit(70);
    }
    char kind[16] = "";
    unsigned axes = 0, buttons = 0, hats = 0, vendor = 0, product = 0;
    if (sscanf(what, "%15s %u %u %u %x %x", kind, &axes, &buttons, &hats, &vendor, &product) != 6) {
        fprintf(stderr, "sdl2 pad shim: DROMLIN_FAKE_SDL2 '%s'\n", what);
        exit(70);
    }
    struct VirtualJoystickDesc desc = {0};
    desc.version = 1;
    desc.type = strcmp(kind, "controller") == 0 ? TYPE_GAMECONTROLLER : TYPE_UNKNOWN;
    desc.naxes = (uint16_t)axes;
    desc.nbuttons = (uint16_t)buttons;
    desc.nhats = (uint16_t)hats;
    desc.vendor_id = (uint16_t)vendor;
    desc.product_id = (uint16_t)product;
    desc.name = getenv("DROMLIN_FAKE_NAME");
    int (*init)(uint32_t) = call("SDL_InitSubSystem");
    int (*attachVirtual)(const struct VirtualJoystickDesc *) = call("SDL_JoystickAttachVirtualEx");
    void *(*openJoystick)(int) = call("SDL_JoystickOpen");
    setButton = call("SDL_JoystickSetVirtualButton");
    setAxis = call("SDL_JoystickSetVirtualAxis");
    setHat = call("SDL_JoystickSetVirtualHat");
    const int index = init(INIT_JOYSTICK) == 0 ? attachVirtual(&desc) : -1;
    joystick = index >= 0 ? openJoystick(index) : NULL;
    if (joystick == NULL) {
        const char *(*error)(void) = call("SDL_GetError");
        fprintf(stderr, "sdl2 pad shim: no virtual pad: %s\n", error());
        exit(70);
    }
    const char *mapping = getenv("DROMLIN_FAKE_MAPPING");
    if (mapping != NULL) {
        struct JoystickGuid (*guidOf)(int) = call("SDL_JoystickGetDeviceGUID");
        void (*guidString)(struct JoystickGuid, char *, int) = call("SDL_JoystickGetGUIDString");
        int (*addMapping)(const char *) = call("SDL_GameControllerAddMapping");
        char guid[33], line[1024];
        guidString(guidOf(index), guid, sizeof guid);
        snprintf(line, sizeof line, "%s,%s,%s", guid, desc.name ? desc.name : "pad", mapping);
        if (addMapping(line) < 0) {
            fprintf(stderr, "sdl2 pad shim: the mapping was refused\n");
            exit(70);
        }
    }
    pthread_t feeder;
    pthread_create(&feeder, NULL, feed, (void *)path);
    pthread_detach(feeder);
}

int SDL_InitSubSystem(uint32_t flags) {
    if (flags & INIT_JOYSTICK) {
        attach();
    }
    int (*next)(uint32_t) = (int (*)(uint32_t))dlsym(RTLD_NEXT, "SDL_InitSubSystem");
    return next(flags);
}

int SDL_Init(uint32_t flags) {
    if (flags & INIT_JOYSTICK) {
        attach();
    }
    int (*next)(uint32_t) = (int (*)(uint32_t))dlsym(RTLD_NEXT, "SDL_Init");
    return next(flags);
}
