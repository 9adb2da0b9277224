// Shared helpers of the tests: a clean game state and a private working directory.
#pragma once

#include "app/app.h"
#include "game/game.h"

#include <SDL.h>
#include <string>

namespace testing_support {

// Program-load state: no bars, every float zero, every button released.
void clearGame();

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

// The pixel at (x, y) of the screen.
Uint16 pixel(int x, int y);
void fillScreen(Uint16 value);

} // namespace testing_support
