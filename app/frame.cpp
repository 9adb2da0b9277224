// One frame of the game, from what the platform hands it: the frame's length in milliseconds
// and its button events. The frame's order lives here alone; the steps that need a screen, a
// mixer or a window are the host's, called in their place. A recording hears every frame, and
// a playback stands in for the platform's input. Uses no SDL.
#include "app/frame.h"
#include "game/game.h"
#include "persist/persist.h"

#include <algorithm>

namespace dromlin {

std::int32_t framems;
float fps;
void (*framevolume)(float);
void (*framedraw)();
void (*framepresent)();
std::int64_t frames;
bool playbackstopped;

namespace {

bool quitrequested; // the host asked for the end during this frame

} // namespace

float timeFrame(std::int32_t ms) {
    framems = ms;
    fps = frameRateOf(framems); // +infinity for a 0 ms frame
    return 60.0f / fps;
}

// All presses of a frame are applied before all of its releases, whatever their order: a tap
// shorter than a frame is never missed.
void applyButtonEvents(const std::int32_t *events, int count) {
    for (int i = 0; i < JOYBUTTONS_TRACKED; ++i) {
        if (joybuttons[i] != RELEASED) {
            joybuttons[i] = HELD;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (events[i] >= 0 && events[i] < JOYBUTTONS_TRACKED) {
            joybuttons[events[i]] = PRESSED;
        }
    }
    for (int i = 0; i < count; ++i) {
        const std::int32_t button = events[i] - RELEASE_EVENT;
        if (button >= 0 && button < JOYBUTTONS_TRACKED) {
            joybuttons[button] = RELEASED;
        }
    }
}

void advanceFrame(float speedfactor) {
    updateGame(speedfactor);
    saveNewHighscore(); // a new best is on disk in the frame whose round it ended
    if (framevolume != nullptr) {
        framevolume(speedfactor);
    }
    if (framedraw != nullptr) {
        framedraw();
    }
    if (framepresent != nullptr) {
        framepresent();
    }
}

void requestQuit() {
    quitrequested = true;
    shutdown = true;
    if (replaying) {
        playbackstopped = true; // the window closed, or a signal
    }
}

void runFrame(std::int32_t ms, const std::int32_t *events, int count) {
    quitrequested = false;
    bool quit = false;
    if (replaying) {
        // The player's buttons are not the game's during a playback; SELECT stops it.
        for (int i = 0; i < count; ++i) {
            playbackstopped = playbackstopped || events[i] == BTN_SELECT;
        }
        // A playback's frame in place of the platform's: its milliseconds and its events.
        ms = demoms[static_cast<std::size_t>(frames)];
        events = demoFrameEvents(static_cast<std::size_t>(frames), count);
        quit = count > 0 && events[count - 1] == QUIT_EVENT;
    }
    applyButtonEvents(events, count);
    advanceFrame(timeFrame(ms));
    if (isRecording()) {
        std::int32_t heard[MAX_FRAME_EVENTS + 1];
        const int n = count < MAX_FRAME_EVENTS ? count : MAX_FRAME_EVENTS;
        std::copy(events, events + n, heard);
        heard[n] = QUIT_EVENT;
        recordFrame(framems, heard, quitrequested ? n + 1 : n);
    }
    ++frames;
    if (replaying && (quit || playbackstopped)) {
        shutdown = true;
    }
}

bool framesRemain() {
    return !shutdown && !(replaying && frames >= demoframes);
}

void beginPlayback() {
    clearGame(); // the demo's own start, whatever was played before it
    replaying = true;
    playbackstopped = false;
    frames = 0;
    startDemoGame();
}

bool playbackReached() {
    return !playbackstopped && highscore == demofinalbest && frames == demoframes;
}

} // namespace dromlin
