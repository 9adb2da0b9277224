// What a platform that runs as a program of its own does to its process: the quit signals, a
// closed pipe, the volume kept where the process ends without the exit sequence, and the
// hand-over to the console's menu launcher. Nothing below the platforms touches the process.
#include "app/process.h"
#include "gfx/gfx.h"
#include "persist/persist.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace dromlin {

namespace {

const char LAUNCHER_FOLDER[] = "/usr/gp2x";
const char LAUNCHER[] = "/usr/gp2x/gp2xmenu";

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
// its handlers until ours are in place, and reach ours then; the threads that start-up
// makes (the mixer's) inherit the mask and never take one.
sigset_t held;
bool atDefault[QUIT_SIGNAL_COUNT];

// Through sigaction, which every C library of ours hands to the kernel (newlib's signal keeps
// a table of its own).
void setDisposition(int number, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

// The launcher must start as a program started afresh would: every signal at its default and
// none held back. The exec itself resets the signals that the game catches (a quit signal
// landing on the way still only sets the flag); those ignored (SIGPIPE by the game, others by
// SDL or by the player's shell) stay ignored through it unless set back here. Only calls that
// are safe in a signal handler.
void restoreSignals() {
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction now;
        if (sigaction(number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) {
            setDisposition(number, SIG_DFL);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Where the process ends without the exit sequence, as Xlib ends it when the display goes
// away, the volume set with the buttons is still kept. After closeDown the screen is gone and
// the volume already saved.
extern "C" void saveVolumeAtExit() {
    if (screen != nullptr) {
        saveVolume();
    }
}

// A crash on the console must still give the player the menu, not a frozen last frame until
// a power cycle. Only calls that are safe in a handler: the launcher inherits no mask and no
// disposition of the game's; where it cannot be started, the signal ends the game
// as it would have (SDL's clean-up is not safe here, and the launcher sets the screen up
// anew). The volume set in this game is lost.
const int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

extern "C" void onFatalSignal(int number) {
    restoreSignals();
    [[maybe_unused]] const int moved = chdir(LAUNCHER_FOLDER);
    char *const arguments[] = {const_cast<char *>(LAUNCHER), nullptr};
    execve(LAUNCHER, arguments, environ);
    setDisposition(number, SIG_DFL);
    raise(number); // a fault comes back at once on return; abort's signal ends the game here
}

} // namespace

void prepareProcess() {
    if (CRASHES_HAND_OVER) {
        // Before SDL_Init, whose parachute then leaves these signals to us.
        for (const int number : FATAL_SIGNALS) {
            setDisposition(number, onFatalSignal);
        }
    }
    // A closed pipe on stderr (a library's message after the terminal went) must not kill the
    // game before it saves; the launcher gets SIGPIPE back at its default.
    setDisposition(SIGPIPE, SIG_IGN);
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
    for (int i = 0; i < QUIT_SIGNAL_COUNT; ++i) {
        if (atDefault[i]) {
            setDisposition(QUIT_SIGNALS[i], onQuitSignal);
        }
    }
    sigprocmask(SIG_UNBLOCK, &held, nullptr);
    std::atexit(saveVolumeAtExit); // only now: before start-up the stored volume is not read
}

void handOver() {
    // A failed chdir is harmless: the launcher is started by its absolute path.
    [[maybe_unused]] const int moved = chdir(LAUNCHER_FOLDER);
    restoreSignals();
    execl(LAUNCHER, LAUNCHER, static_cast<char *>(nullptr));
}

} // namespace dromlin
