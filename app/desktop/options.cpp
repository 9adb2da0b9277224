// The desktop's command line: --fullscreen, --scale, --record and --play, --help, --version.
#include "app/desktop/desktop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dromlin {

namespace {

// Reads the command line once from left to right and acts on each option as it meets it, so what
// stands before a bad option has already taken effect. The window options go into shared settings,
// while the demo options call recordGame or playGame on the spot. A result of -1 means every
// argument was taken; 0 or 1 comes from written after help or version text, and 2 means an
// argument was refused.
const char USAGE[] = "Usage: dromlin [--fullscreen] [--scale N]\n"
                     "Steer the falling ball through the gaps of the rising bars.\n"
                     "\n"
                     "  --fullscreen  start in full screen (F11 or Alt+Enter switch at any time)\n"
                     "  --scale N     show the game N times its size in a window (1 to 16;\n"
                     "                by default the largest that fits the display comfortably)\n"
                     "  --record FILE record the game into FILE, a demo of it\n"
                     "  --play FILE   play the demo in FILE back, and say whether it reaches its\n"
                     "                recorded end (Escape stops it; no file of yours is written)\n"
                     "  --help        show this and end\n"
                     "  --version     show the version and end\n"
                     "\n"
                     "Keys: Left and Right steer; + or Page Up and - or Page Down set the music's\n"
                     "volume; F11 or Alt+Enter switch full screen; Escape ends the game.\n"
                     "The volume and the best score are kept in volume.setting and Dromlin.score\n"
                     "in ${XDG_DATA_HOME:-~/.local/share}/dromlin, or beside a Media folder with\n"
                     "the game's fontimage.png in the folder the game was started from; where no\n"
                     "player's folder can be made, in the folder it was started from, and the\n"
                     "game says so.\n";

// The status for --help and --version: 0 once what they print is out, 1 (with a word on
// stderr) where it cannot be written, as on a full disk or a closed pipe.
int written() {
    // Output to a file or pipe is buffered, so a failed write may show only at the flush; ferror
    // also catches one that failed earlier.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return 0;
    }
    std::fprintf(stderr, "dromlin: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

} // namespace

int readOptions(int argc, char **argv) {
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        const char *option = argv[i];
        const char *scale = nullptr;
        if (std::strcmp(option, "--fullscreen") == 0) {
            fullscreen = true;
        } else if (std::strcmp(option, "--scale") == 0 && i + 1 < argc) {
            // Moves i onto the value, so the loop's own step then passes it.
            scale = argv[++i];
        } else if (std::strncmp(option, "--scale=", 8) == 0) {
            scale = option + 8;
        } else if ((std::strcmp(option, "--record") == 0 || std::strcmp(option, "--play") == 0) &&
                   i + 1 < argc) {
            // Also refuses the same option given twice, as the first has already been acted on.
            if (demo) {
                std::fprintf(stderr, "dromlin: one of --record and --play at a time\n");
                return 2;
            }
            demo = true;
            // The letter after the two dashes tells them apart: r for --record, p for --play.
            const bool record = option[2] == 'r';
            if (!(record ? recordGame(argv[i + 1]) : playGame(argv[i + 1]))) {
                return 2;
            }
            ++i;
        } else if (std::strcmp(option, "--record") == 0 || std::strcmp(option, "--play") == 0) {
            // Reached only when the option is the last argument, since the branch above takes it
            // whenever another follows.
            std::fprintf(stderr, "dromlin: %s needs a file\n", option);
            return 2;
        } else if (std::strcmp(option, "--scale") == 0) {
            std::fprintf(stderr, "dromlin: --scale needs a whole number from 1 to 16\n");
            return 2;
        } else if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
            std::printf("%s", USAGE);
            return written();
        } else if (std::strcmp(option, "--version") == 0) {
            std::printf("dromlin %s\n", DROMLIN_VERSION);
            return written();
        } else {
            std::fprintf(stderr, "dromlin: unknown option '%s' (see dromlin --help)\n", option);
            return 2;
        }
        if (scale != nullptr) {
            char *end = nullptr;
            const long factor = std::strtol(scale, &end, 10);
            // Refuses an empty value (end never moves), trailing characters ("4x" stops at the x)
            // and numbers out of range; one too big for a long comes back as the largest long, so
            // it fails the test against 16 too.
            if (end == scale || *end != '\0' || factor < 1 || factor > 16) {
                std::fprintf(stderr, "dromlin: --scale takes a whole number from 1 to 16\n");
                return 2;
            }
            // A later --scale replaces an earlier one.
            windowscale = static_cast<int>(factor);
        }
    }
    return -1;
}

} // namespace dromlin
