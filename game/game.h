// The game simulation: the ball, the bar store, the round reset, the frame update and the
// collision. Uses no SDL, so it can be driven without a window.
#pragma once

#include <cstdint>

namespace dromlin {

// A rising bar. Every bar the game makes has h = 10, whole-number x and w, and starts at
// y = 240; afterwards only y changes.
struct Bar {
    float x; // left edge
    float y; // top edge; decreases as the bar rises
    float w;
    float h;
    Bar(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
};

constexpr int MAX_BARS = 10000;
constexpr float BALL_RADIUS = 10.0f;

// ---- Game state (all zero at program load) ----
extern float ballx;           // ball centre, pixels
extern float bally;           // ball centre, pixels; y grows downwards
extern float ballvx;          // pixels per unit of the frame's step
extern float ballvy;          // pixels per unit of the frame's step; positive is downwards
extern float score;           // score of the current round
extern float highscore;       // best score; only the round reset changes it during play
extern float rowdistance;     // step gathered towards the next row of bars
extern std::int32_t barcount; // live bars, in slots 0 .. barcount - 1, oldest first
extern Bar *bars[MAX_BARS];   // the store owns these

// Does nothing at all when the store is full or no memory can be had.
void addBar(float x, float y, float w, float h);
// Frees the bar in slot i and closes the gap, keeping the order of the rest.
void removeBar(int i);
// Ends the round (saving a new best score) and starts the next: no bars, ball at rest at
// (160, 120). Called by the score loader at start-up and by updateGame at game over.
void resetRound();

// Advances the game by one frame. Called once per frame by the frame loop with 60 / fps.
void updateGame(float speedfactor);
// A new row at the bottom edge, its gaps drawn from two rand() calls.
void spawnRow();
// The row that the draws a and b (each 0 .. 279) give.
void addRow(int a, int b);

// Pushes the ball (centre x, y) out of every bar it overlaps, in one pass in store order.
void collideBall(float &x, float &y, float radius);

} // namespace dromlin
