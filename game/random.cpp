#include "game/game.h"

#include <cstdlib>

namespace dromlin {

namespace {

// glibc's random(): the additive feedback generator r[i] = r[i - 31] + r[i - 3], seeded by
// a Lehmer generator, with 310 outputs discarded, each output the sum without its lowest bit.
// Written here as glibc has it, so that a build on another C library plays the same rows.
constexpr int DEGREE = 31;
constexpr int SEPARATION = 3;
std::int32_t table[DEGREE];
int front = SEPARATION; // glibc's fptr and rptr, as indices into the table
int rear = 0;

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
    for (int i = 0; i < DEGREE * 10; ++i) {
        glibcRand();
    }
}

// The console's C library is glibc, and so is a Debian desktop's: there the game draws from
// the C library itself. Elsewhere (newlib, musl under emscripten) the rows would differ.
#if defined(__GLIBC__)
void seedRandom(unsigned seed) {
    std::srand(seed);
}
int drawRandom() {
    return std::rand();
}
#else
void seedRandom(unsigned seed) {
    glibcSrand(seed);
}
int drawRandom() {
    return glibcRand();
}
#endif

} // namespace dromlin
