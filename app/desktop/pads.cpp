// The desktop's pads, standing in for the console's buttons.
#include "app/desktop/desktop.h"

namespace dromlin {

namespace {

// A desktop's pads are not the console: their button numbers mean other things, so their
// events are taken out of the queue and stand in for the console's buttons. The d-pad (hat 0,
// or on a pad without a hat the axis the kernel makes of it, 6 on the common eight-axis pads)
// or the left stick (axis 0) steers; the shoulder buttons (4 and 5 on common pads) set the
// volume, or the d-pad's up and down on a pad without them. The game ends, as SELECT does, by
// holding the pad's Start for a second, or at once by its Back and Start together: no single
// press of a button quits. Which button is which is the kernel's order for the pad's kind,
// known from its count of buttons: up to 12, Xbox-style (Back 6, Start 7); 13 and more,
// PlayStation-style (Share 8, Options 9); fewer than 8, no Back, and Start the last button.
// Every pad there at start counts (SDL 1.2 sees none plugged in later).

constexpr int PADS = 8;
constexpr int PAD_BUTTONS = 32;
constexpr int PAD_VOLDOWN = 4, PAD_VOLUP = 5;
constexpr Uint32 QUIT_HOLD_MS = 1000;

// The kernel's joystick device gives a d-pad without a hat as two axes after the sticks and
// triggers: 6 and 7 on Xbox- and PlayStation-style pads of eight axes. Classic SDL 1.2 reports
// them as such (sdl12-compat makes a hat of them).
constexpr int DPAD_AXIS = 6;

struct Pad {
    bool stickLeft, stickRight, hatLeft, hatRight, hatUp, hatDown;
    bool dpadAxis;   // the d-pad is axes DPAD_AXIS and the next, not a hat
    bool shoulders;  // buttons PAD_VOLDOWN and PAD_VOLUP are there
    int back, start; // the buttons of the quit, -1 where there is none
    bool startHeld;
    Uint32 startSince; // SDL_GetTicks when Start went down
    bool buttons[PAD_BUTTONS];
};
Pad pads[PADS];
bool standing[JOYBUTTONS_TRACKED]; // the console buttons the pads hold down now

// The layout of pad i, from what SDL says of it.
void learnPad(int i, SDL_Joystick *joystick) {
    Pad &pad = pads[i];
    const int count = joystick != nullptr ? SDL_JoystickNumButtons(joystick) : 0;
    pad.dpadAxis = joystick != nullptr && SDL_JoystickNumHats(joystick) == 0 &&
                   SDL_JoystickNumAxes(joystick) > DPAD_AXIS + 1;
    pad.shoulders = count > PAD_VOLUP;
    pad.back = count >= 13 ? 8 : count >= 8 ? 6 : -1;
    pad.start = count >= 13 ? 9 : count >= 8 ? 7 : count - 1;
}

bool held(const Pad &pad, int button) {
    return button >= 0 && button < PAD_BUTTONS && pad.buttons[button];
}

} // namespace

void openPads() {
    for (int i = 0; i < SDL_NumJoysticks() && i < PADS; ++i) {
        // The first is the shell's too, as the console's: SDL counts the second open.
        learnPad(i, SDL_JoystickOpen(i));
    }
}

void translatePads() {
    SDL_Event event;
    bool any = false;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYEVENTMASK) > 0) {
        any = true;
        Pad &pad = pads[event.jaxis.which % PADS]; // which is first in every joystick event
        switch (event.type) {
        case SDL_JOYAXISMOTION:
            if (event.jaxis.axis == 0) {
                pad.stickLeft = event.jaxis.value < -STICK_DEAD_ZONE;
                pad.stickRight = event.jaxis.value > STICK_DEAD_ZONE;
            } else if (event.jaxis.axis == DPAD_AXIS && pad.dpadAxis) {
                pad.hatLeft = event.jaxis.value < -STICK_DEAD_ZONE;
                pad.hatRight = event.jaxis.value > STICK_DEAD_ZONE;
            } else if (event.jaxis.axis == DPAD_AXIS + 1 && pad.dpadAxis) {
                pad.hatUp = event.jaxis.value < -STICK_DEAD_ZONE;
                pad.hatDown = event.jaxis.value > STICK_DEAD_ZONE;
            }
            break;
        case SDL_JOYHATMOTION:
            if (event.jhat.hat == 0) {
                pad.hatLeft = (event.jhat.value & SDL_HAT_LEFT) != 0;
                pad.hatRight = (event.jhat.value & SDL_HAT_RIGHT) != 0;
                pad.hatUp = (event.jhat.value & SDL_HAT_UP) != 0;
                pad.hatDown = (event.jhat.value & SDL_HAT_DOWN) != 0;
            }
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (event.jbutton.button < PAD_BUTTONS) {
                pad.buttons[event.jbutton.button] = event.type == SDL_JOYBUTTONDOWN;
            }
            break;
        default:
            break;
        }
    }
    const Uint32 now = SDL_GetTicks();
    bool holding = false;
    for (Pad &pad : pads) {
        if (held(pad, pad.start) && !pad.startHeld) {
            pad.startSince = now;
        }
        pad.startHeld = held(pad, pad.start);
        holding = holding || pad.startHeld;
    }
    if (!any && !holding) {
        return;
    }
    bool wanted[JOYBUTTONS_TRACKED] = {};
    for (const Pad &pad : pads) {
        wanted[BTN_LEFT] = wanted[BTN_LEFT] || pad.stickLeft || pad.hatLeft;
        wanted[BTN_RIGHT] = wanted[BTN_RIGHT] || pad.stickRight || pad.hatRight;
        // Without shoulders, the d-pad's up and down: on a pad that has them a diagonal of the
        // steering thumb must not change the volume.
        wanted[BTN_VOLDOWN] =
            wanted[BTN_VOLDOWN] || (pad.shoulders ? pad.buttons[PAD_VOLDOWN] : pad.hatDown);
        wanted[BTN_VOLUP] =
            wanted[BTN_VOLUP] || (pad.shoulders ? pad.buttons[PAD_VOLUP] : pad.hatUp);
        wanted[BTN_SELECT] = wanted[BTN_SELECT] || (held(pad, pad.back) && pad.startHeld) ||
                             (pad.startHeld && now - pad.startSince >= QUIT_HOLD_MS);
    }
    for (int button = 0; button < JOYBUTTONS_TRACKED; ++button) {
        if (wanted[button] != standing[button]) {
            standing[button] = wanted[button];
            pushButtonEvent(button, wanted[button]);
        }
    }
}

} // namespace dromlin
