// Interrupt, termination, hang-up and quit signals end the real game binary through its
// normal exit.
#include "sdl_support.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bit for the signal in one of the masks of /proc/PID/status ("SigCgt:", "SigBlk:").
bool inMask(const std::string &status, const char *mask, int signal) {
    const auto at = status.find(mask);
    if (at == std::string::npos) {
        return false;
    }
    const unsigned long long bits = std::stoull(status.substr(at + std::strlen(mask)), nullptr, 16);
    return ((bits >> (signal - 1)) & 1) != 0;
}

// Whether the game has taken the signal over, waiting up to ten seconds: the process is the
// game (between fork and exec the child still has this test's handlers, which SDL_Init put
// here), it catches the signal, and no longer holds it back (start-up does until the game's
// own handlers are in place). Before that the signal would simply kill the game.
bool catches(pid_t pid, int signal) {
    const std::string proc = "/proc/" + std::to_string(pid);
    char game[PATH_MAX];
    if (realpath(DROMLIN_GAME, game) == nullptr) {
        return false;
    }
    for (int i = 0; i < 100; ++i) {
        char exe[PATH_MAX] = {};
        const ssize_t length = readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
        const std::string status = testing_support::readFile(proc + "/status");
        if (length > 0 && std::strcmp(exe, game) == 0 && inMask(status, "SigCgt:", signal) &&
            !inMask(status, "SigBlk:", signal)) {
            return true;
        }
        usleep(100 * 1000);
    }
    return false;
}

TEST(Signals, InterruptTerminateHangUpAndQuitEndTheGameNormally) {
    if (std::string(DROMLIN_GAME).empty()) {
        GTEST_SKIP() << "the game binary of a cross build cannot be started here";
    }
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        testing_support::TempDir dir;
        ASSERT_EQ(symlink(DROMLIN_SOURCE_DIR "/Media", "Media"), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // SDL takes over only a signal still at its default, as a player's shell leaves it.
            for (int each : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
                std::signal(each, SIG_DFL);
            }
            execl(DROMLIN_GAME, DROMLIN_GAME, static_cast<char *>(nullptr));
            _exit(127);
        }
        ASSERT_TRUE(catches(pid, signal)) << "the game never took the signal over";
        usleep(300 * 1000);
        ASSERT_EQ(kill(pid, signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 0); // no launcher here: execl fails, main returns 0
        EXPECT_EQ(testing_support::readFile("volume.setting"), "30\n\n");
    }
}

} // namespace
