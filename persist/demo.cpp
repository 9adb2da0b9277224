// Recorded games: a text file of the seed, the starting best score and volume, then one line
// a frame with its measured milliseconds and the button events it drained, then the final
// best score and the count of frames. Written a line at a time as the game runs, read whole
// and checked before a playback begins.
#include "game/game.h"
#include "persist/persist.h"
#include "persist/system.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace dromlin {

bool replaying;
unsigned demoseed;
float demobest;
float demovolume = DEFAULT_VOLUME;
float demofinalbest;
std::int64_t demoframes;
std::vector<std::int32_t> demoms;
std::vector<std::int32_t> demoevents;
std::vector<std::uint32_t> demoeventat;

namespace {

std::FILE *recording;
constexpr std::size_t MAX_LINE = 1024;

// Text from a file, as a message may show it: in quotes, every byte that is not printable
// ASCII (a terminal's escape sequences among them) as \xHH.
std::string quoted(const std::string &text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string numberText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// A whole word of digits no greater than most, into value.
bool readCount(const std::string &word, unsigned long long most, unsigned long long &value) {
    if (word.empty() || word.size() > 20) {
        return false;
    }
    value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > most) {
            return false;
        }
    }
    return true;
}

// A whole word that is a finite decimal number, into value.
bool readFloat(const std::string &word, float &value) {
    float v = 0.0f;
    if (word.empty() || !isDecimalWord(word) || !parseNumber(word.c_str(), word.size(), v) ||
        !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

// The next line of file, its line feed taken off, NUL bytes and all, into text: at most most
// bytes of it. 0 at the end of the file, 1 for a whole line, 2 for one that is too long, 3 for
// a last line without its line feed.
int readLine(std::FILE *file, std::string &text, std::size_t most) {
    text.clear();
    for (int c; (c = std::getc(file)) != EOF;) {
        if (c == '\n') {
            return 1;
        }
        if (text.size() == most) {
            return 2;
        }
        text.push_back(static_cast<char>(c));
    }
    return text.empty() ? 0 : 3;
}

// One frame's events, checked, onto the end of codes: "d<button>" and "u<button>" for tracked
// buttons, and "q", the quit request, last.
bool readEvents(std::istringstream &in, std::vector<std::int32_t> &codes, bool &quit) {
    quit = false;
    for (std::string word; in >> word;) {
        unsigned long long button = 0;
        if (quit) {
            return false; // nothing follows the quit request
        }
        if (word == "q") {
            quit = true;
            codes.push_back(QUIT_EVENT);
        } else if ((word[0] != 'd' && word[0] != 'u') ||
                   !readCount(word.substr(1), JOYBUTTONS_TRACKED - 1, button)) {
            return false;
        } else {
            const auto number = static_cast<std::int32_t>(button);
            codes.push_back(word[0] == 'd' ? number : number + RELEASE_EVENT);
        }
    }
    return true;
}

std::vector<std::string> wordsOf(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

int openRecording(const char *path, int flags) {
    // Without waiting, and a regular file only: a FIFO would wait for a reader, or block the
    // game on every line.
    const int fd =
        openFile(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | flags, 0644);
    struct stat info;
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}
} // namespace

bool canRecordInto(const char *path) {
    const int fd = openRecording(path, O_APPEND);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

bool startRecording(const char *path, const char *game, unsigned seed) {
    // Replaced whole, as the player asked for this file; a crash keeps every line written.
    const int fd = openRecording(path, O_TRUNC);
    if (fd < 0 || (recording = fdopen(fd, "wb")) == nullptr) {
        if (fd >= 0) {
            close(fd);
        }
        return false;
    }
    std::fprintf(recording, "%s %d\ngame %s\nseed %u\nbest %s\nvolume %s\n", DEMO_FORMAT,
                 DEMO_VERSION, game, seed, numberText(highscore).c_str(),
                 numberText(volume).c_str());
    return std::fflush(recording) == 0;
}

void recordFrame(std::int32_t ms, const std::int32_t *events, int count) {
    if (recording == nullptr) {
        return;
    }
    std::fprintf(recording, "f %ld", static_cast<long>(ms));
    for (int i = 0; i < count; ++i) {
        if (events[i] == QUIT_EVENT) {
            std::fputs(" q", recording);
        } else if (events[i] >= RELEASE_EVENT) {
            std::fprintf(recording, " u%d", static_cast<int>(events[i] - RELEASE_EVENT));
        } else {
            std::fprintf(recording, " d%d", static_cast<int>(events[i]));
        }
    }
    std::fputc('\n', recording);
    std::fflush(recording); // on disk as far as a crash of the game goes
}

bool isRecording() {
    return recording != nullptr;
}

bool finishRecording(std::int64_t frames) {
    if (recording == nullptr) {
        return true;
    }
    std::fprintf(recording, "end %s %lld\n", numberText(highscore).c_str(),
                 static_cast<long long>(frames));
    bool kept = std::fflush(recording) == 0 && syncFile(fileno(recording)) == 0;
    kept = std::fclose(recording) == 0 && kept;
    recording = nullptr;
    return kept;
}

std::string readDemo(const char *path) {
    const std::string where = std::string(path) + ":";
    // Opened without waiting, and a regular file only: a FIFO would wait for a writer.
    const int fd = openFile(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return where + "1: cannot be read: " + std::strerror(errno);
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return where + "1: not a regular file (a demo is one)";
    }
    std::FILE *file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        return where + "1: cannot be read: " + std::strerror(errno);
    }
    std::string problem = readDemoFile(file, path);
    std::fclose(file);
    return problem;
}

std::string readDemoFile(std::FILE *file, const char *path) {
    const std::string where = std::string(path) + ":";
    demoms.clear();
    demoevents.clear();
    demoeventat.clear();
    std::string problem;
    long line = 0;
    bool ended = false, quit = false;
    std::string text;
    const auto bad = [&](const std::string &why) {
        problem = where + std::to_string(line) + ": " + why;
    };
    for (int got; problem.empty() && (got = readLine(file, text, MAX_LINE)) != 0;) {
        ++line;
        if (got != 1) {
            bad(got == 2 ? "a line too long for a demo" : "the last line is cut off");
            break;
        }
        if (text.find('\0') != std::string::npos || text.find('\r') != std::string::npos) {
            bad("not a line of text");
            break;
        }
        const std::vector<std::string> words = wordsOf(text);
        unsigned long long count = 0;
        if (line == 1) {
            if (words.size() != 2 || words[0] != DEMO_FORMAT) {
                bad("not a dromlin demo");
            } else if (words[1] != std::to_string(DEMO_VERSION)) {
                bad("a demo of format " + quoted(words[1]) + "; this game plays format " +
                    std::to_string(DEMO_VERSION));
            }
        } else if (line == 2) {
            if (words.size() != 2 || words[0] != "game") {
                bad("expected \"game VERSION\"");
            }
        } else if (line == 3) {
            if (words.size() != 2 || words[0] != "seed" ||
                !readCount(words[1], 4294967295u, count)) {
                bad("expected \"seed N\" with N from 0 to 4294967295");
            }
            demoseed = static_cast<unsigned>(count);
        } else if (line == 4) {
            if (words.size() != 2 || words[0] != "best" || !readFloat(words[1], demobest)) {
                bad("expected \"best SCORE\"");
            }
        } else if (line == 5) {
            if (words.size() != 2 || words[0] != "volume" || !readFloat(words[1], demovolume) ||
                demovolume < 0.0f || demovolume > 100.0f) {
                bad("expected \"volume PERCENT\" from 0 to 100");
            }
        } else if (ended) {
            bad("a line after the end");
        } else if (!words.empty() && words[0] == "f") {
            std::istringstream in(text);
            std::string f, ms;
            in >> f >> ms;
            const std::size_t at = demoevents.size();
            if (quit) {
                bad("a frame after the quit request");
            } else if (!readCount(ms, DEMO_MAX_MS, count)) {
                bad("a frame's milliseconds must be from 0 to " + std::to_string(DEMO_MAX_MS));
            } else if (!readEvents(in, demoevents, quit)) {
                bad("a frame's events are d<button> and u<button> (buttons 0 to " +
                    std::to_string(JOYBUTTONS_TRACKED - 1) + ") and a final q");
            } else if (static_cast<long>(demoms.size()) >= DEMO_MAX_FRAMES) {
                bad("more frames than a demo may hold (" + std::to_string(DEMO_MAX_FRAMES) + ")");
            } else {
                demoms.push_back(static_cast<std::int32_t>(count));
                demoeventat.push_back(static_cast<std::uint32_t>(at));
            }
        } else if (!words.empty() && words[0] == "end") {
            if (words.size() != 3 || !readFloat(words[1], demofinalbest) ||
                !readCount(words[2], static_cast<unsigned long long>(DEMO_MAX_FRAMES), count)) {
                bad("expected \"end BEST FRAMES\"");
            } else if (static_cast<long>(count) != static_cast<long>(demoms.size())) {
                bad("the end counts " + words[2] + " frames; the demo holds " +
                    std::to_string(demoms.size()));
            }
            demoframes = static_cast<std::int64_t>(count);
            ended = true;
        } else {
            bad("expected a frame (\"f MS [EVENTS]\") or the end (\"end BEST FRAMES\")");
        }
    }
    if (problem.empty() && std::ferror(file) != 0) {
        problem = where + std::to_string(line + 1) + ": cannot be read: " + std::strerror(errno);
    }
    if (problem.empty() && line < 5) {
        problem = where + std::to_string(line + 1) + ": the demo ends inside its header";
    } else if (problem.empty() && !ended) {
        problem =
            where + std::to_string(line + 1) + ": the demo ends without its end line (cut off?)";
    }
    return problem;
}

const std::int32_t *demoFrameEvents(std::size_t frame, int &count) {
    const std::size_t start = demoeventat[frame];
    const std::size_t end =
        frame + 1 < demoeventat.size() ? demoeventat[frame + 1] : demoevents.size();
    count = static_cast<int>(end - start);
    return demoevents.data() + start;
}

void startDemoGame() {
    seedRandom(demoseed);
    highscore = demobest;
    volume = demovolume;
    resetRound();
    newhighscore = false; // nothing of a playback is saved
}

} // namespace dromlin
