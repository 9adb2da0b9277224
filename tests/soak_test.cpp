// A million frames of the real game code: random steering and volume buttons, random frame
// times from 0 to 200 ms, many rounds. Run under the sanitizers, it also proves the absence
// of stray reads, writes and leaks over a long session.
#include "app/platform.h"
#include "gfx/gfx.h"
#include "persist/persist.h"
#include "sound/sound.h"
#include "support.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace dromlin;

namespace {

TEST(Soak, AMillionFramesStayFiniteBoundedAndKeepTheBestScore) {
    testing_support::TempDir dir;
    clearGame();
    volume = 30;
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> frameMs(0, 200);
    seedRandom(99);
    loadHighscore();
    testing_support::RunWatch watch;
    framevolume = applyVolumeControls;
    for (int f = 0; f < 1000000; ++f) {
        if (f % 50 == 0) { // hold a pattern of buttons for a while, as a player does
            const unsigned buttons = random();
            joybuttons[BTN_LEFT] = (buttons & 3) == 1 ? HELD : RELEASED;
            joybuttons[BTN_RIGHT] = (buttons & 3) == 2 ? HELD : RELEASED;
            joybuttons[BTN_VOLUP] = (buttons & 12) == 4 ? HELD : RELEASED;
            joybuttons[BTN_VOLDOWN] = (buttons & 12) == 8 ? HELD : RELEASED;
        }
        const float before = score;
        framedraw = f % 8 == 0 ? drawScene : nullptr;
        runFrame(frameMs(random), nullptr, 0);
        ASSERT_TRUE(watch.afterFrame(before, speedFactorOf(framems))) << "frame " << f;
        ASSERT_TRUE(std::isfinite(volume)) << "frame " << f;
    }
    EXPECT_GT(watch.rounds, 100);
    EXPECT_EQ(highscore, watch.best);
    EXPECT_EQ(testing_support::readFile("Dromlin.score"), formatNumber(watch.best));
    std::printf("%d rounds, best %.0f, at most %d bars at once\n", watch.rounds,
                static_cast<double>(watch.best), watch.mostBars);
    framevolume = nullptr;
    framedraw = nullptr;
    resetRound(); // frees every bar: LeakSanitizer sees anything else left behind
    clearGame();
}

} // namespace
