#include "game/game.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace dromlin {

#define DROMLIN_DEFINE_FLOAT(name, word) float name;
DROMLIN_GAME_FLOATS(DROMLIN_DEFINE_FLOAT)
#undef DROMLIN_DEFINE_FLOAT
std::int32_t barcount;
Bar *bars[MAX_BARS];
bool newhighscore;
bool shutdown;
std::int32_t joybuttons[JOYBUTTON_COUNT];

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

namespace {

// Same end state as removing slot 0 until the store is empty, without the quadratic moves.
void freeBars() {
    for (int i = 0; i < barcount; ++i) {
        delete bars[i];
    }
    barcount = 0;
}

} // namespace

void resetRound() {
    freeBars();

    if (score > highscore) {
        highscore = score;
        newhighscore = true; // saved by the file layer before the frame goes on
    }

    ballx = 160.0f;
    bally = 120.0f;
    ballvy = 0.0f;
    score = 0.0f;
    rowdistance = 0.0f;
    ballvx = 0.0f;
}

// Converting a float outside the int range is undefined behaviour; a score file can hold
// 1e30, so such values become the nearest int instead.
int truncateToInt(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0f) {
        return INT_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

void clearGame() {
    freeBars();
#define DROMLIN_CLEAR_FLOAT(name, word) name = 0.0f;
    DROMLIN_GAME_FLOATS(DROMLIN_CLEAR_FLOAT)
#undef DROMLIN_CLEAR_FLOAT
    for (std::int32_t &state : joybuttons) {
        state = RELEASED;
    }
    newhighscore = false;
    shutdown = false;
}

namespace {

// C libraries disagree on the sign they print for a NaN ("-nan" or "nan"): print one form.
void append(std::string &out, float value) {
    char text[32];
    if (std::isnan(value)) {
        std::strcpy(text, " nan");
    } else {
        std::snprintf(text, sizeof text, " %.9g", static_cast<double>(value));
    }
    out += text;
}

} // namespace

std::string describeGame() {
    std::string out;
    const auto field = [&out](const char *word, float value) {
        if (word[0] != '\0') {
            out += out.empty() ? "" : " ";
            out += word;
        }
        append(out, value);
    };
#define DROMLIN_DESCRIBE_FLOAT(name, word) field(word, name);
    DROMLIN_GAME_FLOATS(DROMLIN_DESCRIBE_FLOAT)
#undef DROMLIN_DESCRIBE_FLOAT
    out += shutdown ? " quit 1" : " quit 0";
    out += " bars " + std::to_string(barcount);
    for (int i = 0; i < barcount; ++i) {
        out += " |";
        for (float value : {bars[i]->x, bars[i]->y, bars[i]->w, bars[i]->h}) {
            append(out, value);
        }
    }
    return out;
}

bool gameIsFinite() {
#define DROMLIN_FLOAT_VALUE(name, word) name,
    const float values[] = {DROMLIN_GAME_FLOATS(DROMLIN_FLOAT_VALUE)};
#undef DROMLIN_FLOAT_VALUE
    for (float value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    for (int i = 0; i < barcount; ++i) {
        const Bar &bar = *bars[i];
        if (!std::isfinite(bar.x) || !std::isfinite(bar.y) || !std::isfinite(bar.w) ||
            !std::isfinite(bar.h)) {
            return false;
        }
    }
    return true;
}

} // namespace dromlin
