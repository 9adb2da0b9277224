// dromlin-replay: drives the game's own code from a script on stdin, without a window or
// sound, and prints the game state after every frame so that runs can be compared exactly.
#include "app/frame.h"
#include "game/game.h"
#include "gfx/gfx.h"
#include "persist/persist.h"
#include "sound/sound.h"
#include "tools/replay/headless.h"

#include <SDL.h>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

using namespace dromlin;

namespace {

long framecount = 0; // every frame of the script, demos' included, counted from 1

[[noreturn]] void fail(long line, const std::string &why) {
    std::fprintf(stderr, "dromlin-replay: line %ld: %s\n", line, why.c_str());
    std::exit(2);
}

void printState() {
    std::printf("F %ld %s\n", framecount, describeGame().c_str());
}

// The frame update needs no window; the screen, and the font drawn into it, come only with
// the first command that draws.
void needScreen() {
    static bool open = false;
    if (!open && !(open = openHeadlessScreen(0))) {
        std::exit(1);
    }
    // SDL's handlers only queue a quit event, which the tool never reads: SIGINT and SIGTERM
    // end it at once, as before the screen.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

struct Script {
    long line = 0;
    std::vector<std::string> words;

    // Every form strtof takes, through the game's own reader, correctly rounded on every C
    // library (newlib's strtof rounds twice, and takes no "nan(...)").
    float number(std::size_t i) const {
        const std::string &word = words.at(i);
        float value = 0.0f;
        if (!parseFloatWord(word, value)) {
            fail(line, "not a number: " + word);
        }
        return value;
    }
    // Digits only, no sign, from lo to hi: the same on 32- and 64-bit builds, which strtoul
    // is not (it takes a minus sign, and wraps or saturates by the size of a long).
    std::uint64_t count(std::size_t i, std::uint64_t lo, std::uint64_t hi) const {
        const std::string &text = words.at(i);
        std::uint64_t value = 0;
        bool inRange = !text.empty();
        for (char c : text) {
            if (c < '0' || c > '9') {
                fail(line, "not a whole number: " + text);
            }
            const unsigned digit = static_cast<unsigned>(c - '0');
            inRange = inRange && value <= (hi - digit) / 10;
            value = inRange ? value * 10 + digit : value;
        }
        if (text.empty() || !inRange || value < lo) {
            fail(line, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                           " expected: " + text);
        }
        return value;
    }
    void expect(std::size_t lo, std::size_t hi) const {
        if (words.size() < lo || words.size() > hi) {
            fail(line, "wrong number of arguments for " + words[0]);
        }
    }
};

void setButtons(const std::string &buttons) {
    const auto state = [&](char c) {
        return buttons.find(c) != std::string::npos ? HELD : RELEASED;
    };
    joybuttons[BTN_LEFT] = state('L');
    joybuttons[BTN_RIGHT] = state('R');
    joybuttons[BTN_SELECT] = state('S');
}

// The frames of frame and run: the buttons held as the script says, the speed factor its own.
// Only run's frames set the volume and draw, as the game's do; none is presented.
void frame(const Script &s, bool draw) {
    setButtons(s.words.size() > 2 ? s.words[2] : std::string());
    framevolume = draw ? applyVolumeControls : nullptr;
    framedraw = draw ? drawScene : nullptr;
    advanceFrame(s.number(1));
    ++framecount;
}

// A recorded game through the game's own frame, as the game plays it back: a state line a
// frame, and the verdict on the recorded end last.
void playDemo(const char *path) {
    const std::string problem = readDemo(path);
    if (!problem.empty()) {
        std::fprintf(stderr, "dromlin-replay: %s\n", problem.c_str());
        std::exit(2);
    }
    framevolume = nullptr;
    framedraw = nullptr;
    beginPlayback();
    while (framesRemain()) {
        runFrame(0, nullptr, 0);
        ++framecount;
        printState();
    }
    std::printf("demo %s best %.9g frames %lld\n", playbackReached() ? "reached" : "missed",
                static_cast<double>(highscore), static_cast<long long>(frames));
}

void execute(const Script &s) {
    const std::string &command = s.words[0];
    if (command == "seed") {
        s.expect(2, 2);
        seedRandom(static_cast<unsigned>(s.count(1, 0, 4294967295u)));
    } else if (command == "highscore") {
        s.expect(2, 2);
        highscore = s.number(1);
    } else if (command == "reset") {
        s.expect(1, 1);
        resetRound();
        saveNewHighscore();
    } else if (command == "ball") {
        s.expect(5, 5);
        ballx = s.number(1);
        bally = s.number(2);
        ballvx = s.number(3);
        ballvy = s.number(4);
    } else if (command == "bar") {
        s.expect(5, 5);
        addBar(s.number(1), s.number(2), s.number(3), s.number(4));
    } else if (command == "frame") {
        s.expect(2, 3);
        frame(s, false);
        printState();
    } else if (command == "run") {
        s.expect(3, 4);
        const std::uint64_t n = s.count(1, 1, 4294967295u);
        needScreen();
        Script one = s;
        one.words.erase(one.words.begin() + 1);
        for (std::uint64_t i = 0; i < n; ++i) {
            frame(one, true);
        }
        printState();
    } else if (command == "readvolume") {
        s.expect(1, 1);
        loadVolume();
        std::printf("V %.9g\n", static_cast<double>(volume));
    } else if (command == "draw") {
        s.expect(2, 2);
        needScreen();
        drawScene();
        SDL_SaveBMP(screen, s.words[1].c_str());
    } else if (command == "demo") {
        s.expect(2, 2);
        playDemo(s.words[1].c_str());
    } else {
        fail(s.line, "unknown command: " + command);
    }
}

} // namespace

int main(int, char **) { // the arguments SDL wants of its main on some systems
#ifdef _WIN32
    // The bytes as they are: no line end turned into CR LF or back.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    loadHighscore();

    Script script;
    std::string text;
    while (std::getline(std::cin, text)) {
        ++script.line;
        if (text.find('\0') != std::string::npos) {
            fail(script.line, "a NUL byte in the line");
        }
        if (text.find_first_of("\t\v\f\r") != std::string::npos) {
            fail(script.line, "white space other than spaces in the line");
        }
        // Words apart by spaces only.
        script.words.clear();
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            if (end > at) {
                script.words.push_back(text.substr(at, end - at));
            }
            at = end + 1;
        }
        if (script.words.empty() || text[0] == '#') {
            continue;
        }
        execute(script);
    }
    std::fflush(stdout);
    SDL_Quit();
    return 0;
}
