#include "app/app.h"
#include "game/game.h"
#include "gfx/gfx.h"
#include "persist/persist.h"
#include "sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace dromlin {

std::uint32_t lastticks;
std::int32_t framems;
float fps;
volatile std::sig_atomic_t quitsignal;
int exitstatus;

namespace {

SDL_Event event;

extern "C" void onQuitSignal(int) {
    quitsignal = 1; // async-signal-safe: nothing else happens in the handler
}

// Interrupt and terminate, and a closed terminal (hang-up) or quit key: all end the game as
// a quit event does, the volume saved.
const int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int QUIT_SIGNAL_COUNT = sizeof QUIT_SIGNALS / sizeof QUIT_SIGNALS[0];

// SDL's handlers push a quit event, which waits for the event queue's lock: a signal that
// lands while the main thread holds that lock deadlocks the game for good. Ours only set a
// flag. Like SDL, they take over a signal only where it was at its default, so a signal the
// player's shell ignores stays ignored. The signals are held back from before SDL installs
// its handlers until ours are in place, and reach ours then.
sigset_t held;
bool atDefault[QUIT_SIGNAL_COUNT];

void holdQuitSignals() {
    sigemptyset(&held);
    for (int i = 0; i < QUIT_SIGNAL_COUNT; ++i) {
        struct sigaction old;
        sigaction(QUIT_SIGNALS[i], nullptr, &old);
        atDefault[i] = old.sa_handler == SIG_DFL;
        sigaddset(&held, QUIT_SIGNALS[i]);
    }
    sigprocmask(SIG_BLOCK, &held, nullptr);
}

void takeQuitSignals() {
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < QUIT_SIGNAL_COUNT; ++i) {
        if (atDefault[i]) {
            sigaction(QUIT_SIGNALS[i], &action, nullptr);
        }
    }
    sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

// Through sigaction, which every C library of ours hands to the kernel (newlib's signal keeps
// a table of its own).
void setDisposition(int number, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

// Where the process ends without the exit sequence, as Xlib ends it when the display goes
// away, the volume set with the buttons is still kept.
bool volumesaved;
extern "C" void saveVolumeAtExit() {
    if (!volumesaved) {
        saveVolume();
    }
}

void drainEvents() {
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        if (event.type == SDL_QUIT) {
            shutdown = true;
        }
    }
    if (quitsignal != 0) {
        shutdown = true; // where SDL's quit event for the signal would have been seen
    }
}

// ---- Recorded games ----
std::string recordpath; // where the game is recorded; empty when it is not
long frames;            // frames run, recorded or played
bool stopped;           // the player stopped the playback

// The frame's button events, as the input tracker is about to apply them.
std::string peekButtonEvents() {
    SDL_Event waiting[64];
    const int n =
        SDL_PeepEvents(waiting, 64, SDL_PEEKEVENT, SDL_JOYBUTTONDOWNMASK | SDL_JOYBUTTONUPMASK);
    std::string events;
    for (int i = 0; i < n; ++i) {
        if (waiting[i].jbutton.button < JOYBUTTONS_TRACKED) {
            events += (events.empty() ? "" : " ") +
                      std::string(waiting[i].type == SDL_JOYBUTTONDOWN ? "d" : "u") +
                      std::to_string(waiting[i].jbutton.button);
        }
    }
    return events;
}

// During a playback the player's buttons are not the game's: they are taken out of the
// queue, and SELECT (Escape) stops the playback.
void takePlayersButtons() {
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYBUTTONDOWNMASK | SDL_JOYBUTTONUPMASK) >
           0) {
        if (event.type == SDL_JOYBUTTONDOWN && event.jbutton.button == BTN_SELECT) {
            stopped = true;
        }
    }
}

// The playback's verdict: a demo proves its score only where the game reached the recorded
// best score in the recorded count of frames.
void tellPlayback() {
    if (stopped) {
        std::fprintf(stderr, "dromlin: playback stopped at frame %ld of %ld\n", frames, demoframes);
    } else if (highscore == demofinalbest && frames == demoframes) {
        std::fprintf(stderr,
                     "dromlin: playback reached the recorded end: best %.9g after %ld frames\n",
                     static_cast<double>(highscore), frames);
    } else {
        std::fprintf(
            stderr,
            "dromlin: playback did not reach the recorded end: best %.9g after %ld frames, "
            "recorded %.9g after %ld\n",
            static_cast<double>(highscore), frames, static_cast<double>(demofinalbest), demoframes);
        exitstatus = 1;
    }
}

} // namespace

bool recordGame(const char *path) {
    // Tried at once, so that a player who cannot record hears of it before playing.
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "dromlin: cannot record into %s: %s\n", path, std::strerror(errno));
        return false;
    }
    close(fd);
    // Named from where the game was started: the game moves to the player's folder.
    char here[4096];
    recordpath = path[0] == '/' || getcwd(here, sizeof here) == nullptr
                     ? std::string(path)
                     : std::string(here) + "/" + path;
    return true;
}

bool playGame(const char *path) {
    const std::string problem = readDemo(path);
    if (!problem.empty()) {
        std::fprintf(stderr, "dromlin: %s\n", problem.c_str());
        return false;
    }
    replaying = true;
    return true;
}

bool startUp() {
    // A closed pipe on stderr (a library's message after the terminal went) must not kill the
    // game before it saves; the launcher gets SIGPIPE back at its default.
    setDisposition(SIGPIPE, SIG_IGN);
    preparePlatform();
    mediafolder = mediaFolder();
    exithint = exitHint();
    holdQuitSignals();
    const bool all = SDL_Init(SDL_INIT_EVERYTHING) == 0;
    takeQuitSignals();
    if (!all) {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            std::fprintf(stderr, "dromlin: cannot initialise SDL: %s\n", SDL_GetError());
            return false;
        }
        // Sound failed, which stops SDL_Init before the joystick: the game runs without
        // sound, so bring up what is left one by one.
        SDL_InitSubSystem(SDL_INIT_TIMER);
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        SDL_InitSubSystem(SDL_INIT_CDROM);
    }
    screen = openScreen();
    if (screen == nullptr) {
        std::fprintf(stderr, "dromlin: cannot set the 320x240 video mode: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    SDL_JoystickOpen(0);
    SDL_ShowCursor(SDL_DISABLE);
    openAudioAndLoadVolume();
    std::atexit(saveVolumeAtExit); // only now: before it, the stored volume is not yet read
    const auto seed = static_cast<unsigned>(std::time(nullptr));
    seedRandom(seed);
    loadMedia();
    if (replaying) {
        startDemoGame();
    } else {
        loadHighscore();
    }
    if (!recordpath.empty() && !startRecording(recordpath.c_str(), DROMLIN_VERSION, seed)) {
        std::fprintf(stderr, "dromlin: cannot record into %s: %s\n", recordpath.c_str(),
                     std::strerror(errno));
        recordpath.clear();
    }
    return true;
}

void loadMedia() {
    loadFont();
    startMusic();
}

float timeFrame(std::uint32_t ticks) {
    // Modular difference: a wrapped tick counter still gives the true length.
    framems = static_cast<std::int32_t>(ticks - lastticks);
    fps = frameRateOf(framems); // +infinity for a 0 ms frame
    lastticks = ticks;
    return speedFactorOf(framems);
}

void runFrame() {
    // A playback measures each frame as it was recorded; the pace is the platform's.
    const float speedfactor = timeFrame(
        replaying ? lastticks + static_cast<std::uint32_t>(demoms[static_cast<std::size_t>(frames)])
                  : SDL_GetTicks());
    SDL_PumpEvents();
    translateInput();
    std::string events;
    if (replaying) {
        takePlayersButtons();
    } else if (!recordpath.empty()) {
        events = peekButtonEvents();
    }
    updateInput();
    const bool asked = replaying && applyDemoEvents(demoevents[static_cast<std::size_t>(frames)]);
    playFrame(speedfactor);
    presentFrame();
    const bool before = shutdown;
    drainEvents();
    if (replaying && shutdown && !before) {
        stopped = true; // the window closed, or a signal
    }
    if (!recordpath.empty()) {
        recordFrame(framems, shutdown && !before ? (events.empty() ? "q" : events + " q") : events);
    }
    ++frames;
    if (replaying && (asked || stopped || frames == demoframes)) {
        shutdown = true;
    }
}

void closeDown() {
    if (!recordpath.empty() && !finishRecording(frames)) {
        std::fprintf(stderr, "dromlin: the recording in %s may be incomplete: %s\n",
                     recordpath.c_str(), std::strerror(errno));
    }
    if (replaying) {
        tellPlayback();
    }
    saveVolume();
    volumesaved = true;
    closeScreen();
    screen = nullptr;
    Mix_CloseAudio();
    SDL_Quit();
}

void handOver() {
    // A failed chdir is harmless: the launcher is started by its absolute path.
    [[maybe_unused]] const int moved = chdir("/usr/gp2x");
    setDisposition(SIGPIPE, SIG_DFL);
    execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", static_cast<char *>(nullptr));
}

} // namespace dromlin
