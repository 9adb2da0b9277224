// Interrupt, termination, hang-up and quit signals end the real game binary through its
// normal exit.
#include "sdl_support.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether the process has a handler of its own for the signal (SDL's, once it is up), waiting
// up to ten seconds for it; before that the signal would simply kill the game.
bool catches(pid_t pid, int signal) {
    for (int i = 0; i < 100; ++i) {
        const std::string status =
            testing_support::readFile("/proc/" + std::to_string(pid) + "/status");
        const auto at = status.find("SigCgt:");
        if (at != std::string::npos) {
            const unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
            if ((mask >> (signal - 1)) & 1) {
                return true;
            }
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
