// The game started and ended twice in one process, as a host that loads it again does: the
// second game is as fresh as the first, and the shell leaves the process as it found it (no
// signal disposition, mask, working directory or exit hook of its own).
#include "app/platform.h"
#include "gfx/gfx.h"
#include "persist/persist.h"
#include "support.h"

#include <SDL.h>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace dromlin;

namespace {

// Every signal's handler and flags, and the signal mask. The C library marks each handler it
// installs with its own restorer flag, which says nothing of the handler; and SDL_Init itself
// leaves SIGALRM ignored, which is the library's, not the game's.
constexpr unsigned RESTORER_FLAG = 0x04000000;
std::vector<std::string> processSignals() {
    std::vector<std::string> seen;
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction action;
        if (number != SIGALRM && sigaction(number, nullptr, &action) == 0) {
            char line[96];
            std::snprintf(line, sizeof line, "%d %p %x", number,
                          reinterpret_cast<void *>(action.sa_handler),
                          static_cast<unsigned>(action.sa_flags) & ~RESTORER_FLAG);
            seen.push_back(line);
        }
    }
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&mask, number) == 1) {
            seen.push_back("blocked " + std::to_string(number));
        }
    }
    return seen;
}

std::string workingDirectory() {
    char here[PATH_MAX];
    return getcwd(here, sizeof here) != nullptr ? here : "";
}

// The console's button down, or the key that stands in for it where a joystick is a pad of
// other buttons.
void pushButton(int button, SDLKey key) {
    SDL_Event e{};
    if (KEYS_STAND_IN) {
        e.key.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
    } else {
        e.jbutton.type = SDL_JOYBUTTONDOWN;
        e.jbutton.button = static_cast<Uint8>(button);
        e.jbutton.state = SDL_PRESSED;
    }
    SDL_PushEvent(&e);
}

// One game: start-up, 600 frames with left and louder held, close-down. What the game was
// right after its start-up goes into start.
void playOneGame(std::string &start) {
    ASSERT_TRUE(startUp());
    start =
        describeGame() + " volume " + std::to_string(volume) + " frames " + std::to_string(frames);
    for (int button = 0; button < JOYBUTTONS_TRACKED; ++button) {
        ASSERT_EQ(joybuttons[button], RELEASED) << button;
    }
    pushButton(BTN_LEFT, SDLK_LEFT);
    pushButton(BTN_VOLUP, SDLK_PAGEUP);
    for (int f = 0; f < 600 && !shutdown; ++f) {
        stepFrame(16);
    }
    EXPECT_FALSE(shutdown);
    EXPECT_EQ(frames, 600);
    EXPECT_GT(score, 0.0f);
    EXPECT_EQ(joybuttons[BTN_LEFT], HELD);
    closeDown();
    EXPECT_EQ(screen, nullptr);
}

TEST(TwoGamesInOneProcess, TheSecondIsFreshAndTheProcessIsAsItWas) {
    testing_support::TempDir dir;
    ASSERT_EQ(symlink(DROMLIN_SOURCE_DIR "/Media", "Media"), 0);
    testing_support::writeFile("Dromlin.score", "12\n\n");
    testing_support::writeFile("volume.setting", "40\n\n");
    const std::vector<std::string> signals = processSignals();
    const std::string here = workingDirectory();

    std::string first, second;
    playOneGame(first);
    EXPECT_EQ(processSignals(), signals);
    EXPECT_EQ(workingDirectory(), here);
    // The first game kept its volume: 600 frames of louder from 40 reach the top.
    EXPECT_EQ(testing_support::readFile("volume.setting"), "100\n\n");

    testing_support::writeFile("Dromlin.score", "12\n\n");
    testing_support::writeFile("volume.setting", "40\n\n");
    playOneGame(second);
    EXPECT_EQ(second, first); // the same files give the same start: nothing of the first game
    EXPECT_EQ(processSignals(), signals);
    EXPECT_EQ(workingDirectory(), here);

    // No exit hook of the game's: the process's exit writes nothing.
    std::remove("volume.setting");
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(testing_support::exists("volume.setting"));
}

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The dummy drivers, whatever the caller's environment says.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return RUN_ALL_TESTS();
}
