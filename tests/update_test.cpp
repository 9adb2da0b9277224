// One frame of the game: speed, bars, rows, the ball, game over and SELECT.
#include "support.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace dromlin;

namespace {

class Update : public ::testing::Test {
  protected:
    void SetUp() override {
        clearGame();
        resetRound();
    }
    void TearDown() override { clearGame(); }
    // A score past the speed cap and a factor of 2 give step = 7.5 exactly (bars rise 3.75).
    void exactStep() { score = 10000; }
};

constexpr float EXACT_FACTOR = 2.0f;

TEST_F(Update, FirstFrameAfterAResetMatchesTheWorkedExample) {
    updateGame(1.0f);
    EXPECT_EQ(score, 1.0f);
    // Single precision throughout, but the speed multiplier in double.
    EXPECT_EQ(rowdistance, 1.75065005f);
    EXPECT_EQ(bally, 120.229858f);
    EXPECT_EQ(ballvy, 0.119805962f);
    EXPECT_EQ(ballx, 160.0f);
    EXPECT_EQ(ballvx, 0.0f);
    EXPECT_EQ(barcount, 0);
}

TEST_F(Update, SpeedFactorIsClampedForTheScore) {
    const float inf = INFINITY;
    struct Case {
        float factor, gain;
    };
    const Case cases[] = {{0, 0.2f},    {0.1f, 0.2f}, {-4, 0.2f}, {-inf, 0.2f}, {1, 1},
                          {2.5f, 2.5f}, {3, 3},       {5, 3},     {inf, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.factor);
        score = 0;
        updateGame(c.factor);
        EXPECT_EQ(score, c.gain);
    }
}

TEST_F(Update, SpeedMultiplierGrowsWithTheScoreUpToItsCap) {
    struct Case {
        float scoreBefore, rowAfter;
    };
    // rowdistance gains exactly one step: s * m, with m = score * 0.00065 + 1.75 (double),
    // rounded to single once.
    const Case cases[] = {
        {99, 1.81500006f},
        {2999, 3.70000005f},
        {3999, 3.75f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scoreBefore);
        score = c.scoreBefore;
        rowdistance = 0;
        updateGame(1.0f);
        EXPECT_EQ(rowdistance, c.rowAfter);
    }
}

TEST_F(Update, BarsRiseAndAreCulledBeyondTheLine) {
    exactStep();
    addBar(0, -6.25f, 10, 10); // lands exactly on -10: stays
    addBar(1, -7, 10, 10);     // two neighbours crossing in one frame
    addBar(2, -8, 10, 10);
    addBar(3, -6.251f, 10, 10); // just past the line
    addBar(4, 240, 10, 10);
    updateGame(EXACT_FACTOR);
    ASSERT_EQ(barcount, 2);
    EXPECT_EQ(bars[0]->x, 0);
    EXPECT_EQ(bars[0]->y, -10.0f);
    EXPECT_EQ(bars[1]->x, 4);
    EXPECT_EQ(bars[1]->y, 236.25f); // the bar moved into a freed slot still rose once
}

TEST_F(Update, RowSpawnsOnlyWhenTheAccumulatorPassesNinety) {
    exactStep();
    rowdistance = 82.5f; // + 7.5 = exactly 90: no row
    updateGame(EXACT_FACTOR);
    EXPECT_EQ(barcount, 0);
    EXPECT_EQ(rowdistance, 90.0f);
    updateGame(EXACT_FACTOR); // 97.5: a row, carrying the excess
    EXPECT_GE(barcount, 2);
    EXPECT_LE(barcount, 3);
    EXPECT_EQ(rowdistance, 7.5f);
    for (int i = 0; i < barcount; ++i) {
        EXPECT_EQ(bars[i]->y, 240.0f); // not moved in the frame that makes it
    }
}

struct Row {
    int a, b;
    std::vector<std::pair<float, float>> bars; // x, w
};

TEST_F(Update, RowsLeaveThirtyPixelGapsAtTheDrawnPlaces) {
    const Row rows[] = {
        {0, 0, {{0, 10}, {40, 10}, {80, 240}}}, {120, 119, {{0, 130}, {160, 129}, {319, 1}}},
        {120, 120, {{0, 130}, {160, 160}}},     {279, 0, {{0, 289}, {319, 1}}},
        {279, 279, {{0, 289}, {319, 1}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.a << " " << row.b);
        clearGame();
        addRow(row.a, row.b);
        ASSERT_EQ(barcount, static_cast<int>(row.bars.size()));
        for (int i = 0; i < barcount; ++i) {
            EXPECT_EQ(bars[i]->x, row.bars[i].first);
            EXPECT_EQ(bars[i]->w, row.bars[i].second);
            EXPECT_EQ(bars[i]->y, 240);
            EXPECT_EQ(bars[i]->h, 10);
        }
    }
}

TEST_F(Update, EachRowDrawsTwoRandomNumbers) {
    for (unsigned seed : {1u, 7u, 2024u}) {
        seedRandom(seed);
        const int a = drawRandom() % 280;
        const int b = drawRandom() % 280;
        const int third = drawRandom();
        clearGame();
        addRow(a, b);
        std::vector<float> expected;
        for (int i = 0; i < barcount; ++i) {
            expected.push_back(bars[i]->x);
        }
        clearGame();
        seedRandom(seed);
        spawnRow();
        std::vector<float> got;
        for (int i = 0; i < barcount; ++i) {
            got.push_back(bars[i]->x);
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(drawRandom(), third);
    }
}

TEST_F(Update, FullStoreSkipsBarsOfARow) {
    for (int i = 0; i < MAX_BARS - 1; ++i) {
        addBar(0, 240, 10, 10);
    }
    addRow(0, 0);
    EXPECT_EQ(barcount, MAX_BARS);
    EXPECT_EQ(bars[MAX_BARS - 1]->w, 10); // only the row's first bar found room
}

TEST_F(Update, WallsAndFloorClampTheBallAndItsVelocity) {
    exactStep();
    struct Case {
        const char *what;
        float x, y, vx, vy;
        const char *buttons;
        float toX, toY, toVX, toVY;
    };
    // The velocity is what the clamped motion allows, less 5 % per unit of step: (to - from)
    // / 7.5 x (1 - 0.05 x 7.5).
    const Case cases[] = {
        {"left wall", 12, 100, -5, -0.5625f, "", 10, 100, -0.166666672f, 0},
        {"right wall", 305, 100, 5, -0.5625f, "", 310, 100, 0.416666687f, 0},
        {"floor", 100, 229, 0, 3, "", 100, 230, 0, 0.0833333358f},
        {"resting at the left wall", 10, 100, 0, -0.5625f, "", 10, 100, 0, 0},
        {"steering into the left wall", 10, 100, 0, -0.5625f, "L", 10, 100, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ballx = c.x;
        bally = c.y;
        ballvx = c.vx;
        ballvy = c.vy;
        joybuttons[BTN_LEFT] =
            std::string(c.buttons).find('L') != std::string::npos ? HELD : RELEASED;
        updateGame(EXACT_FACTOR);
        EXPECT_EQ(ballx, c.toX);
        EXPECT_EQ(bally, c.toY);
        EXPECT_EQ(ballvx, c.toVX);
        EXPECT_EQ(ballvy, c.toVY);
    }
}

TEST_F(Update, SteeringAcceleratesTheBall) {
    struct Case {
        int left, right;
        float sign;
    };
    for (const Case &c :
         {Case{HELD, RELEASED, -1}, Case{RELEASED, PRESSED, 1}, Case{HELD, HELD, 0}}) {
        resetRound();
        joybuttons[BTN_LEFT] = c.left;
        joybuttons[BTN_RIGHT] = c.right;
        updateGame(1.0f);
        EXPECT_EQ(ballx > 160.0f, c.sign > 0);
        EXPECT_EQ(ballx < 160.0f, c.sign < 0);
    }
}

TEST_F(Update, RoundEndsWhenTheBallLeavesTheTop) {
    exactStep();
    highscore = 50;
    // Upward speed that gravity cancels exactly: the ball stays where it is.
    ballvy = -0.5625f;
    bally = -10;
    updateGame(EXACT_FACTOR);
    EXPECT_EQ(bally, -10); // exactly on the line: the round goes on
    EXPECT_EQ(score, 10002);

    bally = -10.001f;
    ballvy = -0.5625f;
    addBar(0, 240, 10, 10);
    updateGame(EXACT_FACTOR);
    EXPECT_EQ(highscore, 10004); // includes this frame's increment
    EXPECT_TRUE(newhighscore);   // for the frame loop to save before it goes on
    EXPECT_EQ(score, 0);
    EXPECT_EQ(barcount, 0);
    EXPECT_EQ(ballx, 160);
    EXPECT_EQ(bally, 120);
    EXPECT_EQ(ballvy, 0);
    EXPECT_FALSE(shutdown);
}

TEST_F(Update, SelectQuitsEvenInTheFrameOfAGameOver) {
    bally = -30;
    joybuttons[BTN_SELECT] = PRESSED;
    updateGame(1.0f);
    EXPECT_EQ(bally, 120);
    EXPECT_TRUE(shutdown);
}

TEST_F(Update, LongRunStaysInBoundsAndKeepsTheBestScore) {
    seedRandom(12345);
    const float factors[] = {1, 0.5f, 2, 0, 5, 1.2f, 3, 0.25f};
    testing_support::RunWatch watch;
    for (int f = 0; f < 200000; ++f) {
        const int pattern = (f / 37) % 5;
        joybuttons[BTN_LEFT] = pattern == 1 || pattern == 3 ? HELD : RELEASED;
        joybuttons[BTN_RIGHT] = pattern == 2 || pattern == 3 ? HELD : RELEASED;
        const float factor = factors[(f / 101) % 8];
        const float before = score;
        updateGame(factor);
        ASSERT_TRUE(watch.afterFrame(before, factor)) << "frame " << f;
    }
    EXPECT_GT(watch.rounds, 10);
    EXPECT_EQ(highscore, watch.best);
}

// Builds on other C libraries draw from glibc's algorithm: it must be glibc's to the bit,
// for seeds at every edge (0 acts as 1; those above 2^31 are negative as glibc reads them).
TEST(Random, GlibcAlgorithmMatchesTheCLibrary) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc has the numbers to compare with";
#endif
    for (unsigned seed : {0u, 1u, 7u, 12345u, 2147483647u, 2147483648u, 4294967295u}) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        glibcSrand(seed);
        for (int i = 0; i < 10000; ++i) {
            ASSERT_EQ(glibcRand(), std::rand()) << "draw " << i;
        }
    }
}

} // namespace
