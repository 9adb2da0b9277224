/*
 * Sets up SDL for running the game's code without a display, in fixed order: drivers, SDL, video
 * mode, then the font.
 */
#include "tools/replay/headless.h"
#include "game/game.h"
#include "gfx/gfx.h"

#include <cstdio>
#include <cstdlib>

namespace dromlin {

bool openHeadlessScreen(Uint32 subsystems) {
    // The final 0 keeps a driver already named in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(subsystems | SDL_INIT_VIDEO) < 0 ||
        (screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, SDL_SWSURFACE)) == nullptr) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return false;
    }
    exithint = "press select to exit"; // the console's picture, as the traces hold it
    loadFont();
    return true;
}

} // namespace dromlin
