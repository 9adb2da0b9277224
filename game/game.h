// The game simulation: the ball, the bar store, the round reset, the frame update and the
// collision, with the button states and the quit request that they share with the shell.
// Uses only the C++ standard library, so it builds and runs without SDL or a window.
#pragma once

#include <cstdint>
#include <string>

namespace dromlin {

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;
constexpr float BALL_RADIUS = 10.0f;
constexpr int MAX_BARS = 10000;

// A rising bar. Every bar the game makes has h = 10, whole-number x and w, and starts at
// y = 240; afterwards only y changes.
struct Bar {
    float x; // left edge
    float y; // top edge; decreases as the bar rises
    float w;
    float h;
    Bar(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
};

// ---- Game state (all zero at program load) ----
// Its floats, listed once: declared, defined, cleared, described, checked and snapshotted
// from this list. Each comes with the word that precedes it in describeGame ("" where it
// continues the word before).
#define DROMLIN_GAME_FLOATS(X)                                                                     \
    X(score, "score")     /* score of the current round */                                         \
    X(highscore, "high")  /* best score; only the round reset changes it during play */            \
    X(ballx, "ball")      /* ball centre, pixels */                                                \
    X(bally, "")          /* ball centre, pixels; y grows downwards */                             \
    X(ballvx, "")         /* pixels per unit of the frame's step */                                \
    X(ballvy, "")         /* pixels per unit of the frame's step; positive is downwards */         \
    X(rowdistance, "row") /* step gathered towards the next row of bars */
#define DROMLIN_DECLARE_FLOAT(name, word) extern float name;
DROMLIN_GAME_FLOATS(DROMLIN_DECLARE_FLOAT)
#undef DROMLIN_DECLARE_FLOAT
extern std::int32_t barcount; // live bars, in slots 0 .. barcount - 1, oldest first
extern Bar *bars[MAX_BARS];   // the store owns these
extern bool newhighscore;     // the round reset raised highscore; cleared once it is saved
extern bool shutdown;         // quit request: SELECT, a quit event or a signal; never cleared

// ---- Button states, written by the shell's input tracker ----
constexpr std::int32_t RELEASED = 0; // up
constexpr std::int32_t HELD = 1;     // down, and already down at the previous update
constexpr std::int32_t PRESSED = 2;  // went down since the previous update

constexpr int JOYBUTTON_COUNT = 500;
constexpr int JOYBUTTONS_TRACKED = 20; // entries 20 and above are never written

// Joystick 0 buttons of the GP2X that the game reads.
constexpr int BTN_LEFT = 2;
constexpr int BTN_RIGHT = 6;
constexpr int BTN_SELECT = 9;
constexpr int BTN_VOLUP = 16;
constexpr int BTN_VOLDOWN = 17;

extern std::int32_t joybuttons[JOYBUTTON_COUNT]; // by joystick button number

// A frame's button events, in the order they came, as the shell hands them to the frame and a
// demo keeps them: a button number for a press, the number plus RELEASE_EVENT for a release,
// and QUIT_EVENT, the quit request (a window closed, a signal), last.
constexpr std::int32_t RELEASE_EVENT = 0x100;
constexpr std::int32_t QUIT_EVENT = 0x200;
constexpr int MAX_FRAME_EVENTS = 128; // more than SDL 1.2's queue holds

// ---- Operations ----
// Does nothing at all when the store is full or no memory can be had.
void addBar(float x, float y, float w, float h);
// Frees the bar in slot i and closes the gap, keeping the order of the rest.
void removeBar(int i);
// Ends the round and starts the next: no bars, ball at rest at (160, 120). A strictly better
// score becomes highscore and sets newhighscore, for the file layer to save. Called by the
// score loader at start-up and by updateGame at game over.
void resetRound();

// A frame of ms milliseconds: its rate (+infinity for 0 ms) and its speed factor, 60 / rate,
// in single precision, as the frame clock and the demo player both take them.
float frameRateOf(std::int32_t ms);
float speedFactorOf(std::int32_t ms);
// A frame's speed factor counts between these: no frame moves the game less or more.
constexpr float MIN_SPEED_FACTOR = 0.2f;
constexpr float MAX_SPEED_FACTOR = 3.0f;
// Advances the game by one frame. Called once per frame by the frame loop with 60 / fps.
void updateGame(float speedfactor);
// Test hooks of the update: a new row at the bottom edge, its gaps drawn from two rand()
// calls, and the row that the draws a and b (each 0 .. 279) give.
void spawnRow();
void addRow(int a, int b);

// Pushes the ball (centre x, y) out of every bar it overlaps, in one pass in store order.
void collideBall(float &x, float &y, float radius);

// The rows' random numbers: glibc's srand and rand (the console's and a Debian desktop's C
// library), written out so that every build plays the same rows and a save state can hold the
// generator. Seeded once at start-up by the shell; unseeded, it draws as if seeded with 1.
void seedRandom(unsigned seed);
int drawRandom();
// The generator's whole state, for a save state: its table and its two places.
constexpr int RANDOM_STATE_WORDS = 33;
void saveRandom(std::int32_t *state);
// False, changing nothing, for a state that no seeding leaves (a place out of range, or the
// two places not three apart).
bool loadRandom(const std::int32_t *state);
// Test hooks: glibc's algorithm itself, whatever the C library.
void glibcSrand(unsigned seed);
int glibcRand();

// Float to int truncated toward zero, as positions are drawn and volumes sent; saturated at
// the int range, NaN giving 0.
int truncateToInt(float value);

// ---- The whole state at once, for the tools and the tests ----
// Program-load state: no bars, every float zero, no button down, no quit request.
void clearGame();
// The state as text: "score S high H ball X Y VX VY row R quit Q bars N | x y w h ...", every
// float as "%.9g" of its double, and every NaN as "nan" whatever its sign bit.
std::string describeGame();
// True when no float of the state, the bars' included, is NaN or infinite.
bool gameIsFinite();

} // namespace dromlin
