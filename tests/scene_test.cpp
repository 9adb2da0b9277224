// Drawing one frame: the discs of the ball, the bars and the text lines.
#include "gfx/gfx.h"
#include "sdl_support.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <utility>

using namespace dromlin;
using testing_support::pixel;

namespace {

const Uint16 WHITE = 0xFFFF;
const Uint16 MARK = 0x0841;

using Pixels = std::set<std::pair<int, int>>;

// Every pixel of the screen that differs from white.
Pixels marked() {
    Pixels out;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (pixel(x, y) != WHITE) {
                out.insert({x, y});
            }
        }
    }
    return out;
}

// Half-widths of a disc's rows from the centre row outwards: row cy +- i covers
// cx - left[i] .. cx + left[i] - 1.
const int RADIUS10[] = {10, 10, 10, 10, 9, 9, 8, 7, 6, 5, 3};
const int RADIUS7[] = {7, 7, 7, 6, 6, 5, 4, 2};

Pixels disc(long long cx, long long cy, const int *half, int rows) {
    Pixels out;
    for (int i = 0; i < rows; ++i) {
        for (long long y : {cy - i, cy + i}) {
            for (long long x = cx - half[i]; x < cx + half[i]; ++x) {
                if (x >= 0 && x < 320 && y >= 0 && y < 240) {
                    out.insert({static_cast<int>(x), static_cast<int>(y)});
                }
            }
        }
    }
    return out;
}

Pixels drawDisc(int cx, int cy, int radius) {
    testing_support::fillScreen(WHITE);
    drawcolour = MARK;
    fillDisc(cx, cy, radius);
    return marked();
}

TEST(Disc, BallDiscsCoverExactlyTheMidpointCircle) {
    EXPECT_EQ(drawDisc(100, 100, 10), disc(100, 100, RADIUS10, 11));
    EXPECT_EQ(drawDisc(100, 100, 7), disc(100, 100, RADIUS7, 8));
}

TEST(Disc, TinyAndNegativeRadii) {
    EXPECT_EQ(drawDisc(50, 60, 1), (Pixels{{49, 60}, {50, 60}}));
    EXPECT_TRUE(drawDisc(50, 60, 0).empty());
    EXPECT_TRUE(drawDisc(50, 60, -3).empty());
}

TEST(Disc, ClippedAtEveryEdge) {
    // Pixels beyond the surface would be outside its memory: ASan sees any stray write.
    struct Centre {
        int x, y;
    };
    const Centre centres[] = {{0, 0},     {319, 239},         {-5, 120},     {325, 120}, {160, -5},
                              {160, 245}, {-9, -9},           {10, 120},     {310, 120}, {-30, 120},
                              {160, 300}, {INT_MAX, INT_MAX}, {INT_MIN, 120}};
    for (const Centre &c : centres) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(drawDisc(c.x, c.y, 10), disc(c.x, c.y, RADIUS10, 11));
    }
    EXPECT_EQ(drawDisc(10, 120, 10).begin()->first, 0); // the widest row reaches column 0
    EXPECT_EQ(drawDisc(310, 120, 10).rbegin()->first, 319);
}

class Scene : public ::testing::Test {
  protected:
    void SetUp() override {
        clearGame();
        ballx = 200;
        bally = 150;
    }
    void TearDown() override { clearGame(); }
    Uint16 grey() const { return static_cast<Uint16>(SDL_MapRGB(screen->format, 175, 175, 175)); }
};

TEST_F(Scene, FrameShowsFieldBallAndText) {
    testing_support::fillScreen(0x1234);
    drawScene();
    EXPECT_EQ(pixel(0, 0), WHITE);
    EXPECT_EQ(pixel(319, 239), WHITE);
    EXPECT_EQ(pixel(200, 150), grey());
    EXPECT_EQ(pixel(190, 150), 0); // rim
    EXPECT_EQ(pixel(193, 150), grey());
    EXPECT_EQ(pixel(189, 150), WHITE);
    int ink = 0;
    for (int y = 5; y < 45; ++y) {
        for (int x = 5; x < 200; ++x) {
            ink += pixel(x, y) == 0;
        }
    }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(pixel(4, 20), WHITE);
}

TEST_F(Scene, BallCentreIsTruncatedTowardZero) {
    ballx = 99.9f;
    bally = -0.9f;
    drawScene();
    // Row 0 is the disc's centre row: black from 89, grey from 92 to 105, black to 108.
    EXPECT_EQ(pixel(88, 0), WHITE);
    EXPECT_EQ(pixel(89, 0), 0);
    EXPECT_EQ(pixel(92, 0), grey());
    EXPECT_EQ(pixel(105, 0), grey());
    EXPECT_EQ(pixel(108, 0), 0);
    EXPECT_EQ(pixel(109, 0), WHITE);
}

TEST_F(Scene, BarsCoverTheBall) {
    addBar(0, 145, 320, 10);
    addBar(0, 240, 320, 10);  // just created: below the screen
    addBar(0, -0.5f, 50, 10); // truncated to row 0
    drawScene();
    EXPECT_EQ(pixel(200, 150), 0);
    EXPECT_EQ(pixel(200, 156), grey());
    EXPECT_EQ(pixel(319, 239), WHITE);
    EXPECT_EQ(pixel(49, 0), 0);
    EXPECT_EQ(pixel(49, 9), 0);
    EXPECT_EQ(pixel(49, 10), WHITE);
    EXPECT_EQ(pixel(50, 0), WHITE);
}

TEST_F(Scene, TextIsDrawnOverTheBars) {
    // The real font's ink is black like the bars: a red stand-in shows which came last.
    SDL_Surface *real = fontimage;
    fontimage = SDL_CreateRGBSurface(SDL_SWSURFACE, 570, 10, 16, screen->format->Rmask,
                                     screen->format->Gmask, screen->format->Bmask, 0);
    ASSERT_NE(fontimage, nullptr);
    const Uint16 red = static_cast<Uint16>(SDL_MapRGB(fontimage->format, 255, 0, 0));
    SDL_FillRect(fontimage, nullptr, red);
    addBar(0, 30, 320, 10);
    drawScene();
    EXPECT_EQ(pixel(5, 35), red); // the first cell of the score line, over the bar
    EXPECT_EQ(pixel(300, 35), 0); // the bar beyond the end of the text
    EXPECT_EQ(pixel(4, 35), 0);
    SDL_FreeSurface(fontimage);
    fontimage = real;
}

TEST_F(Scene, ScoreLinesShowTruncatedSaturatedNumbers) {
    struct Case {
        float highscore, score;
        const char *high, *now;
    };
    const Case cases[] = {
        {0, 45.9f, "highscore: 0", "score:     45"},
        {-2.5f, 0, "highscore: -2", "score:     0"},
        {1e30f, -1e30f, "highscore: 2147483647", "score:     -2147483648"},
        {123456.7f, 2147483520.0f, "highscore: 123456", "score:     2147483520"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now);
        highscore = c.highscore;
        score = c.score;
        drawScene();
        const auto scene = marked();
        testing_support::fillScreen(WHITE);
        drawText(5, 25, c.high, ALIGN_LEFT);
        drawText(5, 35, c.now, ALIGN_LEFT);
        const auto lines = marked();
        for (int y = 25; y < 45; ++y) {
            for (int x = 0; x < 320; ++x) {
                ASSERT_EQ(scene.count({x, y}), lines.count({x, y})) << x << "," << y;
            }
        }
    }
}

TEST(Truncation, TowardZeroWithinRangeSaturatedBeyond) {
    struct Case {
        float in;
        int out;
    };
    const Case cases[] = {{45.9f, 45},      {-2.5f, -2},        {-0.9f, 0},
                          {1e30f, INT_MAX}, {-1e30f, INT_MIN},  {2147483648.0f, INT_MAX},
                          {NAN, 0},         {INFINITY, INT_MAX}};
    for (const Case &c : cases) {
        EXPECT_EQ(truncateToInt(c.in), c.out) << c.in;
    }
}

} // namespace
