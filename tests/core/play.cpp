// A seeded game with steering, on the core alone: prints the state after the last frame, as
// the replay tool does.
#include "app/frame.h"
#include "game/game.h"
#include "persist/persist.h"

#include <cstdio>
#include <cstdlib>

int main() {
    using namespace dromlin;
    loadHighscore();
    seedRandom(7);
    for (int f = 0; f < 3000; ++f) {
        const int pattern = (f / 50) % 4;
        joybuttons[BTN_LEFT] = pattern & 1 ? HELD : RELEASED;
        joybuttons[BTN_RIGHT] = pattern & 2 ? HELD : RELEASED;
        advanceFrame(1.3f);
    }
    std::printf("F 3000 %s\n", describeGame().c_str());
    return 0;
}
