// What Linux says a pad's buttons and axes are: on the classic SDL 1.2 the BTN_ and ABS_
// codes of the device SDL reads, the joystick device's maps or the event device's keys, in
// the numbering SDL gives them; on sdl12-compat, SDL 2's own knowledge of the pad (its
// game-controller order, which HIDAPI's pads come in too), else the codes of the device SDL 2
// names. Apart from the rest of the desktop, whose button names the kernel's headers take.
#include "app/desktop/desktop.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace dromlin {

namespace {

PadRole roleOfCode(int code) {
    switch (code) {
    case BTN_START:
        return PadRole::START;
    case BTN_SELECT:
        return PadRole::BACK;
    case BTN_TL:
        return PadRole::QUIETER;
    case BTN_TR:
        return PadRole::LOUDER;
    case BTN_DPAD_UP:
        return PadRole::UP;
    case BTN_DPAD_DOWN:
        return PadRole::DOWN;
    case BTN_DPAD_LEFT:
        return PadRole::LEFT;
    case BTN_DPAD_RIGHT:
        return PadRole::RIGHT;
    default:
        return PadRole::NONE;
    }
}
PadAxisRole roleOfAxisCode(int code) {
    return code == ABS_X       ? PadAxisRole::STEER
           : code == ABS_HAT0X ? PadAxisRole::DPAD_X
           : code == ABS_HAT0Y ? PadAxisRole::DPAD_Y
                               : PadAxisRole::OTHER;
}

// The kernel's joystick device: its button and axis maps, in its own numbering, which SDL
// keeps.
bool codesOfJoystickDevice(int fd, std::vector<int> &buttons, std::vector<int> &axes) {
    __u8 axiscount = 0, buttoncount = 0;
    __u16 buttonmap[KEY_MAX - BTN_MISC + 1] = {};
    __u8 axismap[ABS_CNT] = {};
    if (ioctl(fd, JSIOCGAXES, &axiscount) < 0 || ioctl(fd, JSIOCGBUTTONS, &buttoncount) < 0 ||
        ioctl(fd, JSIOCGBTNMAP, buttonmap) < 0 || ioctl(fd, JSIOCGAXMAP, axismap) < 0) {
        return false;
    }
    buttons.assign(buttonmap, buttonmap + buttoncount);
    axes.assign(axismap, axismap + axiscount);
    return true;
}

bool hasBit(const unsigned long *bits, int n) {
    constexpr int WORD = 8 * sizeof(unsigned long);
    return (bits[n / WORD] >> (n % WORD) & 1) != 0;
}

// An event device: its keys and axes in the order SDL numbers them, the joystick range
// (BTN_JOYSTICK on) first and then the other buttons, and the axes but for the hats.
bool codesOfEventDevice(int fd, std::vector<int> &buttons, std::vector<int> &axes) {
    constexpr int WORD = 8 * sizeof(unsigned long);
    unsigned long keys[(KEY_MAX + WORD) / WORD] = {}, absolutes[(ABS_MAX + WORD) / WORD] = {};
    if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys) < 0 ||
        ioctl(fd, EVIOCGBIT(EV_ABS, sizeof absolutes), absolutes) < 0) {
        return false;
    }
    for (int code = BTN_JOYSTICK; code < KEY_MAX; ++code) {
        if (hasBit(keys, code)) {
            buttons.push_back(code);
        }
    }
    for (int code = BTN_MISC; code < BTN_JOYSTICK; ++code) {
        if (hasBit(keys, code)) {
            buttons.push_back(code);
        }
    }
    for (int code = 0; code < ABS_MAX; ++code) {
        if (hasBit(absolutes, code) && (code < ABS_HAT0X || code > ABS_HAT3Y)) {
            axes.push_back(code);
        }
    }
    return true;
}

// The process's open files.
std::vector<int> openFiles() {
    std::vector<int> fds;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(dir)) {
            const int fd = std::atoi(entry->d_name);
            if (entry->d_name[0] != '.' && fd != dirfd(dir)) { // not the listing's own
                fds.push_back(fd);
            }
        }
        closedir(dir);
    }
    return fds;
}

// ---- What SDL 2 says, under sdl12-compat ----

struct Sdl2 {
    void *library;
    SDL_bool (*isGameController)(int);
    const char *(*pathForIndex)(int); // SDL 2.24 and later
};
Sdl2 sdl2() {
    Sdl2 calls{};
    if (dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow") == nullptr) {
        return calls; // the classic SDL 1.2
    }
    calls.library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (calls.library != nullptr) {
        calls.isGameController =
            reinterpret_cast<SDL_bool (*)(int)>(dlsym(calls.library, "SDL_IsGameController"));
        calls.pathForIndex = reinterpret_cast<const char *(*)(int)>(
            dlsym(calls.library, "SDL_JoystickPathForIndex"));
    }
    return calls;
}

// SDL 2's game-controller order, in which sdl12-compat gives every pad SDL 2 has a mapping
// for (and HIDAPI's pads come): A B X Y Back Guide Start, the sticks' buttons, the
// shoulders, the d-pad up, down, left and right; the left stick's x first of the axes.
void learnControllerOrder(PadRole *buttons, PadAxisRole *axes) {
    using R = PadRole;
    const R order[] = {R::NONE, R::NONE,    R::NONE,   R::NONE, R::BACK, R::NONE, R::START, R::NONE,
                       R::NONE, R::QUIETER, R::LOUDER, R::UP,   R::DOWN, R::LEFT, R::RIGHT};
    std::copy(std::begin(order), std::end(order), buttons);
    axes[0] = PadAxisRole::STEER;
}

bool kernelRoles(int fd, PadRole *buttonroles, int buttoncount, PadAxisRole *axisroles,
                 int axiscount) {
    std::vector<int> buttons, axes;
    if (!codesOfJoystickDevice(fd, buttons, axes) && !codesOfEventDevice(fd, buttons, axes)) {
        return false;
    }
    bool named = false;
    for (int i = 0; i < static_cast<int>(buttons.size()) && i < buttoncount; ++i) {
        buttonroles[i] = roleOfCode(buttons[i]);
        named = named || buttonroles[i] != PadRole::NONE;
    }
    for (int i = 0; i < static_cast<int>(axes.size()) && i < axiscount; ++i) {
        axisroles[i] = roleOfAxisCode(axes[i]);
    }
    return named;
}

} // namespace

SDL_Joystick *openPad(int i, PadRole *buttons, int buttoncount, PadAxisRole *axes, int axiscount,
                      bool &known) {
    // The file the open adds is the pad's device (the classic SDL opens it then). The first
    // pad is the shell's too, as the console's: SDL counts the second open.
    const std::vector<int> before = openFiles();
    SDL_Joystick *joystick = SDL_JoystickOpen(i);
    if (joystick == nullptr) {
        return nullptr;
    }
    int fd = -1;
    for (const int now : openFiles()) {
        if (fd < 0 && std::find(before.begin(), before.end(), now) == before.end()) {
            fd = now;
        }
    }
    known = false;
    const Sdl2 calls = sdl2();
    if (calls.library != nullptr) {
        if (calls.isGameController != nullptr && calls.isGameController(i) == SDL_TRUE) {
            learnControllerOrder(buttons, axes);
            known = true;
        } else if (calls.pathForIndex != nullptr && calls.pathForIndex(i) != nullptr) {
            const int own = open(calls.pathForIndex(i), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            known = own >= 0 && kernelRoles(own, buttons, buttoncount, axes, axiscount);
            if (own >= 0) {
                close(own);
            }
        }
        dlclose(calls.library);
    } else if (fd >= 0) {
        known = kernelRoles(fd, buttons, buttoncount, axes, axiscount);
    }
    return joystick;
}

} // namespace dromlin
