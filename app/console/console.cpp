// The console's platform layer: the screen is the 320 x 240 x 16 full-screen video surface
// itself, and a frame is shown the moment it is drawn. No options, no window, no wait; the
// media and the files in the folder the game was started from.
#include "app/process.h"
#include "gfx/gfx.h"

#include <SDL.h>

namespace dromlin {

const bool KEYS_STAND_IN = false;
const bool CRASHES_HAND_OVER = true;

int readOptions(int, char **) {
    return -1; // the launcher passes nothing the game needs: arguments are ignored
}

void preparePlatform() {}

const char *mediaFolder() {
    return "Media";
}

const char *exitHint() {
    return "press select to exit";
}

SDL_Surface *openScreen() {
    return SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, SDL_FULLSCREEN);
}

void translateInput() {} // the buttons are the console's own

void presentFrame() {
    SDL_Flip(screen);
}

void closeScreen() {} // the video surface: SDL_Quit frees it

void startUpFailed() {
    handOver();
}

} // namespace dromlin
