// The application shell: start-up, the frame loop, the exit hand-over and the input state.
#pragma once

#include <cstdint>

struct SDL_Surface;

namespace dromlin {

// ---- Globals of the shell ----
extern SDL_Surface *screen;     // the 320 x 240, 16 bits per pixel video surface
extern bool shutdown;           // quit request: set on SELECT or a quit event, never cleared
extern std::uint32_t lastticks; // SDL_GetTicks at the start of the previous frame
extern std::int32_t framems;    // length of the current frame, in milliseconds
extern float fps;               // frame rate measured over framems

// ---- Input state ----
constexpr std::int32_t RELEASED = 0; // up
constexpr std::int32_t HELD = 1;     // down, and already down at the previous update
constexpr std::int32_t PRESSED = 2;  // went down since the previous update

constexpr int KEY_COUNT = 500;
constexpr int JOYBUTTON_COUNT = 500;
constexpr int JOYBUTTONS_TRACKED = 20; // entries 20 and above are never written
constexpr int MOUSEBUTTON_COUNT = 10;

// Joystick 0 buttons of the GP2X that the game reads.
constexpr int BTN_LEFT = 2;
constexpr int BTN_RIGHT = 6;
constexpr int BTN_SELECT = 9;
constexpr int BTN_VOLUP = 16;
constexpr int BTN_VOLDOWN = 17;

extern std::int32_t keys[KEY_COUNT];                 // by SDL key symbol
extern std::int32_t joybuttons[JOYBUTTON_COUNT];     // by joystick button number
extern std::int32_t mousebuttons[MOUSEBUTTON_COUNT]; // by mouse button number

// Turns the key and button events waiting in SDL's queue into this frame's states.
// Called by the frame loop right after SDL_PumpEvents; it does not pump itself.
void updateInput();

// Desktop stand-in for the console's buttons: queues a joystick button event for every
// mapped key event waiting in the queue. Does nothing in a console build.
constexpr bool KEYBOARD_LAYER = DROMLIN_KEYBOARD;
void translateKeys();

// ---- The life of the process ----
// SDL and the console's devices, then audio, seeding, media and the first round.
// False (with one line on stderr) when SDL or the video mode cannot be had.
bool startUp();

// The frame timing from this frame's tick count: sets framems, fps and lastticks, and
// returns the speed factor 60 / fps.
float timeFrame(std::uint32_t ticks);

// One whole frame: timing, input, update, volume, drawing, presenting and the event drain.
void runFrame();

// Everything of the exit but the hand-over: the volume file, the screen, audio and SDL.
void closeDown();

// Replaces the process by the console's menu launcher; returns only if that fails.
void handOver();

} // namespace dromlin
