// The desktop's pace, the console's 60 frames a second on a steady clock, and the player
// away: while the window has no focus or is minimised the game waits, silent, and goes on from
// the same state when the player is back (a desktop's own addition).
#include "app/desktop/desktop.h"
#include "gfx/gfx.h"

#include <SDL_mixer.h>

namespace dromlin {

namespace {

constexpr long long FRAME_NS = 1000000000LL / 60;
long long anchor = -1; // the clock's start, re-set whenever the game falls behind
long long ticksince;   // frames since the anchor: deadline = anchor + ticksince / 60 s

} // namespace

// Deadlines are counted from the anchor, not added up, so they never drift; a game that has
// fallen a whole frame behind starts a new count at once rather than rushing frames out to
// catch up.
void waitForDeadline() {
    const long long now = steadyNs();
    ++ticksince;
    long long deadline = anchor + ticksince * 1000000000LL / 60;
    if (anchor < 0 || now > deadline + FRAME_NS) {
        anchor = now;
        ticksince = 0;
        return;
    }
    sleepUntil(deadline);
}

void restartPace() {
    anchor = -1;
}

bool away;

void noticeFocus() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ACTIVEEVENTMASK) > 0) {
        if ((event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) != 0) {
            away = event.active.gain == 0 ||
                   (SDL_GetAppState() & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) !=
                       (SDL_APPINPUTFOCUS | SDL_APPACTIVE);
        }
    }
}

// The frame just shown stays, with the word, until the player is back or the game is asked
// to end (the window closed, a signal); then the clocks start again from now, so that the
// first frame back measures one frame, not the time away.
void waitWhileAway() {
    drawPaused();
    showPicture();
    Mix_PauseMusic();
    SDL_Event quit;
    while (away && quitsignal == 0 && SDL_PeepEvents(&quit, 1, SDL_PEEKEVENT, SDL_QUITMASK) <= 0) {
        SDL_Delay(20);
        SDL_PumpEvents();
        noticeFocus();
    }
    Mix_ResumeMusic();
    restartFrameClock();
    restartPace();
}

} // namespace dromlin
