// The shell on SDL (app/shell.cpp, app/input.cpp, app/keyboard.cpp): start-up, a frame of a
// platform on SDL, the exit, the input state tracker and the keys that stand in for the
// console's buttons. On the frame.
#pragma once

#include "app/frame.h"

#include <csignal>
#include <cstdint>

namespace dromlin {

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

} // namespace dromlin
