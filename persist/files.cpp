#include "game/game.h"
#include "persist/persist.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dromlin {

float volume = 30.0f;

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text is checked against the file grammar first, so strtof only ever sees a plain
// decimal number: no "inf", "nan" or hexadecimal forms, and the C locale's decimal point.
float toFloat(const std::string &number, bool &inRange) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    errno = 0;
    const float value = strtof_l(number.c_str(), nullptr, c);
    // Underflow rounds to the nearest float (zero or subnormal); only overflow is refused.
    inRange = !(errno == ERANGE && std::isinf(value));
    return value;
}

constexpr std::size_t CHUNK = 4096; // bytes per read

} // namespace

bool parseNumber(const char *text, std::size_t length, float &target) {
    std::size_t i = 0;
    while (i < length && isSpace(text[i])) {
        ++i;
    }
    const std::size_t begin = i;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    bool point = false;
    for (; i < length; ++i) {
        if (isDigit(text[i])) {
            ++digits;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return false;
    }
    // An exponent counts only with at least one digit: "1e+" reads as 1.
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < length && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < length && isDigit(text[j])) {
            while (j < length && isDigit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    bool inRange = false;
    const float value = toFloat(std::string(text + begin, i - begin), inRange);
    if (!inRange) {
        return false;
    }
    target = value;
    return true;
}

std::string formatNumber(float value) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%g\n\n", static_cast<double>(value));
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

void readNumberFile(const char *name, float &target) {
    // Non-blocking, and regular files only: a FIFO or a directory of that name is skipped.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info;
    std::string text;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char chunk[CHUNK];
        ssize_t got;
        while ((got = read(fd, chunk, sizeof chunk)) > 0) {
            text.append(chunk, static_cast<std::size_t>(got));
        }
    }
    close(fd);
    parseNumber(text.data(), text.size(), target);
}

namespace {

// name + ".new" in buffer, without touching the heap: a save happens inside a frame.
bool temporaryName(const char *name, char (&buffer)[256]) {
    const int n = std::snprintf(buffer, sizeof buffer, "%s%s", name, TEMPORARY_SUFFIX);
    return n > 0 && static_cast<std::size_t>(n) < sizeof buffer;
}

// The bytes of value, synced, in the file temporary; on failure no such file is left.
bool writeSynced(const char *temporary, float value) {
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const std::string bytes = formatNumber(value); // at most 14 bytes: no heap
    bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // On disk before the rename; a file system that cannot sync at all is no reason to drop
    // the save, but one that failed to write the bytes is.
    written = written && (fsync(fd) == 0 || errno == EINVAL);
    if (close(fd) != 0 || !written) {
        unlink(temporary);
        return false;
    }
    return true;
}

} // namespace

bool writeTemporary(const char *name, float value) {
    char temporary[256];
    return temporaryName(name, temporary) && writeSynced(temporary, value);
}

// Truncating the file and then writing it would leave an empty file, and the best score
// lost, if the console were switched off in between; a rename replaces it in one step.
void writeNumberFile(const char *name, float value) {
    char temporary[256];
    if (!temporaryName(name, temporary) || !writeSynced(temporary, value)) {
        return;
    }
    if (rename(temporary, name) != 0) {
        unlink(temporary);
        return;
    }
    const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

void loadVolume() {
    readNumberFile(VOLUME_FILE, volume);
}

void loadHighscore() {
    readNumberFile(SCORE_FILE, highscore);
    resetRound();
}

void saveHighscore() {
    writeNumberFile(SCORE_FILE, highscore);
}

void saveVolume() {
    writeNumberFile(VOLUME_FILE, volume);
}

} // namespace dromlin
