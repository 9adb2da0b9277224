/*
 * Runs the tests against real SDL using its dummy drivers and one shared 320 x 240, 16-bit screen,
 * and holds the helpers for them. main opens the screen, moves to the source directory and loads
 * the font before any test runs. The game's state is global, so clearGame puts it back between
 * uses, while pixel and fillScreen work directly on that screen.
 */
#include "gfx/gfx.h"
#include "support.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

void clearGame() {
    using namespace dromlin;
    // The bars are owned here, and the old count is needed to free them, so it is zeroed only
    // afterwards.
    for (int i = 0; i < barcount; ++i) {
        delete bars[i];
    }
    barcount = 0;
    ballx = bally = ballvx = ballvy = score = highscore = rowdistance = 0.0f;
    for (auto &s : joybuttons) {
        s = RELEASED;
    }
    for (auto &s : keys) {
        s = RELEASED;
    }
    for (auto &s : mousebuttons) {
        s = RELEASED;
    }
    shutdown = false;
}

TempDir::TempDir() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char name[] = "/tmp/dromlin-test-XXXXXX";
    path_ = mkdtemp(name);
    char *cwd = getcwd(nullptr, 0);
    previous_ = cwd;
    std::free(cwd);
    EXPECT_EQ(chdir(path_.c_str()), 0);
}

TempDir::~TempDir() {
    // Leave the directory before it is removed, so later relative paths still resolve.
    EXPECT_EQ(chdir(previous_.c_str()), 0);
    const std::string command = "rm -rf '" + path_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool exists(const std::string &path) {
    struct stat info;
    // lstat does not follow links, so a dangling symlink still exists.
    return lstat(path.c_str(), &info) == 0;
}

Uint16 pixel(int x, int y) {
    // The pitch is in bytes, x in 16-bit pixels: pixel(3, 2) reads at byte 2 * pitch + 6.
    const auto *row =
        static_cast<const Uint8 *>(dromlin::screen->pixels) + y * dromlin::screen->pitch;
    return reinterpret_cast<const Uint16 *>(row)[x];
}

void fillScreen(Uint16 value) {
    SDL_FillRect(dromlin::screen, nullptr, value);
}

} // namespace testing_support

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The real SDL with its headless drivers; the game itself never picks a driver.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) < 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    dromlin::screen = SDL_SetVideoMode(320, 240, 16, SDL_FULLSCREEN);
    if (dromlin::screen == nullptr) {
        std::fprintf(stderr, "SDL_SetVideoMode: %s\n", SDL_GetError());
        return 1;
    }
    if (chdir(DROMLIN_SOURCE_DIR) != 0) {
        return 1;
    }
    dromlin::loadFont();
    const int result = RUN_ALL_TESTS();
    SDL_Quit();
    return result;
}
