#include "game/game.h"

#include <algorithm>
#include <cstdlib>

namespace dromlin {

namespace {
constexpr float WIDTH = SCREEN_WIDTH; // a row spans the screen
} // namespace

void addRow(int a, int b) {
    const float w1 = static_cast<float>(a + 10);
    const float w2 = static_cast<float>(b + 10);
    addBar(0.0f, 240.0f, w1, 10.0f);
    if (w1 + w2 + 60.0f < WIDTH) {
        addBar(w1 + 30.0f, 240.0f, w2, 10.0f);
        addBar(w1 + 30.0f + w2 + 30.0f, 240.0f, WIDTH - (w1 + 30.0f + w2 + 30.0f), 10.0f);
    } else {
        addBar(w1 + 30.0f, 240.0f, WIDTH - (w1 + 30.0f), 10.0f);
    }
}

void spawnRow() {
    const int a = drawRandom() % 280;
    const int b = drawRandom() % 280; // drawn even when the row has one gap
    addRow(a, b);
}

void updateGame(float speedfactor) {
    // Clamped at 3.0, then at 0.2, as std::clamp does; a NaN would stay NaN either way.
    const float s = std::clamp(speedfactor, MIN_SPEED_FACTOR, MAX_SPEED_FACTOR);

    score = score + s;
    float m = static_cast<float>(static_cast<double>(score) * 0.00065 + 1.75);
    if (m > 3.75f) {
        m = 3.75f;
    }
    const float step = s * m;

    // The count is read afresh: a removal moves an unrisen bar into slot i.
    for (int i = 0; i < barcount;) {
        Bar &bar = *bars[i];
        bar.y = static_cast<float>(static_cast<double>(bar.y) - static_cast<double>(step) * 0.5);
        if (bar.y < -10.0f) {
            removeBar(i);
        } else {
            ++i;
        }
    }

    const float t = rowdistance + step;
    if (t > 90.0f) {
        rowdistance = t - 90.0f;
        spawnRow();
    } else {
        rowdistance = t;
    }

    const float ox = ballx;
    const float oy = bally;
    if (joybuttons[BTN_LEFT] != RELEASED) {
        ballvx = ballvx - step * 0.16f;
    }
    if (joybuttons[BTN_RIGHT] != RELEASED) {
        ballvx = ballvx + step * 0.16f;
    }
    ballvy = ballvy + step * 0.075f;
    ballx = ox + ballvx * step;
    bally = oy + ballvy * step;

    collideBall(ballx, bally, BALL_RADIUS);

    // The walls and the floor; there is no clamp at the top.
    ballx = std::clamp(ballx, BALL_RADIUS, SCREEN_WIDTH - BALL_RADIUS);
    bally = std::min(bally, SCREEN_HEIGHT - BALL_RADIUS);

    // Whatever a bar or a wall prevented is taken out of the velocity too.
    const float vx = (ballx - ox) / step;
    const float vy = (bally - oy) / step;
    const double dstep = static_cast<double>(step);
    ballvx = static_cast<float>(static_cast<double>(vx) - (static_cast<double>(vx) * 0.05) * dstep);
    ballvy = static_cast<float>(static_cast<double>(vy) - (static_cast<double>(vy) * 0.05) * dstep);

    if (bally < -10.0f) {
        resetRound();
    }
    if (joybuttons[BTN_SELECT] != RELEASED) {
        shutdown = true;
    }
}

float frameRateOf(std::int32_t ms) {
    return 1000.0f / static_cast<float>(ms);
}

float speedFactorOf(std::int32_t ms) {
    return 60.0f / frameRateOf(ms);
}

} // namespace dromlin
