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

// ---- The platform: one folder of app/ per kind of machine, each defining all of these ----
// app/console (the console as specified, and its static build's system layer and SDL drivers),
// app/desktop (a scaled, paced window), app/web (the browser). CMake's DROMLIN_PLATFORM picks
// the folder; nothing else in the game knows which it is.

extern const char *const PLATFORM; // "console", "desktop" or "web"

// The command line: -1 to play, or the status to end with at once. The console ignores it.
int readOptions(int argc, char **argv);
// Start-up, before SDL_Init: where the files are kept, and how SDL presents.
void preparePlatform();
// Start-up, after preparePlatform: the folder of the font and the music, and the second text
// line, which says how to leave the game.
const char *mediaFolder();
const char *exitHint();
// Start-up, after SDL_Init: the 320 x 240 x 16 screen the game draws into, or null. On the
// console the full-screen video surface; elsewhere a surface of the same kind, presented
// through a window or a canvas.
SDL_Surface *openScreen();
// Every frame, right after SDL_PumpEvents: what stands in for the console's buttons (keys,
// touches) turned into their button events.
void translateInput();
// After the frame is drawn. The console flips it at once; a desktop waits for the next 1/60 s
// deadline and scales it into the window.
void presentFrame();
// Exit: frees what openScreen made (the shell forgets the screen).
void closeScreen();
// Start-up failed (no SDL, no video mode), before the program ends with status 1. The console
// hands over to its menu launcher, whose process the game has taken, so that the player is
// never left with a dead screen; elsewhere there is nothing to do.
void startUpFailed();

// For the platforms with keys: queues a joystick button event for every mapped key event
// waiting in the queue, and calls fullscreenKey (where not null) on F11 or Alt+Enter.
void translateKeys(void (*fullscreenKey)());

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

// ---- Recorded games (a desktop's --record and --play) ----
// Before startUp. Records the game about to be played into path; false, with one line on
// stderr, where that file cannot be written.
bool recordGame(const char *path);
// Plays the demo at path instead of the player's buttons (Escape stops it), writing no file
// of the player's; false, with one line on stderr naming the file and line, where it cannot
// be played.
bool playGame(const char *path);
// What main returns: 0, or 1 where a playback ended otherwise than its recording.
extern int exitstatus;

} // namespace dromlin
