// The desktop's platform: a window titled "dromlin" that shows the 320 x 240 screen scaled by a
// whole factor, full screen on F11 or Alt+Enter, and at most one frame presented per 1/60 s, so
// that the game keeps the console's pace instead of running as fast as the machine can
// present. It keeps the two files in the player's folder, reads the command line, and takes
// the keys and the pads for the console's buttons. Its rooms are in desktop.h.
#include "app/desktop/desktop.h"
#include "gfx/gfx.h"
#include "sound/sound.h"

#include <SDL_mixer.h>
#include <cstdio>

namespace dromlin {

const bool KEYS_STAND_IN = true;
const bool CRASHES_HAND_OVER = false; // the desktop's crash is the system's to report

void preparePlatform() {
    chooseFolders();
    // A desktop's sound server (PulseAudio, PipeWire) underruns on the console's 11.6 ms, and
    // more so on the 5.8 ms that sdl12-compat makes of it: 80 ms of samples asked for give the
    // server some 46 ms on sdl12-compat (2048 samples at 44.1 kHz) and more on classic SDL.
    audiobufferms = 80;
    // With sdl12-compat (SDL 1.2 on SDL 2) every present goes through an SDL 2 renderer, which
    // picks OpenGL; without a GPU that is Mesa's software rasteriser, some 70 % of a core for a
    // picture of this size. Ours is already scaled, so SDL 2's plain software path, which is
    // what the classic SDL 1.2 does (and which ignores these two), is the cheap one. The
    // player's own environment still decides where it says anything.
    setDefault("SDL_RENDER_DRIVER", "software");
    setDefault("SDL_FRAMEBUFFER_ACCELERATION", "0");
    // The window in the middle of the display, also when it comes back from full screen
    // (classic SDL otherwise puts it back at the top left).
    setDefault("SDL_VIDEO_CENTERED", "1");
    quietenSound();
}

const char *mediaFolder() {
    return media.c_str();
}

const char *exitHint() {
    return "press escape to exit";
}

SDL_Surface *openScreen() {
    openPads();
    return openWindow();
}

void translateInput() {
    noticeFocus();
    if (video != nullptr) {
        followWindowManager();
    }
    translatePads(); // before the keys, whose stand-in events are joystick events too
    translateKeys(toggleFullscreen);
}

void presentFrame() {
    static bool told = false;
    if (!told) {
        told = true;
        if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) {
            std::fprintf(stderr, "dromlin: no sound device can be opened: playing without sound\n");
        }
    }
    waitForDeadline();
    if (video == nullptr) {
        SDL_Flip(screen); // a screen of the tests' own, with no window to scale into
        return;
    }
    if (showPicture()) {
        // A new mode and its first whole update take SDL a while (over 100 ms at 4K), which
        // is no time of play: as after a pause, the next frame measures one frame.
        restartFrameClock();
        restartPace();
    }
    if (away) {
        waitWhileAway();
    }
}

void startUpFailed() {}

void closeScreen() {
    closeWindow();
}

} // namespace dromlin
