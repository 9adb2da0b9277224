// The console's platform layer: the screen is the 320 x 240 x 16 full-screen video surface
// itself, and a frame is shown the moment it is drawn. No options, no window, no wait.
#include "app/app.h"
#include "gfx/gfx.h"

#include <SDL.h>

namespace dromlin {

int readOptions(int, char **) {
    return -1; // the launcher passes nothing the game needs: arguments are ignored
}

void preparePlatform() {}

SDL_Surface *openScreen() {
    return SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, SDL_FULLSCREEN);
}

void presentFrame() {
    SDL_Flip(screen);
}

void toggleFullscreen() {}

void closeScreen() {
    screen = nullptr; // the video surface: SDL_Quit frees it
}

} // namespace dromlin
