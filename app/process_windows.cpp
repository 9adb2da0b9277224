// What the game does to its process on Windows: Ctrl+C, Ctrl+Break and the closing of the
// console it was started from end it as a quit event does; the volume is kept where the
// process ends without the exit sequence; there is no launcher to hand over to (under Wine the
// process waits a moment there instead). A program with a window of its own has no console,
// but one started from a console takes that one's for its messages and its Ctrl+C.
#include "app/process.h"
#include "gfx/gfx.h"
#include "persist/persist.h"

#include <cstdio>
#include <cstdlib>
#include <io.h>
#include <windows.h>

namespace dromlin {

namespace {

constexpr DWORD WINE_THREAD_TEARDOWN_MS = 100;

BOOL WINAPI onConsoleEvent(DWORD event) {
    quitsignal = 1;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends when this returns: the game's own exit, which saves, ends it first.
        Sleep(4000);
    }
    return TRUE;
}

extern "C" void saveVolumeAtExit() {
    if (screen != nullptr) {
        saveVolume();
    }
}

} // namespace

void prepareProcess() {
    // Where standard error goes nowhere (no console, no redirection), the console the game
    // was started from, if any.
    if (_get_osfhandle(_fileno(stderr)) < 0 && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stderr);
        std::freopen("CONOUT$", "w", stdout);
    }
}

void takeQuitSignals() {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    std::atexit(saveVolumeAtExit);
}

// No launcher to hand over to. But under Wine a thread that has just ended (most likely
// SDL's sound thread, at SDL_Quit) is still being taken down on the Unix side for a moment,
// and a process that ends meanwhile now and then dies of SIGSEGV in Wine's own teardown, its
// files saved: a game under Wine waits that moment out.
void handOver() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr) {
        Sleep(WINE_THREAD_TEARDOWN_MS);
    }
}

} // namespace dromlin
