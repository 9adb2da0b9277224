// The frame: what every program that plays the game calls, a frame at a time, with the frame's
// length and its button events (the game, the libretro core, the replay tool, the benchmark).
// On the simulation and the files alone: it uses no SDL.
#pragma once

#include "game/game.h"

#include <cstdint>

namespace dromlin {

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

} // namespace dromlin
