// Shared helpers of the tests: a private working directory, files, and the watch kept over
// long runs of the game.
#pragma once

#include "game/game.h"

#include <gtest/gtest.h>
#include <string>

namespace testing_support {

// Creates a fresh directory, makes it the working directory, and removes it afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
    std::string previous_;
};

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &bytes);
bool exists(const std::string &path);

// A bar lives until its top passes -10: 250 pixels of rise, 500 units of step. Rows are made
// when the accumulator passes a multiple of 90, at most one frame's step (3.0 x 3.75) late, so
// no more than floor(511.25 / 90) + 1 = 6 rows, of at most three bars, are ever live at once.
constexpr int BAR_BOUND = 18;

// Follows a long run frame by frame: counts the rounds and the best of their scores, and
// checks what must hold after every frame.
struct RunWatch {
    float best = 0;
    int rounds = 0;
    int mostBars = 0;
    // After a frame run with speedfactor from a score of scoreBefore: the state is finite, the
    // ball is within the walls, the floor and the game-over line, and there are no more than
    // BAR_BOUND bars.
    ::testing::AssertionResult afterFrame(float scoreBefore, float speedfactor);
};

} // namespace testing_support
