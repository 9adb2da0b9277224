// The browser's platform: frames on the browser's animation frames (its display's pace),
// the screen painted into the page's canvas, the page's keys and touches as the console's
// buttons, and the two files in /data, which the page keeps in the browser's storage.
#include "app/platform.h"
#include "game/game.h"
#include "gfx/gfx.h"
#include "persist/persist.h"
#include "sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstring>
#include <emscripten.h>
#include <string>

namespace dromlin {

const bool KEYS_STAND_IN = true;

namespace {

// The screen as the canvas takes it: the bytes R, G, B, A of each pixel, which WebAssembly (always
// little-endian) stores as one word A << 24 | B << 16 | G << 8 | R.
Uint32 rgba[SCREEN_WIDTH * SCREEN_HEIGHT];
// RGB565 to that RGBA for every value a pixel can take (one look-up a pixel costs a third of
// working each one out), filled at start: as data it would add its 256 kB to the download.
Uint32 rgbaOf[65536];
bool away;
long longframes; // frames whose speed factor was cut to the most a frame counts

// The page puts a file the game has just written into the browser's storage.
void keep(const char *name) {
    EM_ASM({ Module.keep(UTF8ToString($0)); }, name);
}

void frame() {
    const float best = highscore, was = score, level = volume;
    if (framesRemain()) { // a playback of no frames is over before the first
        stepFrame(measureFrame(SDL_GetTicks()));
        longframes += speedFactorOf(framems) > MAX_SPEED_FACTOR ? 1 : 0;
    }
    if (highscore != best) {
        keep(SCORE_FILE);
    }
    if (score < was) {
        EM_ASM({ Module.roundOver($0, $1); }, was, highscore);
    }
    if (volume != level) {
        EM_ASM({ Module.volumeChanged($0); }, volume); // the page shows it and saves it soon
    }
    if (!framesRemain()) {
        emscripten_cancel_main_loop();
        closeDown();
        keep(VOLUME_FILE);
        EM_ASM(Module.ended(););
    }
}

} // namespace

// The page's own arguments: "--record FILE" for every game, so that its demo can be saved
// after it; "--play FILE" for a demo the player chose.
int readOptions(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--record") == 0) {
        return recordGame(argv[2]) ? -1 : 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "--play") == 0) {
        return playGame(argv[2]) ? -1 : 2;
    }
    return -1;
}

void preparePlatform() {
    keepFilesIn("/data"); // the page has filled it from the browser's storage
}

const char *mediaFolder() {
    return "/Media"; // preloaded there by the page
}

const char *exitHint() {
    // A phone has no Escape: the page's own button ends the game there.
    return EM_ASM_INT({ return Module.touchWording ? 1 : 0; }) != 0 ? "tap end game to exit"
                                                                    : "press escape to exit";
}

SDL_Surface *openScreen() {
    // Widened as SDL widens: the top bits repeated below.
    for (Uint32 p = 0; p < 65536; ++p) {
        const Uint32 r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        rgbaOf[p] =
            0xff000000u | (b << 3 | b >> 2) << 16 | (g << 2 | g >> 4) << 8 | (r << 3 | r >> 2);
    }
    return SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, SDL_FULLSCREEN);
}

void translateInput() {
    translateKeys(nullptr); // the browser's own F11 serves
}

void presentFrame() {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const auto *row = reinterpret_cast<const Uint16 *>(
            static_cast<const Uint8 *>(screen->pixels) + y * screen->pitch);
        Uint32 *out = rgba + y * SCREEN_WIDTH;
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            out[x] = rgbaOf[row[x]];
        }
    }
    EM_ASM({ Module.present($0); }, rgba);
}

void startUpFailed() {}

void closeScreen() {
    SDL_FreeSurface(screen);
}

} // namespace dromlin

using namespace dromlin;

// ---- Called by the page ----
extern "C" {

// A key of the page: 0 Left, 1 Right, 2 Escape, 3 louder, 4 quieter; the keyboard layer
// turns it into the console's button.
EMSCRIPTEN_KEEPALIVE void webKey(int which, int down) {
    static const SDL_Keycode KEYS[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_ESCAPE, SDLK_PAGEUP,
                                       SDLK_PAGEDOWN};
    if (which < 0 || which > 4) {
        return;
    }
    SDL_Event event{};
    event.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = KEYS[which];
    SDL_PushEvent(&event);
}

// A button of the console, from a touch: left, right, volume up or down.
EMSCRIPTEN_KEEPALIVE void webButton(int button, int down) {
    if (button == BTN_LEFT || button == BTN_RIGHT || button == BTN_VOLUP || button == BTN_VOLDOWN) {
        pushButtonEvent(button, down != 0);
    }
}

// The page is hidden or out of focus (1), or back (0). Away, the game stands still with
// "paused" over its picture, as the desktop's does, and the music is silent; back, it goes on
// from the same state, the first frame back one frame long, not the time away.
EMSCRIPTEN_KEEPALIVE void webAway(int hidden) {
    if (!framesRemain() || (hidden != 0) == away) {
        return;
    }
    away = hidden != 0;
    if (away) {
        emscripten_pause_main_loop();
        Mix_PauseMusic();
        drawPaused();
        presentFrame();
    } else {
        restartFrameClock();
        Mix_ResumeMusic();
        emscripten_resume_main_loop();
    }
}

// Whether the browser's storage already holds a best at least this game's (another tab's,
// maybe), given as the file's text: 1 to keep what is stored, 0 to store this game's. The game
// keeps its own best either way.
EMSCRIPTEN_KEEPALIVE int webStoredBest(const char *text) {
    float stored = 0.0f;
    return parseNumber(text, std::strlen(text), stored) && !storedBestIsLower(stored) ? 1 : 0;
}

// The volume into its file now, for the page to store as soon as it changes: a phone has no
// Escape, and its browser may end the page at any moment.
EMSCRIPTEN_KEEPALIVE void webSaveVolume() {
    if (framesRemain()) {
        saveVolume();
    }
}

// Test hooks: what the score lines show.
EMSCRIPTEN_KEEPALIVE float webScore() {
    return score;
}
EMSCRIPTEN_KEEPALIVE float webHighscore() {
    return highscore;
}
EMSCRIPTEN_KEEPALIVE float webVolume() {
    return volume;
}
// The game's own clock: the ticks at the start of its last frame; and how many frames were
// longer than the game counts whole (a busy machine's), which the score's pace leaves out.
EMSCRIPTEN_KEEPALIVE double webClock() {
    return lastticks;
}
EMSCRIPTEN_KEEPALIVE double webLongFrames() {
    return longframes;
}

} // extern "C"

int main(int argc, char **argv) {
    if (const int status = readOptions(argc, argv); status >= 0) {
        EM_ASM(Module.ended(););
        return status;
    }
    if (!startUp()) {
        return 1;
    }
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
