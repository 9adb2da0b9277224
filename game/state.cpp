#include "game/game.h"
#include "persist/persist.h"

#include <cstring>
#include <new>

namespace dromlin {

float ballx;
float bally;
float ballvx;
float ballvy;
float score;
float highscore;
float rowdistance;
std::int32_t barcount;
Bar *bars[MAX_BARS];

void addBar(float x, float y, float w, float h) {
    if (barcount == MAX_BARS) {
        return;
    }
    Bar *bar = new (std::nothrow) Bar(x, y, w, h);
    if (bar == nullptr) {
        return; // out of memory: as if the store were full
    }
    bars[barcount++] = bar;
}

void removeBar(int i) {
    delete bars[i];
    std::memmove(&bars[i], &bars[i + 1],
                 sizeof(Bar *) * static_cast<std::size_t>(barcount - 1 - i));
    --barcount;
}

void resetRound() {
    // Same end state as removing slot 0 until the store is empty, without the quadratic moves.
    for (int i = 0; i < barcount; ++i) {
        delete bars[i];
    }
    barcount = 0;

    if (score > highscore) {
        highscore = score;
        saveHighscore();
    }

    ballx = 160.0f;
    bally = 120.0f;
    ballvy = 0.0f;
    score = 0.0f;
    rowdistance = 0.0f;
    ballvx = 0.0f;
}

} // namespace dromlin
