// A million frames of the real game code: random steering and volume buttons, random frame
// times from 0 to 200 ms, many rounds. Run under the sanitizers, it also proves the absence
// of stray reads, writes and leaks over a long session.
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

// A bar lives until its top passes -10: 250 pixels of rise, 500 units of step, and at most
// one more frame's step (3.0 x 3.75) before the frame that removes it. Rows come each time
// the accumulator passes 90, so no more than floor(511.25 / 90) + 1 = 6 rows, of at most
// three bars, are ever live at once.
constexpr int BAR_BOUND = 18;

TEST(Soak, AMillionFramesStayFiniteBoundedAndKeepTheBestScore) {
    testing_support::TempDir dir;
    testing_support::clearGame();
    volume = 30;
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> frameMs(0, 200);
    std::srand(99);
    loadHighscore();
    lastticks = 0;
    std::uint32_t ticks = 0;
    float best = 0;
    int rounds = 0;
    int mostBars = 0;
    for (int f = 0; f < 1000000; ++f) {
        if (f % 50 == 0) { // hold a pattern of buttons for a while, as a player does
            const unsigned buttons = random();
            joybuttons[BTN_LEFT] = (buttons & 3) == 1 ? HELD : RELEASED;
            joybuttons[BTN_RIGHT] = (buttons & 3) == 2 ? HELD : RELEASED;
            joybuttons[BTN_VOLUP] = (buttons & 12) == 4 ? HELD : RELEASED;
            joybuttons[BTN_VOLDOWN] = (buttons & 12) == 8 ? HELD : RELEASED;
        }
        ticks += static_cast<std::uint32_t>(frameMs(random));
        const float k = timeFrame(ticks);
        const float before = score;
        const float s = std::clamp(k, 0.2f, 3.0f);
        updateGame(k);
        applyVolumeControls(k);
        if (f % 8 == 0) {
            drawScene();
        }
        if (score < before + s) { // the round ended in this frame
            best = std::max(best, before + s);
            ++rounds;
        }
        mostBars = std::max(mostBars, static_cast<int>(barcount));
        ASSERT_TRUE(std::isfinite(ballx) && std::isfinite(bally) && std::isfinite(ballvx) &&
                    std::isfinite(ballvy) && std::isfinite(score) && std::isfinite(volume))
            << "frame " << f;
        ASSERT_GE(ballx, 10) << f;
        ASSERT_LE(ballx, 310) << f;
        ASSERT_GE(bally, -10) << f;
        ASSERT_LE(bally, 230) << f;
        ASSERT_LE(barcount, BAR_BOUND) << f;
    }
    EXPECT_GT(rounds, 100);
    EXPECT_EQ(highscore, best);
    EXPECT_EQ(testing_support::readFile("Dromlin.score"), formatNumber(best));
    std::printf("%d rounds, best %.0f, at most %d bars at once\n", rounds,
                static_cast<double>(best), mostBars);
    resetRound(); // frees every bar: LeakSanitizer sees anything else left behind
    testing_support::clearGame();
}

} // namespace
