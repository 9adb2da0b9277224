// The tests that need SDL: the real library with its headless drivers, a 320 x 240 screen and
// the real font. The game itself never picks a driver.
#include "gfx/gfx.h"
#include "sdl_support.h"
#include "tools/replay/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace testing_support {

Uint16 pixel(int x, int y) {
    const auto *row =
        static_cast<const Uint8 *>(dromlin::screen->pixels) + y * dromlin::screen->pitch;
    return reinterpret_cast<const Uint16 *>(row)[x];
}

void fillScreen(Uint16 value) {
    SDL_FillRect(dromlin::screen, nullptr, value);
}

} // namespace testing_support

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(DROMLIN_SOURCE_DIR) != 0 || !dromlin::openHeadlessScreen(SDL_INIT_AUDIO)) {
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    SDL_Quit();
    return result;
}
