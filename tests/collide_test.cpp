// Pushing the ball out of the bars.
#include "support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace dromlin;

namespace {

class Collision : public ::testing::Test {
  protected:
    void SetUp() override { clearGame(); }
    void TearDown() override { clearGame(); }
};

struct Push {
    const char *what;
    float x, y;     // centre before
    float toX, toY; // centre after
};

TEST_F(Collision, BarPushesTheBallOutTheNearestWay) {
    addBar(0, 100, 50, 10);
    const Push cases[] = {
        {"above, onto the top", 25, 95, 25, 90},
        {"exactly on the top edge", 25, 100, 25, 90},
        {"below", 25, 112, 25, 120},
        {"exactly on the bottom edge", 25, 110, 25, 120},
        {"right of the right end", 55, 105, 60, 105},
        {"exactly on the right edge", 50, 105, 60, 105},
        {"exactly on the left edge", 0, 105, -10, 105},
        {"box only touching", 60, 100, 60, 100},
        {"box touching from above", 25, 90, 25, 90},
        {"centre inside", 25, 105, 25, 105},
        {"exactly 10 from a corner", 56, 92, 56, 92}, // 6-8-10 triangle to (50, 100)
        {"exactly on the top-left corner: onto the top", 0, 100, 0, 90},
    };
    for (const Push &p : cases) {
        SCOPED_TRACE(p.what);
        float x = p.x, y = p.y;
        collideBall(x, y, 10);
        EXPECT_EQ(x, p.toX);
        EXPECT_EQ(y, p.toY);
    }
}

TEST_F(Collision, CornersPushAlongTheLineFromTheCorner) {
    addBar(0, 100, 50, 10);
    struct Corner {
        float x, y, toX, toY;
    };
    const Corner cases[] = {
        {55, 95, 57.0710678f, 92.9289322f},   // top-right corner (50, 100)
        {-5, 112, -9.28476691f, 113.713907f}, // bottom-left corner (0, 110)
    };
    for (const Corner &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        float x = c.x, y = c.y;
        collideBall(x, y, 10);
        EXPECT_NEAR(x, c.toX, 1e-4);
        EXPECT_NEAR(y, c.toY, 1e-4);
        // Exactly the radius away from the corner, up to single-precision rounding.
        const float cx = c.x > 50 ? 50.0f : 0.0f;
        const float cy = c.y > 110 ? 110.0f : 100.0f;
        EXPECT_NEAR(std::hypot(x - cx, y - cy), 10.0, 1e-5);
    }
}

// Stores of other shapes: none, a narrow bar, and two bars met in one pass in store order.
TEST_F(Collision, StoresAreHandledInOrderInOnePass) {
    struct Case {
        const char *what;
        std::vector<Bar> store;
        Push push;
    };
    const Bar lower(0, 100, 50, 10);
    const Bar upper(0, 85, 50, 10);
    const Case cases[] = {
        {"no bars, no push", {}, {"", 123.5f, -7, 123.5f, -7}},
        // Exactly on the right end's line and level with the top: the left corner (0, 100).
        {"narrow bar", {Bar(0, 100, 5, 10)}, {"", 5, 100, 10, 100}},
        // The lower bar lifts the ball into the upper one, which leaves a centre inside it.
        {"lower first", {lower, upper}, {"", 25, 98, 25, 90}},
        // The upper bar pushes the ball down into the lower one, likewise left inside.
        {"upper first", {upper, lower}, {"", 25, 98, 25, 105}},
        // Lifted onto the first bar, the ball is level with the second bar's side.
        {"later bar sees the earlier push", {lower, Bar(30, 80, 10, 20)}, {"", 25, 95, 20, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearGame();
        for (const Bar &bar : c.store) {
            addBar(bar.x, bar.y, bar.w, bar.h);
        }
        float x = c.push.x, y = c.push.y;
        collideBall(x, y, 10);
        EXPECT_EQ(x, c.push.toX);
        EXPECT_EQ(y, c.push.toY);
    }
}

} // namespace
