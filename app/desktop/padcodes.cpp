// What Linux says a pad's buttons and axes are: on the classic SDL 1.2 the BTN_ and ABS_
// codes of the device SDL reads, the joystick device's maps or the event device's keys, in
// the numbering SDL gives them; on sdl12-compat, SDL 2's own knowledge of the pad (its
// game-controller mapping, which names HIDAPI's buttons too), else the codes of the device
// SDL 2 names. Apart from the rest of the desktop, whose button names the kernel's headers take.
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
#include <utility>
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

// The roles the device's codes give its buttons and axes: false where it has no codes, or
// they name no button (a generic joystick's).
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

// ---- What SDL 2 says, under sdl12-compat ----

// SDL 2's own calls and records, as its headers declare them, reached through the library
// sdl12-compat loaded: the game builds against SDL 1.2 alone.
constexpr Uint32 SDL2_INIT_GAMECONTROLLER = 0x2000;
// The game-controller buttons that stand for the console's, by SDL_GameControllerButton's
// values: Back 4, Start 6, the shoulders 9 and 10, the d-pad's up, down, left and right 11 to 14.
constexpr std::pair<int, PadRole> CONTROLLER_ROLES[] = {
    {4, PadRole::BACK}, {6, PadRole::START}, {9, PadRole::QUIETER}, {10, PadRole::LOUDER},
    {11, PadRole::UP},  {12, PadRole::DOWN}, {13, PadRole::LEFT},   {14, PadRole::RIGHT}};
enum Sdl2BindType { BIND_NONE, BIND_BUTTON, BIND_AXIS, BIND_HAT };
struct Sdl2Bind {
    int type;
    union {
        int button;
        int axis;
        struct {
            int hat, mask;
        } hat;
    } value;
};
struct Sdl2 {
    void *library;
    int (*initSubSystem)(Uint32);
    void (*quitSubSystem)(Uint32);
    SDL_bool (*hintBoolean)(const char *, SDL_bool);
    SDL_bool (*isGameController)(int);
    void *(*openController)(int);
    void (*closeController)(void *);
    Sdl2Bind (*bindForButton)(void *, int);
    Sdl2Bind (*bindForAxis)(void *, int);
    const char *(*pathForIndex)(int); // SDL 2.24 and later
};
template <typename Call> void reach(void *library, const char *name, Call &call) {
    call = reinterpret_cast<Call>(dlsym(library, name));
}
Sdl2 sdl2() {
    Sdl2 calls{};
    if (dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow") == nullptr) {
        return calls; // the classic SDL 1.2
    }
    calls.library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (calls.library != nullptr) {
        reach(calls.library, "SDL_InitSubSystem", calls.initSubSystem);
        reach(calls.library, "SDL_QuitSubSystem", calls.quitSubSystem);
        reach(calls.library, "SDL_GetHintBoolean", calls.hintBoolean);
        reach(calls.library, "SDL_IsGameController", calls.isGameController);
        reach(calls.library, "SDL_GameControllerOpen", calls.openController);
        reach(calls.library, "SDL_GameControllerClose", calls.closeController);
        reach(calls.library, "SDL_GameControllerGetBindForButton", calls.bindForButton);
        reach(calls.library, "SDL_GameControllerGetBindForAxis", calls.bindForAxis);
        reach(calls.library, "SDL_JoystickPathForIndex", calls.pathForIndex);
    }
    return calls;
}

// SDL 2's game-controller order, in which sdl12-compat gives every pad when the player asks
// it for game controllers (SDL12COMPAT_USE_GAME_CONTROLLERS): A B X Y Back Guide Start, the
// sticks' buttons, the shoulders, the d-pad up, down, left and right; the left stick's x
// first of the axes.
void learnControllerOrder(PadRole *buttons, PadAxisRole *axes) {
    for (const auto &[button, role] : CONTROLLER_ROLES) {
        buttons[button] = role;
    }
    axes[0] = PadAxisRole::STEER;
}

// A pad SDL 2 has a game-controller mapping for, as sdl12-compat gives it otherwise: its own
// buttons and axes, each named by the mapping (a pad's d-pad may be its hat, which needs no
// name). HIDAPI's pads come in the game-controller order, the kernel's in their codes' order.
bool learnMapping(const Sdl2 &calls, int i, PadRole *buttons, int buttoncount, PadAxisRole *axes,
                  int axiscount) {
    void *controller = calls.openController(i);
    if (controller == nullptr) {
        return false;
    }
    for (const auto &[button, role] : CONTROLLER_ROLES) {
        const Sdl2Bind bind = calls.bindForButton(controller, button);
        if (bind.type == BIND_BUTTON && bind.value.button >= 0 && bind.value.button < buttoncount) {
            buttons[bind.value.button] = role;
        } else if (bind.type == BIND_AXIS && bind.value.axis >= 0 && bind.value.axis < axiscount) {
            axes[bind.value.axis] = role == PadRole::UP || role == PadRole::DOWN
                                        ? PadAxisRole::DPAD_Y
                                        : PadAxisRole::DPAD_X;
        }
    }
    const Sdl2Bind stick = calls.bindForAxis(controller, 0); // the left stick's x
    if (stick.type == BIND_AXIS && stick.value.axis >= 0 && stick.value.axis < axiscount) {
        axes[stick.value.axis] = PadAxisRole::STEER;
    }
    calls.closeController(controller);
    return true;
}

// What SDL 2 knows of pad i: the game-controller order where the player asked sdl12-compat
// for game controllers, else the pad's mapping, else the codes of the device SDL 2 reads.
bool sdl2Roles(const Sdl2 &calls, int i, PadRole *buttons, int buttoncount, PadAxisRole *axes,
               int axiscount) {
    if (calls.hintBoolean != nullptr && calls.initSubSystem != nullptr &&
        calls.hintBoolean("SDL12COMPAT_USE_GAME_CONTROLLERS", SDL_FALSE) == SDL_TRUE) {
        // sdl12-compat opens the pads as game controllers but leaves SDL 2's game-controller
        // part off, whose watch on the joysticks makes the controllers' events: without it
        // the pads never say anything. On for the game's life, once.
        static const bool on = calls.initSubSystem(SDL2_INIT_GAMECONTROLLER) == 0;
        learnControllerOrder(buttons, axes);
        return on;
    }
    // The mappings are SDL 2's game-controller part's, which sdl12-compat leaves closed.
    bool known = false;
    if (calls.initSubSystem != nullptr && calls.quitSubSystem != nullptr &&
        calls.isGameController != nullptr && calls.openController != nullptr &&
        calls.closeController != nullptr && calls.bindForButton != nullptr &&
        calls.bindForAxis != nullptr && calls.initSubSystem(SDL2_INIT_GAMECONTROLLER) == 0) {
        known = calls.isGameController(i) == SDL_TRUE &&
                learnMapping(calls, i, buttons, buttoncount, axes, axiscount);
        calls.quitSubSystem(SDL2_INIT_GAMECONTROLLER);
    }
    if (!known && calls.pathForIndex != nullptr && calls.pathForIndex(i) != nullptr) {
        const int own = open(calls.pathForIndex(i), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        known = own >= 0 && kernelRoles(own, buttons, buttoncount, axes, axiscount);
        if (own >= 0) {
            close(own);
        }
    }
    return known;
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
        known = sdl2Roles(calls, i, buttons, buttoncount, axes, axiscount);
        dlclose(calls.library);
    } else if (fd >= 0) {
        known = kernelRoles(fd, buttons, buttoncount, axes, axiscount);
    }
    return joystick;
}

} // namespace dromlin
