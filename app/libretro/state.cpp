// The core's save state: every variable that decides what the next frame does, listed once in
// walkState, with the values a game can give it. Its size, its layout, the checks on loading
// and the state a new game starts from all come from that list. Little-endian whatever the
// machine, floats by their bits, in a fixed size: a state saved on one machine loads on any
// other.
#include "app/frame.h"
#include "app/libretro/core.h"
#include "game/game.h"
#include "persist/persist.h"

#include <SDL_mixer.h>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace dromlin {

std::uint64_t ticks;
std::uint32_t padheld;
bool shutdownasked;

namespace {

constexpr std::uint32_t STATE_MAGIC = 0x4C4D5244; // "DRML"

// What one walk over the list does to each variable.
enum class Pass {
    COUNT,  // counts the words
    SAVE,   // writes the variables into the state
    LOAD,   // reads them from the state, noting whether each holds what a game can reach
    CLEAR,  // sets each to its value at the start of a game
    LAYOUT, // names each with its first word and its count of words
};

struct Walk {
    Pass pass;
    unsigned char *out = nullptr;
    const unsigned char *in = nullptr;
    std::size_t words = 2; // the magic and the version come first
    bool fits = true;      // every word loaded holds what a game can reach
    std::string *layout = nullptr;

    constexpr explicit Walk(Pass p) : pass(p) {}

    // One word through the pass: written, or read (the value given when neither).
    std::uint32_t word(std::uint32_t value) {
        if (pass == Pass::SAVE) {
            for (int i = 0; i < 4; ++i) {
                *out++ = static_cast<unsigned char>(value >> (8 * i));
            }
        } else if (pass == Pass::LOAD) {
            value = 0;
            for (int i = 0; i < 4; ++i) {
                value |= static_cast<std::uint32_t>(*in++) << (8 * i);
            }
        }
        return value;
    }
    // Where the pass has no variables to touch, only the words to count and to name.
    constexpr bool counting(const char *name, std::size_t count) {
        if (pass == Pass::LAYOUT) {
            *layout +=
                std::string(name) + " " + std::to_string(words) + " " + std::to_string(count) + ";";
        }
        words += count;
        return pass == Pass::COUNT || pass == Pass::LAYOUT;
    }
};

// The kinds of variables, each with the values a game can give it and its start.
struct Any {
    float start; // any bits: the game's rules take every float
};
struct Flag {};
template <typename T> struct UpTo {
    T most; // from 0 to this
    T start;
};
struct Below {
    const std::size_t *size; // from 0 to one less than this
    constexpr bool allows(std::uint32_t value) const { return value < *size; }
};
struct Mask {
    std::uint32_t bits; // no bit but these
    constexpr bool allows(std::uint32_t value) const { return (value & ~bits) == 0; }
};
struct RowGenerator {};
constexpr RowGenerator rowgenerator{};

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
float floatOf(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

constexpr void field(Walk &w, const char *name, float &value, Any kind) {
    if (w.counting(name, 1)) {
        return;
    }
    if (w.pass == Pass::CLEAR) {
        value = kind.start;
        return;
    }
    value = floatOf(w.word(bitsOf(value)));
}

constexpr void field(Walk &w, const char *name, bool &value, Flag) {
    if (w.counting(name, 1)) {
        return;
    }
    if (w.pass == Pass::CLEAR) {
        value = false;
        return;
    }
    const std::uint32_t word = w.word(value ? 1 : 0);
    w.fits = w.fits && word <= 1;
    value = word != 0;
}

// Counts of one or two words, by their type's size; the same on every build.
template <typename T> constexpr void field(Walk &w, const char *name, T &value, UpTo<T> kind) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 8, "a count of one or two words");
    constexpr bool wide = sizeof(T) > 4;
    if (w.counting(name, wide ? 2 : 1)) {
        return;
    }
    if (w.pass == Pass::CLEAR) {
        value = kind.start;
        return;
    }
    const auto bits = static_cast<std::uint64_t>(value);
    std::uint64_t got = w.word(static_cast<std::uint32_t>(bits));
    if (wide) {
        got |= static_cast<std::uint64_t>(w.word(static_cast<std::uint32_t>(bits >> 32))) << 32;
    }
    w.fits = w.fits && got <= static_cast<std::uint64_t>(kind.most);
    value = static_cast<T>(got);
}

// A word of the kinds that say which values they allow (Below, Mask).
template <typename Kind, typename = decltype(std::declval<Kind>().allows(0u))>
constexpr void field(Walk &w, const char *name, std::uint32_t &value, Kind kind) {
    if (w.counting(name, 1)) {
        return;
    }
    if (w.pass == Pass::CLEAR) {
        value = 0;
        return;
    }
    value = w.word(value);
    w.fits = w.fits && kind.allows(value);
}

// The button states the game tracks, each up, held or pressed.
constexpr void field(Walk &w, const char *name, std::int32_t (&states)[JOYBUTTON_COUNT]) {
    if (w.counting(name, JOYBUTTONS_TRACKED)) {
        return;
    }
    for (int i = 0; i < JOYBUTTONS_TRACKED; ++i) {
        if (w.pass == Pass::CLEAR) {
            states[i] = RELEASED;
            continue;
        }
        const std::uint32_t word = w.word(static_cast<std::uint32_t>(states[i]));
        w.fits = w.fits && (word == RELEASED || word == HELD || word == PRESSED);
        states[i] = static_cast<std::int32_t>(word);
    }
}

// The bar store: its count, then every slot, the live bars' four floats and zeros beyond them.
constexpr void field(Walk &w, const char *name, Bar *(&store)[MAX_BARS]) {
    if (w.counting(name, 1 + 4 * MAX_BARS)) {
        return;
    }
    if (w.pass != Pass::SAVE) {
        while (barcount > 0) {
            removeBar(barcount - 1);
        }
    }
    if (w.pass == Pass::CLEAR) {
        return;
    }
    const std::uint32_t count = w.word(static_cast<std::uint32_t>(barcount));
    w.fits = w.fits && count <= static_cast<std::uint32_t>(MAX_BARS);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(MAX_BARS); ++i) {
        const bool live = i < count;
        const Bar *bar = w.pass == Pass::SAVE && live ? store[i] : nullptr;
        const float x = floatOf(w.word(bar != nullptr ? bitsOf(bar->x) : 0));
        const float y = floatOf(w.word(bar != nullptr ? bitsOf(bar->y) : 0));
        const float width = floatOf(w.word(bar != nullptr ? bitsOf(bar->w) : 0));
        const float h = floatOf(w.word(bar != nullptr ? bitsOf(bar->h) : 0));
        if (w.pass != Pass::LOAD) {
            continue;
        }
        if (live && w.fits) {
            addBar(x, y, width, h);
        } else if (!live) {
            // The slots beyond the live bars are zero in every state the core writes.
            w.fits =
                w.fits && bitsOf(x) == 0 && bitsOf(y) == 0 && bitsOf(width) == 0 && bitsOf(h) == 0;
        }
    }
}

// The rows' generator, which takes only a state that some seeding leaves.
constexpr void field(Walk &w, const char *name, RowGenerator) {
    if (w.counting(name, RANDOM_STATE_WORDS)) {
        return;
    }
    if (w.pass == Pass::CLEAR) {
        seedRandom(1); // as if never seeded
        return;
    }
    std::int32_t generator[RANDOM_STATE_WORDS] = {};
    if (w.pass == Pass::SAVE) {
        saveRandom(generator);
    }
    for (std::int32_t &word : generator) {
        word = static_cast<std::int32_t>(w.word(static_cast<std::uint32_t>(word)));
    }
    if (w.pass == Pass::LOAD) {
        w.fits = w.fits && loadRandom(generator);
    }
}

// No game reaches this many frames (four billion years at 60 a second), and a counter never
// overflows from one.
constexpr std::uint64_t MOST_FRAMES = std::uint64_t{1} << 62;
constexpr std::uint32_t PAD_BITS =
    1u << BTN_LEFT | 1u << BTN_RIGHT | 1u << BTN_VOLUP | 1u << BTN_VOLDOWN | 1u << BTN_SELECT;

// ---- The list ----
constexpr void walkState(Walk &w) {
#define DROMLIN_STATE_FLOAT(name, word) field(w, #name, name, Any{0.0f});
    DROMLIN_GAME_FLOATS(DROMLIN_STATE_FLOAT)
#undef DROMLIN_STATE_FLOAT
    field(w, "volume", volume, Any{DEFAULT_VOLUME});
    field(w, "bars", bars);
    field(w, "newhighscore", newhighscore, Flag{});
    field(w, "shutdown", shutdown, Flag{});
    field(w, "shutdownasked", shutdownasked, Flag{});
    field(w, "joybuttons", joybuttons);
    field(w, "generator", rowgenerator);
    field(w, "ticks", ticks, UpTo<std::uint64_t>{MOST_FRAMES, 0});
    field(w, "frames", frames, UpTo<std::int64_t>{static_cast<std::int64_t>(MOST_FRAMES), 0});
    field(w, "songat", songat, Below{&BUILTIN_SONG_SIZE});
    field(w, "musiclevel", musiclevel, UpTo<int>{MIX_MAX_VOLUME, MIX_MAX_VOLUME});
    field(w, "musicplaying", musicplaying, Flag{});
    field(w, "musicpaused", musicpaused, Flag{});
    field(w, "padheld", padheld, Mask{PAD_BITS});
}

constexpr std::size_t countWords() {
    Walk w(Pass::COUNT);
    walkState(w);
    return w.words;
}

} // namespace

const std::size_t STATE_SIZE = 4 * countWords();
// A state of another layout is another version: this fails the build until both are changed.
static_assert(countWords() == 40076 && STATE_VERSION == 2,
              "the state's layout changed: raise STATE_VERSION and set its count of words here");

void saveState(void *data) {
    Walk w(Pass::SAVE);
    w.out = static_cast<unsigned char *>(data);
    w.word(STATE_MAGIC);
    w.word(STATE_VERSION);
    walkState(w);
}

bool loadState(const void *data) {
    const auto *bytes = static_cast<const unsigned char *>(data);
    Walk w(Pass::LOAD);
    w.in = bytes;
    if (w.word(0) != STATE_MAGIC || w.word(0) != STATE_VERSION) {
        return false;
    }
    // Taken into the game as it is read; a word that no game reaches puts back the game as it
    // was, from a state saved before.
    static unsigned char before[4 * countWords()];
    saveState(before);
    walkState(w);
    if (!w.fits) {
        Walk back(Pass::LOAD);
        back.in = before + 8;
        walkState(back);
    }
    return w.fits;
}

void clearState() {
    Walk w(Pass::CLEAR);
    walkState(w);
}

std::string stateLayout() {
    std::string layout = "magic 0 1;version 1 1;";
    Walk w(Pass::LAYOUT);
    w.layout = &layout;
    walkState(w);
    return layout;
}

} // namespace dromlin
