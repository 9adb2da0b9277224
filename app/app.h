// The application shell: the frame, start-up, the exit, the input state tracker and the
// desktop keys, and the operations each platform defines. Sits on top of every other folder;
// the frame alone (app/frame.cpp) uses no SDL.
#pragma once

#include "game/game.h"

#include <csignal>
#include <cstdint>

struct SDL_Surface;

namespace dromlin {

// ---- The frame (no SDL): what every program that plays the game calls ----
extern std::int32_t framems; // length of the current frame, in milliseconds
extern float fps;            // frame rate measured over framems
extern std::int64_t frames;  // frames run since start-up, or since the playback began

// The host's steps of a frame, each after the one before and all after the update; a null
// step is skipped (the replay tool draws only when asked, the core alone has none):
extern void (*framevolume)(float k); // the volume buttons and the mixer (applyVolumeControls)
extern void (*framedraw)();          // the scene into the screen (drawScene)
extern void (*framepresent)();       // the picture shown, the event queue drained

// The frame's timing from its length: sets framems and fps, and returns the speed factor
// 60 / fps.
float timeFrame(std::int32_t ms);
// The joystick's part of the input tracker: the frame's button events into joybuttons.
void applyButtonEvents(const std::int32_t *events, int count);
// One whole frame: its timing, its button events, the update (and a new best saved), then the
// host's steps. A recording hears it; during a playback the demo's frame stands in for the
// one given, and the playback ends with the demo's last frame or when the player stops it.
void runFrame(std::int32_t ms, const std::int32_t *events, int count);
// The frame after its timing and input, for the tools that set the buttons and the speed
// factor themselves: the update, a new best saved, the host's steps.
void advanceFrame(float speedfactor);
// The quit request of a window or a signal, seen during a frame: the game ends after it.
void requestQuit();
// Whether another frame is to be played: no quit request, and a playback not at its end (a
// demo's end is no quit of the game's).
bool framesRemain();

// Playback of the demo that readDemo read: the game as the demo starts it, whatever was
// played before. A demo without frames has none to play (framesRemain).
void beginPlayback();
extern bool playbackstopped; // the player stopped the playback (SELECT, a quit request)
// The playback ran to the demo's end and reached its best score in its count of frames.
bool playbackReached();

// ---- The shell on SDL (app/shell.cpp, app/input.cpp, app/keyboard.cpp) ----
extern std::uint32_t lastticks; // SDL_GetTicks at the start of the previous frame
extern unsigned gameseed;       // the seed of the rows, drawn from the clock at start-up
// Set by the process's quit signal handlers and turned into the quit request by the event
// drain: SDL's own handlers could deadlock on its event queue.
extern volatile std::sig_atomic_t quitsignal;

constexpr int KEY_COUNT = 500;
constexpr int MOUSEBUTTON_COUNT = 10;
extern std::int32_t keys[KEY_COUNT];                 // by SDL key symbol
extern std::int32_t mousebuttons[MOUSEBUTTON_COUNT]; // by mouse button number

// Turns the key and mouse button events waiting in SDL's queue into this frame's states, and
// takes the joystick's button events out of it into events (at most MAX_FRAME_EVENTS), in
// their order, for the frame: their count. It does not pump.
int updateInput(std::int32_t *events);

// The frame's length on SDL's tick counter: the modular difference from lastticks, which
// becomes ticks (a wrapped counter still gives the true length).
std::int32_t measureFrame(std::uint32_t ticks);
// After a pause or a new mode: the next frame measures one frame of 1/60 s (16 ms), not the
// time the game stood still nor any delay before that frame; the frames after it measure
// from its start.
void restartFrameClock();

// SDL, the screen, audio, seeding, the media and the first round (or the playback's). False
// (with one line on stderr) when SDL or the video mode cannot be had.
bool startUp();
// Start-up, after the audio device: the font, then the music.
void loadMedia();
// One frame of a platform on SDL, ms long: SDL's events pumped and translated, the input
// tracked, then runFrame, whose host steps are the volume, the drawing, presentFrame and the
// event drain.
void stepFrame(std::int32_t ms);
// Everything of the exit but the hand-over: the recording's end or the playback's verdict,
// the volume file, the screen, audio and SDL.
void closeDown();

// Recorded games (a desktop's --record and --play, the page's). Before startUp. Records the
// game about to be played into path; false, with one line on stderr, where that file cannot
// be written.
bool recordGame(const char *path);
// Plays the demo at path instead of the player's buttons (Escape stops it), writing no file
// of the player's; false, with one line on stderr naming the file and line, where it cannot
// be played.
bool playGame(const char *path);
// What the program ends with: 0; 1 where a playback ended otherwise than its recording, 3 where
// the player stopped it.
extern int exitstatus;

// For the platforms with keys: queues a joystick button event for every mapped key event
// waiting in the queue, and calls fullscreenKey (where not null) on F11 or Alt+Enter.
void translateKeys(void (*fullscreenKey)());
// How far a pad's stick leans before it steers, of 32767: a stick at rest never does.
constexpr std::int16_t STICK_DEAD_ZONE = 12000;
// Queues the console's button going down or up, as joystick 0 reports it: what the platforms'
// stand-ins for the buttons (keys, pads, touches, a RetroPad) hand to the input tracker.
void pushButtonEvent(int button, bool down);

// ---- The platform: one folder of app/ per kind of machine, each defining all of these ----
// What the platform does, for the tests and the tools that must know:
extern const bool KEYS_STAND_IN; // keys stand in for the console's buttons

// The command line: -1 to play, or the status to end with at once. The console ignores it.
int readOptions(int argc, char **argv);
// Start-up, before SDL_Init: where the files are kept (keepFilesIn), and how SDL presents.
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

// ---- The process (app/process.cpp): the platforms that run as a program of their own ----
// Defined by each such platform: whether a crash, too, hands over to the menu launcher.
extern const bool CRASHES_HAND_OVER;
// Before startUp: a closed pipe no longer kills the game, and the quit signals are held back
// until takeQuitSignals, so that SDL's handlers never see one. Where the game hands over, a
// crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) hands over to the launcher too.
void prepareProcess();
// After startUp: SIGINT, SIGTERM, SIGHUP and SIGQUIT end the game as a quit event does (those
// that were at their default), and the volume is saved also where the process ends without
// the exit sequence.
void takeQuitSignals();
// Replaces the process by the console's menu launcher; returns only if that fails.
void handOver();

} // namespace dromlin
