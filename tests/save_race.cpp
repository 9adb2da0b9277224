// Two games of one player saving at once, and the game's reader between them: the stand-ins
// of tests/save_race.sh.
//   save-race write VALUE SECONDS   saves VALUE as the best score again and again
//   save-race best FIRST STEP SECONDS
//                                   saves ever higher bests as the game does, FIRST,
//                                   FIRST + STEP, ... (above any higher one it meets in the
//                                   file); after each, the file must hold at least that best,
//                                   or the save was lost
// With DROMLIN_TEST_NO_FLOCK set, flock fails as it does on a file system without it (NFS
// without its lock daemon: ENOLCK), so that the saves must find another lock.
//   save-race read SECONDS          reads the score file as the game does, again and again;
//                                   prints how many reads found no number, and one example
#include "game/game.h"
#include "persist/persist.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int flock(int fd, int operation) {
    if (std::getenv("DROMLIN_TEST_NO_FLOCK") != nullptr) {
        errno = ENOLCK;
        return -1;
    }
    return static_cast<int>(syscall(SYS_flock, fd, operation));
}

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadline(const char *seconds) {
    return Clock::now() + std::chrono::milliseconds(static_cast<long>(std::atof(seconds) * 1000));
}

// The file's bytes as one read of the game sees them.
std::string bytes() {
    std::string out;
    const int fd = open(dromlin::SCORE_FILE, O_RDONLY);
    if (fd < 0) {
        return out;
    }
    char chunk[64];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
        out.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    return out;
}

} // namespace

int main(int argc, char **argv) {
    using namespace dromlin;
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
        const float value = std::strtof(argv[2], nullptr);
        for (const auto end = deadline(argv[3]); Clock::now() < end;) {
            writeNumberFile(SCORE_FILE, value);
        }
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "best") == 0) {
        // Whole numbers of one class modulo STEP below a million: each is its own six digits
        // in the file.
        const long step = std::atol(argv[3]);
        long next = std::atol(argv[2]), saves = 0, lost = 0;
        for (const auto end = deadline(argv[4]); Clock::now() < end && next < 1000000; ++saves) {
            highscore = static_cast<float>(next);
            saveHighscore();
            finishSavingBest(); // where another game held the lock, as the game's exit does
            float stored = -1;
            readNumberFile(SCORE_FILE, stored);
            if (stored < static_cast<float>(next)) {
                if (lost++ == 0) {
                    std::printf("saved %ld, the file then held %g\n", next, stored);
                }
            }
            next += step;
            while (static_cast<float>(next) <= stored) {
                next += step;
            }
        }
        std::printf("%ld saves, %ld lost\n", saves, lost);
        return lost == 0 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
        long reads = 0, bad = 0;
        std::string example;
        for (const auto end = deadline(argv[2]); Clock::now() < end; ++reads) {
            const std::string seen = bytes();
            float value = -1;
            // What the game's reader takes from it: the number before the first line feed,
            // which must be all of that line.
            const std::size_t line = seen.find('\n');
            if (line == std::string::npos || !parseNumber(seen.data(), line, value) ||
                formatNumber(value).compare(0, line + 1, seen, 0, line + 1) != 0) {
                if (bad++ == 0) {
                    example = seen;
                }
            }
        }
        std::printf("%ld reads, %ld without one whole number", reads, bad);
        if (bad > 0) {
            std::printf(", such as '");
            for (char c : example) {
                std::printf(c == '\n' ? "\\n" : "%c", c);
            }
            std::printf("'");
        }
        std::printf("\n");
        return bad == 0 ? 0 : 1;
    }
    std::fprintf(stderr,
                 "usage: save-race write VALUE SECONDS | best FIRST STEP SECONDS | read SECONDS\n");
    return 2;
}
