// What the kernel says a pad's buttons and axes are: the BTN_ and ABS_ codes of the device SDL
// reads, the joystick device's maps or the event device's keys, in the numbering SDL gives
// them. Apart from the rest of the desktop, whose button names the kernel's headers take.
#include "app/desktop/desktop.h"

#include <linux/input.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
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

} // namespace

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

} // namespace dromlin
