#include "app/platform.h"
#include "game/game.h"
#include "gfx/gfx.h"
#include "persist/persist.h"
#include "sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

namespace dromlin {

std::uint32_t lastticks;
unsigned gameseed;
volatile std::sig_atomic_t quitsignal;
int exitstatus;

namespace {

bool clockrestarted; // the next frame counts as one frame, however long it took
SDL_Event event;

void drainEvents() {
    bool quit = false;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        quit = quit || event.type == SDL_QUIT;
    }
    // A signal counts where SDL's quit event for it would have been seen.
    if (quit || quitsignal != 0) {
        requestQuit();
    }
}

// The host's last step of a frame on SDL.
void presentAndDrain() {
    presentFrame();
    drainEvents();
}

std::string recordpath; // where the game is recorded; empty when it is not

// The playback's verdict: a demo proves its score only where the game reached the recorded
// best score in the recorded count of frames.
void tellPlayback() {
    if (playbackstopped) {
        say("playback stopped at frame %lld of %lld", static_cast<long long>(frames),
            static_cast<long long>(demoframes));
        exitstatus = 3;
    } else if (playbackReached()) {
        say("playback reached the recorded end: best %.9g after %lld frames",
            static_cast<double>(highscore), static_cast<long long>(frames));
    } else {
        say("playback did not reach the recorded end: best %.9g after %lld frames, recorded "
            "%.9g after %lld",
            static_cast<double>(highscore), static_cast<long long>(frames),
            static_cast<double>(demofinalbest), static_cast<long long>(demoframes));
        exitstatus = 1;
    }
}

} // namespace

bool recordGame(const char *path) {
    // Tried at once, so that a player who cannot record hears of it before playing.
    if (!canRecordInto(path)) {
        say("cannot record into %s: %s", path,
            errno == EINVAL || errno == ENXIO ? "not a regular file" : std::strerror(errno));
        return false;
    }
    recordpath = path;
    return true;
}

bool playGame(const char *path) {
    const std::string problem = readDemo(path);
    if (!problem.empty()) {
        say("%s", problem.c_str());
        return false;
    }
    replaying = true;
    return true;
}

bool startUp() {
    // A fresh game also where one has been played before in this process (a host that loads
    // the game again): everything as at program load, but for the files and the demo.
    clearGame();
    volume = DEFAULT_VOLUME;
    frames = 0;
    lastticks = 0;
    clockrestarted = false;
    std::fill(std::begin(keys), std::end(keys), RELEASED);
    std::fill(std::begin(mousebuttons), std::end(mousebuttons), RELEASED);
    preparePlatform();
    mediafolder = mediaFolder();
    exithint = exitHint();
    const bool all = SDL_Init(SDL_INIT_EVERYTHING) == 0;
    if (!all) {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            say("cannot initialise SDL: %s", SDL_GetError());
            return false;
        }
        // Sound failed, which stops SDL_Init before the joystick: the game runs without
        // sound, so bring up what is left one by one.
        SDL_InitSubSystem(SDL_INIT_TIMER);
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    }
    screen = openScreen();
    if (screen == nullptr) {
        say("cannot set the 320x240 video mode: %s", SDL_GetError());
        SDL_Quit();
        return false;
    }
    SDL_JoystickOpen(0);
    SDL_ShowCursor(SDL_DISABLE);
    openAudioAndLoadVolume();
    gameseed = static_cast<unsigned>(std::time(nullptr));
    seedRandom(gameseed);
    loadMedia();
    if (replaying) {
        beginPlayback();
    } else {
        loadHighscore();
    }
    if (!recordpath.empty() && !startRecording(recordpath.c_str(), DROMLIN_VERSION, gameseed)) {
        say("cannot record into %s: %s", recordpath.c_str(), std::strerror(errno));
        recordpath.clear();
    }
    return true;
}

void loadMedia() {
    loadFont();
    startMusic();
}

std::int32_t measureFrame(std::uint32_t ticks) {
    const auto ms = static_cast<std::int32_t>(ticks - lastticks);
    lastticks = ticks;
    if (clockrestarted) {
        // Not the ticks since the restart: a busy machine may keep the game from its next
        // frame for a while after the pause or the new mode, and that is no time of play either.
        clockrestarted = false;
        return 1000 / 60;
    }
    return ms;
}

void restartFrameClock() {
    clockrestarted = true;
}

void stepFrame(std::int32_t ms) {
    SDL_PumpEvents();
    translateInput();
    std::int32_t events[MAX_FRAME_EVENTS];
    const int count = updateInput(events);
    framevolume = applyVolumeControls;
    framedraw = drawScene;
    framepresent = presentAndDrain;
    runFrame(ms, events, count);
}

void closeDown() {
    if (!recordpath.empty() && !finishRecording(frames)) {
        say("the recording in %s may be incomplete: %s", recordpath.c_str(), std::strerror(errno));
    }
    if (replaying) {
        tellPlayback();
    }
    finishSavingBest();
    saveVolume();
    closeScreen();
    screen = nullptr;
    Mix_CloseAudio();
    SDL_Quit();
}

} // namespace dromlin
