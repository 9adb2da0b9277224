// The desktop's pads, standing in for the console's buttons. A pad's button numbers mean other
// things on every kind of pad, so each pad's buttons are known from what the system says they
// are: on the classic SDL 1.2, the kernel's codes for the device SDL opened (the joystick
// device's button and axis maps, or the event device's keys in SDL's order); on sdl12-compat,
// SDL 2's own knowledge of the pad (its game-controller mapping, which names HIDAPI's buttons
// too), else the codes of the device SDL 2 names. The counts of buttons and axes only where nothing
// else is known.
//
// One rule for every pad: the d-pad (a hat, two axes or four buttons) and the left stick
// steer; the shoulders set the volume (the d-pad's up and down on a pad without them); holding
// the pad's Start for a second, or Back and Start together, ends the game, and nothing else
// does. A pad whose Start cannot be told ends the game only by a hold of its highest-numbered
// button, as such pads put Start last. Every pad there at start counts (SDL 1.2 sees none
// plugged in later).
#include "app/desktop/desktop.h"

#include <algorithm>
#include <iterator>

namespace dromlin {

// The console's buttons by the game's names: the kernel's headers, which name BTN_LEFT and
// BTN_RIGHT otherwise, stay in the system's room.
static_assert(BTN_LEFT == 2 && BTN_RIGHT == 6, "the kernel's button names reached the pads");

namespace {

constexpr int PADS = 8;
constexpr int PAD_BUTTONS = 64;
constexpr int PAD_AXES = 64;
constexpr Uint32 QUIT_HOLD_MS = 1000;

using Role = PadRole;
using AxisRole = PadAxisRole;
constexpr Role START = PadRole::START, BACK = PadRole::BACK, LOUDER = PadRole::LOUDER,
               QUIETER = PadRole::QUIETER, UP = PadRole::UP;
constexpr AxisRole OTHER_AXIS = PadAxisRole::OTHER, STEER = PadAxisRole::STEER,
                   DPAD_X = PadAxisRole::DPAD_X, DPAD_Y = PadAxisRole::DPAD_Y;

struct Pad {
    Role role[PAD_BUTTONS];
    AxisRole axisrole[PAD_AXES];
    bool shoulders;  // the volume has buttons of its own
    bool startknown; // a button is known to be Start
    int last;        // the highest-numbered button, Start where none is known; -1: none
    bool buttons[PAD_BUTTONS];
    bool stickleft, stickright;       // the left stick, past its dead zone
    bool hat[4], axes[4], pressed[4]; // the d-pad's up, down, left, right, each way it comes
    bool startheld;
    Uint32 startsince; // SDL_GetTicks when Start went down
};
Pad pads[PADS];
bool standing[JOYBUTTONS_TRACKED]; // the console buttons the pads hold down now

// Nothing known of the buttons but their count: a pad of six or more has its shoulders at 4
// and 5; of the axes (where the codes said nothing either), the left stick is axis 0, and a pad
// of eight axes without a hat has the kernel's d-pad at 6 and 7.
void learnFromCounts(Pad &pad, SDL_Joystick *joystick) {
    if (std::none_of(std::begin(pad.axisrole), std::end(pad.axisrole),
                     [](AxisRole r) { return r != OTHER_AXIS; })) {
        pad.axisrole[0] = STEER;
    }
    if (SDL_JoystickNumButtons(joystick) > 5) {
        pad.role[4] = QUIETER;
        pad.role[5] = LOUDER;
    }
    if (SDL_JoystickNumHats(joystick) == 0 && SDL_JoystickNumAxes(joystick) >= 8 &&
        pad.axisrole[6] == OTHER_AXIS && pad.axisrole[7] == OTHER_AXIS) {
        pad.axisrole[6] = DPAD_X;
        pad.axisrole[7] = DPAD_Y;
    }
}

void learnPad(Pad &pad, SDL_Joystick *joystick, bool known) {
    if (!known) {
        learnFromCounts(pad, joystick);
    }
    const int count = std::min(SDL_JoystickNumButtons(joystick), PAD_BUTTONS);
    pad.last = count - 1;
    for (int b = 0; b < count; ++b) {
        pad.startknown = pad.startknown || pad.role[b] == START;
        pad.shoulders = pad.shoulders || pad.role[b] == LOUDER || pad.role[b] == QUIETER;
    }
}

bool dpad(const Pad &pad, int way) {
    return pad.hat[way] || pad.axes[way] || pad.pressed[way];
}

bool heldAs(const Pad &pad, Role role) {
    for (int b = 0; b <= pad.last; ++b) {
        if (pad.role[b] == role && pad.buttons[b]) {
            return true;
        }
    }
    return false;
}

void takeEvent(const SDL_Event &event) {
    Pad &pad = pads[event.jaxis.which % PADS]; // which is first in every joystick event
    switch (event.type) {
    case SDL_JOYAXISMOTION: {
        const AxisRole role =
            event.jaxis.axis < PAD_AXES ? pad.axisrole[event.jaxis.axis] : OTHER_AXIS;
        const bool low =
            event.jaxis.value<-STICK_DEAD_ZONE, high = event.jaxis.value> STICK_DEAD_ZONE;
        if (role == STEER) {
            pad.stickleft = low;
            pad.stickright = high;
        } else if (role == DPAD_X) {
            pad.axes[2] = low;
            pad.axes[3] = high;
        } else if (role == DPAD_Y) {
            pad.axes[0] = low;
            pad.axes[1] = high;
        }
        break;
    }
    case SDL_JOYHATMOTION:
        if (event.jhat.hat == 0) {
            pad.hat[0] = (event.jhat.value & SDL_HAT_UP) != 0;
            pad.hat[1] = (event.jhat.value & SDL_HAT_DOWN) != 0;
            pad.hat[2] = (event.jhat.value & SDL_HAT_LEFT) != 0;
            pad.hat[3] = (event.jhat.value & SDL_HAT_RIGHT) != 0;
        }
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (event.jbutton.button < PAD_BUTTONS) {
            const bool down = event.type == SDL_JOYBUTTONDOWN;
            pad.buttons[event.jbutton.button] = down;
            const Role role = pad.role[event.jbutton.button];
            if (role >= UP) {
                pad.pressed[static_cast<int>(role) - static_cast<int>(UP)] = down;
            }
        }
        break;
    default:
        break;
    }
}

} // namespace

void openPads() {
    for (int i = 0; i < SDL_NumJoysticks() && i < PADS; ++i) {
        bool known = false;
        if (SDL_Joystick *joystick =
                openPad(i, pads[i].role, PAD_BUTTONS, pads[i].axisrole, PAD_AXES, known)) {
            learnPad(pads[i], joystick, known);
        }
    }
}

void translatePads() {
    SDL_Event event;
    bool any = false;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYEVENTMASK) > 0) {
        any = true;
        takeEvent(event);
    }
    const Uint32 now = SDL_GetTicks();
    bool holding = false;
    for (Pad &pad : pads) {
        const bool start =
            pad.startknown ? heldAs(pad, START) : pad.last >= 0 && pad.buttons[pad.last];
        if (start && !pad.startheld) {
            pad.startsince = now;
        }
        pad.startheld = start;
        holding = holding || start;
    }
    if (!any && !holding) {
        return;
    }
    bool wanted[JOYBUTTONS_TRACKED] = {};
    for (const Pad &pad : pads) {
        wanted[BTN_LEFT] = wanted[BTN_LEFT] || pad.stickleft || dpad(pad, 2);
        wanted[BTN_RIGHT] = wanted[BTN_RIGHT] || pad.stickright || dpad(pad, 3);
        // Without shoulders, the d-pad's up and down: on a pad that has them a diagonal of the
        // steering thumb must not change the volume.
        wanted[BTN_VOLUP] =
            wanted[BTN_VOLUP] || (pad.shoulders ? heldAs(pad, LOUDER) : dpad(pad, 0));
        wanted[BTN_VOLDOWN] =
            wanted[BTN_VOLDOWN] || (pad.shoulders ? heldAs(pad, QUIETER) : dpad(pad, 1));
        wanted[BTN_SELECT] = wanted[BTN_SELECT] ||
                             (pad.startknown && pad.startheld && heldAs(pad, BACK)) ||
                             (pad.startheld && now - pad.startsince >= QUIT_HOLD_MS);
    }
    for (int button = 0; button < JOYBUTTONS_TRACKED; ++button) {
        if (wanted[button] != standing[button]) {
            standing[button] = wanted[button];
            pushButtonEvent(button, wanted[button]);
        }
    }
}

} // namespace dromlin
