// The application shell: start-up, the frame loop, the exit hand-over, the input state
// tracker and the desktop keys. Sits on top of every other folder.
#pragma once

#include "game/game.h"

#include <csignal>
#include <cstdint>

struct SDL_Surface;

namespace dromlin {

// ---- Globals of the shell ----
extern std::uint32_t lastticks; // SDL_GetTicks at the start of the previous frame
extern std::int32_t framems;    // length of the current frame, in milliseconds
extern float fps;               // frame rate measured over framems
// Set by the SIGINT and SIGTERM handlers, and turned into the quit request by the event
// drain: SDL's own handlers could deadlock on its event queue.
extern volatile std::sig_atomic_t quitsignal;

// ---- Input state (the joystick buttons are the game's: game/game.h) ----
constexpr int KEY_COUNT = 500;
constexpr int MOUSEBUTTON_COUNT = 10;
extern std::int32_t keys[KEY_COUNT];                 // by SDL key symbol
extern std::int32_t mousebuttons[MOUSEBUTTON_COUNT]; // by mouse button number

// Turns the key and button events waiting in SDL's queue into this frame's states.
// Called by the frame loop right after SDL_PumpEvents; it does not pump itself.
void updateInput();

// ---- The platform: the console's (console.cpp), or a desktop's (desktop.cpp) ----
// A desktop build lets keys stand in for the console's buttons, shows the game in a scaled
// window and paces it to 60 frames a second; the console's build has none of that.
constexpr bool DESKTOP = DROMLIN_DESKTOP;
extern bool fullscreen; // desktop: the picture fills the display rather than a window
extern int windowscale; // desktop: the window's whole factor; 0 picks one from the display

// The command line of a desktop build (--fullscreen, --scale N, --help, --version): -1 to
// play, or the status to end with at once. The console's build ignores its arguments.
int readOptions(int argc, char **argv);
// Start-up, before SDL_Init: where a desktop keeps the files and finds the media, and how
// SDL presents.
void preparePlatform();
// Start-up, after SDL_Init: the screen the game draws into, or null. On the console the
// 320 x 240 x 16 full-screen video surface; on a desktop a surface of the same kind,
// presented through a window.
SDL_Surface *openScreen();
// After the frame is drawn. On the console it is flipped at once; a desktop waits for the
// next 1/60 s deadline and scales it into the window.
void presentFrame();
// Desktop: between the window and full screen. Called by translateKeys on F11 or Alt+Enter.
void toggleFullscreen();
// Exit: the screen, and what the desktop made to present it.
void closeScreen();

// Desktop stand-in for the console's buttons: queues a joystick button event for every
// mapped key event waiting in the queue, and switches full screen on F11 or Alt+Enter.
// Does nothing in a console build.
void translateKeys();

// ---- The life of the process ----
// SDL and the console's devices, then audio, seeding, media and the first round.
// False (with one line on stderr) when SDL or the video mode cannot be had.
bool startUp();
// Start-up, after the audio device: the font, then the music.
void loadMedia();

// The frame timing from this frame's tick count: sets framems, fps and lastticks, and
// returns the speed factor 60 / fps. Called by runFrame; a test hook.
float timeFrame(std::uint32_t ticks);

// One whole frame: timing, input, update, volume, drawing, presenting and the event drain.
void runFrame();

// Everything of the exit but the hand-over: the volume file, the screen, audio and SDL.
void closeDown();

// Replaces the process by the console's menu launcher; returns only if that fails.
void handOver();

} // namespace dromlin
