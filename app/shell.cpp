#include "app/app.h"
#include "game/game.h"
#include "gfx/gfx.h"
#include "persist/persist.h"
#include "sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace dromlin {

std::uint32_t lastticks;
std::int32_t framems;
float fps;
volatile std::sig_atomic_t quitsignal;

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

} // namespace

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
    seedRandom(static_cast<unsigned>(std::time(nullptr)));
    loadMedia();
    loadHighscore();
    return true;
}

void loadMedia() {
    loadFont();
    startMusic();
}

float timeFrame(std::uint32_t ticks) {
    // Modular difference: a wrapped tick counter still gives the true length.
    framems = static_cast<std::int32_t>(ticks - lastticks);
    fps = 1000.0f / static_cast<float>(framems); // +infinity for a 0 ms frame
    lastticks = ticks;
    return 60.0f / fps;
}

void runFrame() {
    const float speedfactor = timeFrame(SDL_GetTicks());
    SDL_PumpEvents();
    translateInput();
    updateInput();
    playFrame(speedfactor);
    presentFrame();
    drainEvents();
}

void closeDown() {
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
