// libFuzzer target: the collision and a few frames of the update on states within what the
// game can reach: positions within 10,000 pixels, velocities within 1,000, up to 100 bars of
// any finite size, any speed factor but NaN. No NaN or infinity may come out.
#include "game/game.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace dromlin;

namespace {

struct Input {
    const std::uint8_t *data;
    std::size_t size;

    std::uint32_t word() {
        std::uint32_t w = 0;
        const std::size_t n = size < 4 ? size : 4;
        std::memcpy(&w, data, n);
        data += n;
        size -= n;
        return w;
    }
    // Any float whatever its bits, or NaN replaced by zero when finite is wanted.
    float bits() {
        const std::uint32_t w = word();
        float f;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }
    float finite() {
        const float f = bits();
        return std::isfinite(f) ? f : 0.0f;
    }
    float within(float limit) {
        return (static_cast<float>(word()) / 4294967295.0f * 2 - 1) * limit;
    }
};

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "not finite: %s: %s\n", what, describeGame().c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input in{data, size};
    seedRandom(1); // the rows' gaps: the same input, the same run
    clearGame();   // the core writes no file: a new best only raises the flag
    ballx = in.within(10000);
    bally = in.within(10000);
    ballvx = in.within(1000);
    ballvy = in.within(1000);
    score = std::fabs(in.within(1e6f));
    rowdistance = std::fabs(in.within(90));
    const std::uint32_t shape = in.word();
    const int count = static_cast<int>(shape % 101);
    for (int i = 0; i < count; ++i) {
        addBar(in.finite(), in.finite(), in.finite(), in.finite());
    }
    float x = ballx, y = bally;
    collideBall(x, y, BALL_RADIUS);
    check(std::isfinite(x) && std::isfinite(y), "collision");

    const int frames = 1 + static_cast<int>((shape >> 8) % 8);
    for (int f = 0; f < frames; ++f) {
        const std::uint32_t buttons = in.word();
        joybuttons[BTN_LEFT] = (buttons & 1) ? HELD : RELEASED;
        joybuttons[BTN_RIGHT] = (buttons & 2) ? HELD : RELEASED;
        float factor = in.bits();
        if (std::isnan(factor)) {
            factor = (buttons & 4) ? INFINITY : -INFINITY;
        }
        updateGame(factor);
        check(gameIsFinite(), "state");
    }
    return 0;
}
