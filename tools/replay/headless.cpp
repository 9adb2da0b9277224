#include "tools/replay/headless.h"
#include "game/game.h"
#include "gfx/gfx.h"

#include <cstdio>
#include <cstdlib>

namespace dromlin {

namespace {
// Only where the caller chose none.
void defaultDriver(const char *name) {
    if (std::getenv(name) == nullptr) {
#ifdef _WIN32
        _putenv_s(name, "dummy");
#else
        setenv(name, "dummy", 0);
#endif
    }
}
} // namespace

bool openHeadlessScreen(Uint32 subsystems) {
    defaultDriver("SDL_VIDEODRIVER");
    defaultDriver("SDL_AUDIODRIVER");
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
