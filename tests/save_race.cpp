// Two games of one player saving at once, and the game's reader between them: the stand-ins
// of tests/save_race.sh.
//   save-race write VALUE SECONDS   saves VALUE as the best score again and again
//   save-race read SECONDS          reads the score file as the game does, again and again;
//                                   prints how many reads found no number, and one example
#include "persist/persist.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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
    std::fprintf(stderr, "usage: save-race write VALUE SECONDS | read SECONDS\n");
    return 2;
}
