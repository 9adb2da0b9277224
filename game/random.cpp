#include "game/game.h"

#include <algorithm>

namespace dromlin {

namespace {

// glibc's random(): the additive feedback generator r[i] = r[i - 31] + r[i - 3], seeded by
// a Lehmer generator, with 310 outputs discarded, each output the sum without its lowest bit.
// Written here as glibc has it, and drawn from on every build: the console's and a Debian
// desktop's C library is glibc, so the rows are the C library's own there, the same rows
// elsewhere, and the state is the game's to save and load.
constexpr int DEGREE = 31;
constexpr int SEPARATION = 3;
std::int32_t table[DEGREE];
int front = SEPARATION; // glibc's fptr and rptr, as indices into the table
int rear = 0;
bool seeded; // unseeded, glibc's rand() draws as if seeded with 1

} // namespace

int glibcRand() {
    const std::uint32_t value =
        static_cast<std::uint32_t>(table[front]) + static_cast<std::uint32_t>(table[rear]);
    table[front] = static_cast<std::int32_t>(value);
    if (++front >= DEGREE) {
        front = 0;
        ++rear;
    } else if (++rear >= DEGREE) {
        rear = 0;
    }
    return static_cast<int>(value >> 1);
}

void glibcSrand(unsigned seed) {
    if (seed == 0) {
        seed = 1;
    }
    std::int32_t word = static_cast<std::int32_t>(seed);
    table[0] = word;
    for (int i = 1; i < DEGREE; ++i) {
        // (16807 x word) mod (2^31 - 1) without overflow, as glibc computes it.
        const long hi = word / 127773;
        const long lo = word % 127773;
        long next = 16807 * lo - 2836 * hi;
        if (next < 0) {
            next += 2147483647;
        }
        word = static_cast<std::int32_t>(next);
        table[i] = word;
    }
    front = SEPARATION;
    rear = 0;
    seeded = true;
    for (int i = 0; i < DEGREE * 10; ++i) {
        glibcRand();
    }
}

void seedRandom(unsigned seed) {
    glibcSrand(seed);
}

int drawRandom() {
    if (!seeded) {
        glibcSrand(1);
    }
    return glibcRand();
}

void saveRandom(std::int32_t *state) {
    if (!seeded) {
        glibcSrand(1); // the state that the next draw would start from
    }
    std::copy(table, table + DEGREE, state);
    state[DEGREE] = front;
    state[DEGREE + 1] = rear;
}

bool loadRandom(const std::int32_t *state) {
    const std::int32_t f = state[DEGREE], r = state[DEGREE + 1];
    if (f < 0 || f >= DEGREE || r < 0 || r >= DEGREE || (f - r + DEGREE) % DEGREE != SEPARATION) {
        return false;
    }
    std::copy(state, state + DEGREE, table);
    front = f;
    rear = r;
    seeded = true;
    return true;
}

} // namespace dromlin
