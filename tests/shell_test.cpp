// Frame timing and one whole frame of the loop.
#include "app/platform.h"
#include "gfx/gfx.h"
#include "persist/persist.h"
#include "sdl_support.h"
#include "support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace dromlin;

namespace {

struct Timing {
    std::uint32_t previous;
    std::uint32_t now;
    std::int32_t framems;
    float fps;
    float speedfactor;
};

TEST(FrameTiming, FactorFollowsTheMeasuredFrame) {
    const float inf = std::numeric_limits<float>::infinity();
    const Timing cases[] = {
        {1000, 1000, 0, inf, 0.0f},     // 0 ms: +infinity, factor exactly 0
        {0, 500, 500, 2.0f, 30.0f},     // first frame counts from tick 0
        {1000, 1016, 16, 62.5f, 0.96f}, // 60 / 62.5 in single precision
        {1000, 1050, 50, 20.0f, 3.0f},
        {0xFFFFFFF0u, 0x10u, 32, 31.25f, 1.92f}, // the counter wraps after 49.7 days
        {0xFFFFFFFFu, 0u, 1, 1000.0f, 0.06f},
    };
    for (const Timing &c : cases) {
        SCOPED_TRACE(c.now);
        lastticks = c.previous;
        const float factor = timeFrame(measureFrame(c.now));
        EXPECT_EQ(framems, c.framems);
        EXPECT_EQ(fps, c.fps);
        EXPECT_EQ(factor, c.speedfactor);
        EXPECT_EQ(lastticks, c.now);
    }
}

TEST(FrameTiming, AfterARestartTheNextFrameIsOneFrameHoweverLate) {
    lastticks = 1000;
    restartFrameClock();
    EXPECT_EQ(measureFrame(5000), 16); // four seconds late: still one frame
    EXPECT_EQ(measureFrame(5017), 17); // and the next from that frame's start
    EXPECT_EQ(measureFrame(5050), 33);
}

class Frame : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        }
        clearGame();
        resetRound();
        lastticks = SDL_GetTicks();
        testing_support::fillScreen(0x1234);
    }
    void TearDown() override { clearGame(); }
    testing_support::TempDir dir;
};

TEST_F(Frame, SelectEndsTheLoopAfterTheFrameIsDrawn) {
    // SELECT as each platform has it: the console's button, or the Escape that stands in for
    // it where a joystick is a pad of other buttons.
    SDL_Event select{};
    if (!KEYS_STAND_IN) {
        select.jbutton.type = SDL_JOYBUTTONDOWN;
        select.jbutton.button = BTN_SELECT;
    } else {
        select.key.type = SDL_KEYDOWN;
        select.key.state = SDL_PRESSED;
        select.key.keysym.sym = SDLK_ESCAPE;
    }
    SDL_PushEvent(&select);
    stepFrame(16);
    EXPECT_TRUE(shutdown);
    // The frame was still drawn: the white field over the old picture, the ball at rest.
    EXPECT_EQ(testing_support::pixel(319, 239), 0xFFFF);
    EXPECT_EQ(testing_support::pixel(160, 120), SDL_MapRGB(screen->format, 175, 175, 175));
}

TEST_F(Frame, QuitEventsAmongOthersAreAllDrained) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&motion);
    SDL_PushEvent(&quit);
    SDL_PushEvent(&motion);
    SDL_PushEvent(&quit);
    stepFrame(16);
    EXPECT_TRUE(shutdown);
    SDL_Event e;
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS), 0);
}

TEST_F(Frame, WithoutSelectOrQuitTheLoopGoesOn) {
    SDL_Event other{};
    other.jbutton.type = SDL_JOYBUTTONDOWN;
    other.jbutton.button = BTN_LEFT;
    SDL_PushEvent(&other);
    stepFrame(16);
    stepFrame(16);
    EXPECT_FALSE(shutdown);
    EXPECT_GT(score, 0.0f);
}

} // namespace

// A best that another game saves during a recorded game stays in the file: the game keeps its
// own, its end line says the best its own rounds reach, and the replay reaches it.
TEST(Recording, ABestSavedByAnotherGameEntersNeitherTheGameNorItsEndLine) {
    testing_support::TempDir dir;
    const std::string demo = dir.file("game.demo");
    framevolume = nullptr; // the rules alone, unpaced
    framedraw = nullptr;
    framepresent = nullptr;
    clearGame();
    frames = 0;
    seedRandom(7);
    keepFilesIn(dir.path());
    testing_support::writeFile(scorePath(), "100\n\n");
    loadHighscore();
    ASSERT_TRUE(startRecording(demo.c_str(), "test", 7));
    float roundbest = 0.0f;
    const auto playRound = [&roundbest] {
        for (int i = 0; i < 100000; ++i) {
            const float was = score;
            runFrame(17, nullptr, 0);
            if (score < was) {
                roundbest = std::max(roundbest, was);
                return;
            }
        }
        FAIL() << "no round ended";
    };
    playRound();
    testing_support::writeFile(scorePath(), "1e+06\n\n"); // another game's best, saved meanwhile
    playRound();
    ASSERT_TRUE(finishRecording(frames));
    keepFilesIn("");
    EXPECT_GT(highscore, roundbest); // the rounds' own best: the last frame of one adds a step
    EXPECT_LT(highscore, 1e6f);
    EXPECT_EQ(testing_support::readFile(dir.file("Dromlin.score")), "1e+06\n\n"); // not lowered
    const std::string text = testing_support::readFile(demo);
    const std::string end = text.substr(text.rfind("end "));
    EXPECT_EQ(std::strtof(end.c_str() + 4, nullptr), highscore);

    ASSERT_TRUE(playGame(demo.c_str()));
    beginPlayback();
    while (framesRemain()) {
        runFrame(0, nullptr, 0);
    }
    EXPECT_TRUE(playbackReached());
    replaying = false;
    clearGame();
}
