#include "game/game.h"
#include "persist/persist.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dromlin {

float volume = DEFAULT_VOLUME;

// ---- Reading ----

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Enough significant digits to tell apart every pair of neighbouring floats and the halfway
// point between them (those need at most 112); digits beyond it only ever matter through
// whether any of them is non-zero.
constexpr int KEPT_DIGITS = 200;
// Far beyond any exponent that leaves a float other than 0 or infinity, yet far from overflow
// when added to the scale of a file of any size.
constexpr long long EXPONENT_CAP = 100000000000000000LL;

// The number at the start of a text that arrives in pieces, gathered in bounded memory: the
// first KEPT_DIGITS significant digits, a sticky digit standing for the rest, and the power
// of ten that places them. value = sign digits x 10^(scale + exponent).
struct Scanner {
    enum Stage { SPACE, MANTISSA, EXPONENT_MARK, EXPONENT_SIGN, EXPONENT_DIGITS, DONE };
    Stage stage = SPACE;
    bool negative = false;
    bool signSeen = false;
    bool point = false;
    long long mantissaDigits = 0; // digits of the mantissa, leading zeros included
    char digits[KEPT_DIGITS];
    int kept = 0;
    bool sticky = false; // a dropped digit was not zero
    long long scale = 0;
    bool exponentNegative = false;
    long long exponent = 0;
    bool exponentDigits = false;

    void digit(char c) {
        ++mantissaDigits;
        if (kept == 0 && c == '0') {
            scale -= point ? 1 : 0; // a leading zero places the digits after it, nothing more
        } else if (kept < KEPT_DIGITS) {
            digits[kept++] = c;
            scale -= point ? 1 : 0;
        } else {
            sticky = sticky || c != '0';
            scale += point ? 0 : 1;
        }
    }

    // Takes the next character; false once the number has ended.
    bool feed(char c) {
        switch (stage) {
        case SPACE:
            if (isSpace(c)) {
                return true;
            }
            stage = MANTISSA;
            if (c == '+' || c == '-') {
                negative = c == '-';
                signSeen = true;
                return true;
            }
            return feed(c);
        case MANTISSA:
            if (isDigit(c)) {
                digit(c);
                return true;
            }
            if (c == '.' && !point) {
                point = true;
                return true;
            }
            if ((c == 'e' || c == 'E') && mantissaDigits > 0) {
                stage = EXPONENT_MARK;
                return true;
            }
            break;
        case EXPONENT_MARK:
            if (c == '+' || c == '-') {
                exponentNegative = c == '-';
                stage = EXPONENT_SIGN;
                return true;
            }
            [[fallthrough]];
        case EXPONENT_SIGN:
        case EXPONENT_DIGITS:
            if (isDigit(c)) {
                stage = EXPONENT_DIGITS;
                exponentDigits = true;
                exponent = exponent < EXPONENT_CAP ? exponent * 10 + (c - '0') : EXPONENT_CAP;
                return true;
            }
            break;
        case DONE:
            return false;
        }
        stage = DONE;
        return false;
    }

    // The number read, correctly rounded: false when there is none or it overflows a float.
    bool finish(float &target) const {
        if (mantissaDigits == 0) {
            return false;
        }
        // An exponent counts only with at least one digit: "1e+" reads as 1.
        const long long e = exponentDigits ? (exponentNegative ? -exponent : exponent) : 0;
        long long power = scale + e - (sticky ? 1 : 0);
        power = power > 999999999 ? 999999999 : power < -999999999 ? -999999999 : power;
        char text[KEPT_DIGITS + 32];
        int n = 0;
        text[n++] = negative ? '-' : '+';
        if (kept == 0) {
            text[n++] = '0';
        }
        std::memcpy(text + n, digits, static_cast<std::size_t>(kept));
        n += kept;
        if (sticky) {
            text[n++] = '1';
        }
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "e%lld", power);
        // The C locale's decimal point whatever the player's locale; the text is a plain
        // decimal number by now, so strtod sees no "inf", "nan" or hexadecimal form.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        const float value = settle(strtod_l(text, nullptr, c), power);
        // Underflow rounds to the nearest float (zero or subnormal); only overflow is refused.
        if (std::isinf(value)) {
            return false;
        }
        target = value;
        return true;
    }

    // The float nearest the number from its double d, correctly rounded. Not every C library
    // rounds strtof once (newlib's converts strtod's double), and a double rounded again to a
    // float errs exactly where the double fell on the midpoint of two floats while the number
    // itself lies off it: there the digits decide. power places them as in finish.
    float settle(double d, long long power) const {
        const float near = static_cast<float>(d); // infinity past the largest float's midpoint
        const double magnitude = std::fabs(d);
        const double beyond = std::ldexp(1.0, 128); // where the float after the largest would be
        // The neighbouring floats below and above the magnitude, as doubles.
        double below, above;
        if (std::isinf(near)) {
            below = FLT_MAX;
            above = beyond;
        } else {
            const float nearest = std::fabs(near);
            if (static_cast<double>(nearest) == magnitude) {
                return near; // a float itself: nothing to settle
            }
            const float next =
                std::nextafter(nearest, static_cast<double>(nearest) < magnitude ? INFINITY : 0.0f);
            below = std::fmin(static_cast<double>(nearest), static_cast<double>(next));
            above = std::isinf(next)
                        ? beyond
                        : std::fmax(static_cast<double>(nearest), static_cast<double>(next));
        }
        // Exact: two neighbouring floats' sum fits a double.
        if (magnitude != (below + above) / 2) {
            return near;
        }
        const int order = compareWith(magnitude, power);
        if (order == 0) {
            return near; // on the midpoint itself: to even, as the conversion did
        }
        const double chosen = order > 0 ? above : below;
        const float result = chosen == beyond ? INFINITY : static_cast<float>(chosen);
        return negative ? -result : result;
    }

    // -1, 0 or 1 as the number's magnitude is below, at or above a positive double's, digit by
    // digit (a float's midpoint has at most 112 significant digits, well within those kept).
    int compareWith(double value, long long power) const {
        char exact[1100];
        std::snprintf(exact, sizeof exact, "%.900e", value);
        const char *exponentAt = std::strchr(exact, 'e');
        const long long valueExponent = std::atoll(exponentAt + 1);
        char valueDigits[1000];
        int valueCount = 0;
        for (const char *p = exact; p < exponentAt; ++p) {
            if (isDigit(*p)) {
                valueDigits[valueCount++] = *p;
            }
        }
        // The number's digits: the kept ones, then the sticky one.
        char own[KEPT_DIGITS + 1];
        int ownCount = 0;
        for (int i = 0; i < kept; ++i) {
            own[ownCount++] = digits[i];
        }
        if (sticky) {
            own[ownCount++] = '1';
        }
        if (ownCount == 0) {
            return -1; // zero
        }
        const long long ownExponent = power + ownCount - 1;
        if (ownExponent != valueExponent) {
            return ownExponent < valueExponent ? -1 : 1;
        }
        for (int i = 0; i < std::max(ownCount, valueCount); ++i) {
            const char a = i < ownCount ? own[i] : '0', b = i < valueCount ? valueDigits[i] : '0';
            if (a != b) {
                return a < b ? -1 : 1;
            }
        }
        return 0;
    }
};

constexpr std::size_t CHUNK = 4096; // bytes per read

} // namespace

bool parseNumber(const char *text, std::size_t length, float &target) {
    Scanner scanner;
    for (std::size_t i = 0; i < length && scanner.feed(text[i]); ++i) {
    }
    return scanner.finish(target);
}

void readNumberFile(const char *name, float &target) {
    // Non-blocking, and regular files only: a FIFO or a directory of that name is skipped.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info;
    Scanner scanner;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char chunk[CHUNK];
        bool more = true;
        ssize_t got;
        while (more && (got = read(fd, chunk, sizeof chunk)) > 0) {
            for (ssize_t i = 0; i < got && more; ++i) {
                more = scanner.feed(chunk[i]);
            }
        }
    }
    close(fd);
    scanner.finish(target);
}

bool isDecimalWord(const std::string &word) {
    std::size_t at = word[0] == '+' || word[0] == '-' ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    for (; at < word.size(); ++at) {
        if (word[at] >= '0' && word[at] <= '9') {
            ++digits;
        } else if (word[at] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
        at += at + 1 < word.size() && (word[at + 1] == '+' || word[at + 1] == '-') ? 2 : 1;
        const std::size_t first = at;
        while (at < word.size() && word[at] >= '0' && word[at] <= '9') {
            ++at;
        }
        if (at == first) {
            return false;
        }
    }
    return at == word.size();
}

namespace {

bool sameLetters(const std::string &word, std::size_t at, const char *lower) {
    for (std::size_t i = 0; lower[i] != '\0'; ++i, ++at) {
        if (at >= word.size() || (word[at] | 0x20) != lower[i]) {
            return false;
        }
    }
    return true;
}

int hexDigit(char c) {
    return c >= '0' && c <= '9'                     ? c - '0'
           : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                    : -1;
}

// A hexadecimal number from at (after its "0x") to the word's end, correctly rounded to a
// float; false where the word holds anything else.
bool parseHex(const std::string &word, std::size_t at, bool negative, float &value) {
    std::uint64_t mantissa = 0; // the first 15 digits, 60 bits
    bool sticky = false;        // a digit beyond them was not 0
    long long exponent = 0;     // value = mantissa x 2^exponent
    int digits = 0, kept = 0;
    bool point = false;
    for (; at < word.size(); ++at) {
        const int d = hexDigit(word[at]);
        if (d >= 0) {
            ++digits;
            if (kept < 15) {
                mantissa = mantissa << 4 | static_cast<unsigned>(d);
                kept += mantissa != 0 ? 1 : 0;
                exponent -= point ? 4 : 0;
            } else {
                sticky = sticky || d != 0;
                exponent += point ? 0 : 4;
            }
        } else if (word[at] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (at < word.size() && (word[at] | 0x20) == 'p') {
        ++at;
        const bool down = at < word.size() && word[at] == '-';
        at += at < word.size() && (word[at] == '+' || word[at] == '-') ? 1 : 0;
        long long power = 0;
        const std::size_t first = at;
        for (; at < word.size() && word[at] >= '0' && word[at] <= '9'; ++at) {
            power = power < 100000 ? power * 10 + (word[at] - '0') : power;
        }
        if (at == first) {
            return false;
        }
        exponent += down ? -power : power;
    }
    if (at != word.size()) {
        return false;
    }
    if (mantissa == 0) {
        value = negative ? -0.0f : 0.0f;
        return true;
    }
    int top = 63;
    while ((mantissa >> top & 1) == 0) {
        --top;
    }
    const long long lead = exponent + top; // the power of two of the leading bit
    if (lead > 127) {
        value = negative ? -INFINITY : INFINITY;
        return true;
    }
    // The weight of the float's last bit: 24 bits below a normal number's lead, 2^-149 below.
    const long long last = std::max(lead - 23, -149LL);
    const long long shift = last - exponent;
    std::uint64_t significand;
    if (shift <= 0) {
        significand = mantissa << -shift; // exact: at most 24 bits
    } else if (shift > 62) {
        significand = 0; // below half of the smallest float
    } else {
        significand = mantissa >> shift;
        const std::uint64_t rest = mantissa & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        // To nearest; a tie (nothing dropped beyond the half) to even.
        if (rest > half || (rest == half && (sticky || (significand & 1) != 0))) {
            ++significand;
        }
    }
    const float magnitude = std::ldexp(static_cast<float>(significand), static_cast<int>(last));
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

bool parseFloatWord(const std::string &word, float &value) {
    if (word.empty()) {
        return false;
    }
    const bool negative = word[0] == '-';
    const std::size_t at = word[0] == '+' || word[0] == '-' ? 1 : 0;
    if (isDecimalWord(word)) {
        if (!parseNumber(word.data(), word.size(), value)) {
            value = negative ? -INFINITY : INFINITY; // beyond the float range, as strtof says
        }
        return true;
    }
    if (word.size() > at + 2 && word[at] == '0' && (word[at + 1] | 0x20) == 'x') {
        return parseHex(word, at + 2, negative, value);
    }
    if ((word.size() == at + 3 && sameLetters(word, at, "inf")) ||
        (word.size() == at + 8 && sameLetters(word, at, "infinity"))) {
        value = negative ? -INFINITY : INFINITY;
        return true;
    }
    if (sameLetters(word, at, "nan")) {
        std::size_t end = at + 3;
        if (end < word.size() && word[end] == '(') {
            ++end;
            while (end < word.size() &&
                   (std::isalnum(static_cast<unsigned char>(word[end])) != 0 || word[end] == '_')) {
                ++end;
            }
            if (end >= word.size() || word[end] != ')') {
                return false;
            }
            ++end;
        }
        if (end != word.size()) {
            return false;
        }
        value = std::copysign(std::numeric_limits<float>::quiet_NaN(), negative ? -1.0f : 1.0f);
        return true;
    }
    return false;
}

// ---- Writing ----

std::string formatNumber(float value) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%g\n\n", static_cast<double>(value));
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

namespace {

// Paths are built in stack buffers: a save happens inside a frame, which touches no heap.
// Linux's PATH_MAX, which not every C library's headers give.
constexpr int PATH_LIMIT = 4096;
using Path = char[PATH_LIMIT];

bool join(Path out, const char *a, const char *b) {
    const int n = std::snprintf(out, PATH_LIMIT, "%s%s", a, b);
    return n > 0 && n < PATH_LIMIT;
}

// The file that name finally stands for, following symbolic links (which may dangle).
bool resolveLinks(const char *name, Path out) {
    if (!join(out, name, "")) {
        return false;
    }
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (lstat(out, &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        Path link;
        const ssize_t n = readlink(out, link, sizeof link - 1);
        if (n < 0) {
            return false;
        }
        link[n] = '\0';
        Path next;
        const char *slash = std::strrchr(out, '/');
        if (link[0] == '/' || slash == nullptr) {
            if (!join(next, link, "")) {
                return false;
            }
        } else {
            const int dir = static_cast<int>(slash - out) + 1;
            const int m = std::snprintf(next, PATH_LIMIT, "%.*s%s", dir, out, link);
            if (m <= 0 || m >= PATH_LIMIT) {
                return false;
            }
        }
        std::memcpy(out, next, PATH_LIMIT);
    }
    return false; // a loop of links
}

// The folder that holds path.
void folderOf(const char *path, Path dir) {
    const char *slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        join(dir, ".", "");
    } else {
        std::snprintf(dir, PATH_LIMIT, "%.*s", static_cast<int>(slash - path) + 1, path);
    }
}

void syncDirectoryOf(const char *path) {
    Path dir;
    folderOf(path, dir);
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The bytes of value on disk through fd; a file system that cannot sync at all is no reason
// to drop the save, but one that failed to take the bytes is.
bool putBytes(int fd, float value) {
    const std::string bytes = formatNumber(value); // at most 14 bytes: kept in the string itself
    const ssize_t n = static_cast<ssize_t>(bytes.size());
    return pwrite(fd, bytes.data(), bytes.size(), 0) == n && ftruncate(fd, n) == 0 &&
           (fsync(fd) == 0 || errno == EINVAL);
}

// Another game of the same player may save at the same moment: the lock keeps the two
// writes from interleaving. Readers take no lock; they stop at the first line feed.
bool rewriteInPlace(int fd, float value) {
    flock(fd, LOCK_EX);
    const bool written = putBytes(fd, value);
    flock(fd, LOCK_UN);
    return written;
}

// The temporaries of one target: target.new.0 to target.new.7, so that saves of several
// games at once each have their own, and the clean-up finds them without reading the folder.
constexpr int TEMPORARIES = 8;
bool temporaryName(const char *target, int n, Path out) {
    const int m = std::snprintf(out, PATH_LIMIT, "%s%s.%d", target, TEMPORARY_SUFFIX, n);
    return m > 0 && m < PATH_LIMIT;
}

// Whether the open file holds exactly what a save writes, a number in the file's format, or
// nothing yet (a save killed between making its temporary and writing it).
bool holdsASavedNumber(int fd, const struct stat &info) {
    char bytes[32];
    if (info.st_size == 0) {
        return true;
    }
    if (info.st_size < 0 || info.st_size >= static_cast<off_t>(sizeof bytes)) {
        return false;
    }
    const ssize_t n = read(fd, bytes, sizeof bytes); // just opened: from its start
    float value = 0.0f;
    return n == info.st_size && parseNumber(bytes, static_cast<std::size_t>(n), value) &&
           formatNumber(value) == std::string(bytes, static_cast<std::size_t>(n));
}

// A temporary that nobody holds locked was left by a save that never ended (the game was
// killed): removed, but only where it is unmistakably one the game made: a regular file of the
// player's, holding a saved number or nothing, under a temporary's name. Anything else of that name
// (a file of somebody else's beside a linked target) is left alone. Another save's, still locked,
// is passed by; so is a name that no longer stands for the file locked here (its save has renamed
// it, and another has taken the name). Only at start-up: a save that removed stale ones in its way
// could take a name from under a save about to rename it.
void removeIfStale(const char *temporary) {
    const int fd = open(temporary, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat locked, named;
    if (fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && locked.st_uid == geteuid() &&
        holdsASavedNumber(fd, locked) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(temporary, &named) == 0 && named.st_ino == locked.st_ino &&
        named.st_dev == locked.st_dev) {
        unlink(temporary);
    }
    close(fd);
}

// A new file beside target that no other save is using, with the given mode (the umask
// applies, as to a plain open); its name goes into temporary. It stays locked until it is
// closed, so that the clean-up at start-up passes it by.
int createTemporary(const char *target, mode_t mode, Path temporary) {
    for (int n = 0; n < TEMPORARIES; ++n) {
        if (!temporaryName(target, n, temporary)) {
            return -1;
        }
        const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue; // another save's, or a stale one for the next start-up
            }
            return -1;
        }
        flock(fd, LOCK_EX);
        // A clean-up that came between the open and the lock has removed it: the next name.
        struct stat mine, there;
        if (fstat(fd, &mine) == 0 && stat(temporary, &there) == 0 && mine.st_ino == there.st_ino &&
            mine.st_dev == there.st_dev) {
            return fd;
        }
        close(fd);
    }
    return -1;
}

// The new bytes synced in a new temporary beside target: its descriptor, still locked, or -1
// (leaving no temporary) on failure.
int writeSynced(const char *target, mode_t mode, bool keepMode, float value, Path temporary) {
    const int fd = createTemporary(target, mode, temporary);
    if (fd < 0) {
        return -1;
    }
    // The new file keeps the old one's permissions.
    if ((!keepMode || fchmod(fd, mode) == 0) && putBytes(fd, value)) {
        return fd;
    }
    unlink(temporary); // while it is still locked: no other save can have taken the name
    close(fd);
    return -1;
}

} // namespace

bool writeTemporary(const char *name, float value, std::string &path) {
    Path temporary;
    const int fd = writeSynced(name, 0666, false, value, temporary);
    if (fd < 0 || close(fd) != 0) {
        return false;
    }
    path = temporary;
    return true;
}

void removeStaleTemporaries(const char *name) {
    Path target, folder, targetfolder;
    if (!resolveLinks(name, target)) {
        return;
    }
    // Only in the game's own folder: beside a linked file elsewhere, files of those names may
    // be somebody else's.
    folderOf(name, folder);
    folderOf(target, targetfolder);
    struct stat own, there;
    if (stat(folder, &own) != 0 || stat(targetfolder, &there) != 0 || own.st_dev != there.st_dev ||
        own.st_ino != there.st_ino) {
        return;
    }
    for (int n = -1; n < TEMPORARIES; ++n) {
        Path temporary;
        // -1: the one name that earlier versions gave their temporary, target.new.
        if (n < 0 ? join(temporary, target, TEMPORARY_SUFFIX)
                  : temporaryName(target, n, temporary)) {
            removeIfStale(temporary);
        }
    }
}

// Truncating the file and then writing it would leave an empty file, and the best score
// lost, if the console were switched off in between; a rename replaces it in one step. A
// file that only the game's own open could write (a read-only directory, another owner, more
// than one name) is rewritten in place instead: the new bytes over the old, then the length
// cut, so that a reader stopping at the line feed sees the old value or the new at any time.
bool writeNumberFile(const char *name, float value) {
    Path target;
    if (!resolveLinks(name, target)) {
        return false;
    }
    // The open that a plain save would make decides, without truncating anything yet. Another
    // game's save may rename a new file over the one just opened: one that no name stands for
    // any more is let go for the file that replaced it.
    int existing = -1;
    struct stat info;
    for (int tries = 0;; ++tries) {
        existing = open(target, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (existing < 0) {
            if (errno != ENOENT) {
                return false; // read-only, another user's, a directory, a FIFO without a reader...
            }
            info.st_mode = 0666; // a new file, as a plain open would create it
            break;
        }
        if (fstat(existing, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(existing);
            return false;
        }
        if (info.st_nlink > 0 || tries == 8) {
            break;
        }
        close(existing);
    }
    const bool replaceable = existing < 0 || (info.st_uid == geteuid() && info.st_nlink == 1);
    bool replaced = false;
    Path temporary;
    const int fd = replaceable
                       ? writeSynced(target, info.st_mode & 07777, existing >= 0, value, temporary)
                       : -1;
    if (fd >= 0) {
        // Renamed while still locked, so that no clean-up can take it away in between.
        replaced = rename(temporary, target) == 0;
        if (!replaced) {
            unlink(temporary);
        }
        replaced = close(fd) == 0 && replaced; // a close that fails may have lost the bytes
        if (replaced) {
            syncDirectoryOf(target);
        }
    }
    if (!replaced && existing >= 0) {
        replaced = rewriteInPlace(existing, value);
    }
    if (existing >= 0) {
        close(existing);
    }
    return replaced;
}

// ---- The game's own lines ----

namespace {
void toStandardError(const char *line) {
    std::fprintf(stderr, "dromlin: %s\n", line);
}
} // namespace

void (*sayline)(const char *line) = toStandardError;

void say(const char *format, ...) {
    char line[1024];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    sayline(line);
}

// ---- The two files ----

namespace {
// Made once, when the folder is given: a save happens inside a frame, which touches no heap.
std::string volumepath = VOLUME_FILE;
std::string scorepath = SCORE_FILE;
std::string lockpath = std::string(SCORE_FILE) + LOCK_SUFFIX;
bool bestunsaved;  // a new best waits for the lock (another game is saving)
bool toldunsaved;  // a best that could not be saved is told once a game
bool toldunlocked; // so is a folder where no lock can be had

enum class Lock { TAKEN, BUSY, NONE };

// The lock that every game's save of the best takes, tried without waiting: the folder's own,
// or where the folder cannot be opened or locked (no read permission, a file system without
// flock), a lock file of the game's beside the score file, locked as POSIX locks are.
Lock lockScoreFolder(int &fd) {
    Path folder;
    folderOf(scorePath(), folder);
    fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return Lock::TAKEN;
        }
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        if (busy) {
            return Lock::BUSY;
        }
    }
    fd = open(lockpath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &whole) == 0) {
            return Lock::TAKEN;
        }
        const bool busy = errno == EAGAIN || errno == EACCES;
        close(fd);
        if (busy) {
            return Lock::BUSY;
        }
    }
    fd = -1;
    return Lock::NONE;
}

// The save itself, the lock tried once: false when another game holds it (try again later).
// The file keeps the higher of its best and this game's; the game keeps its own either way.
bool trySavingBest() {
    int lock = -1;
    const Lock got = lockScoreFolder(lock);
    if (got == Lock::BUSY) {
        return false;
    }
    float stored = -INFINITY;
    readNumberFile(scorePath(), stored);
    // Where another game's save holds as much or more, there is nothing to write.
    if (storedBestIsLower(stored)) {
        if (!writeNumberFile(scorePath(), highscore)) {
            if (!toldunsaved) {
                toldunsaved = true;
                const std::string kept = formatNumber(highscore);
                say("the best score %s could not be saved in \"%s\"",
                    kept.substr(0, kept.find('\n')).c_str(), scorePath());
            }
        } else if (got == Lock::NONE && !toldunlocked) {
            toldunlocked = true;
            say("no lock can be had beside \"%s\": two games saving at once may lose a best",
                scorePath());
        }
    }
    if (lock >= 0) {
        close(lock); // and the lock with it
    }
    return true;
}
} // namespace

void keepFilesIn(const std::string &folder) {
    const std::string prefix = folder.empty() ? "" : folder + "/";
    volumepath = prefix + VOLUME_FILE;
    scorepath = prefix + SCORE_FILE;
    lockpath = scorepath + LOCK_SUFFIX;
}

const char *volumePath() {
    return volumepath.c_str();
}

const char *scorePath() {
    return scorepath.c_str();
}

void loadVolume() {
    readNumberFile(volumePath(), volume);
    removeStaleTemporaries(volumePath());
}

void loadHighscore() {
    readNumberFile(scorePath(), highscore);
    removeStaleTemporaries(scorePath());
    toldunsaved = false;
    toldunlocked = false;
    bestunsaved = false;
    resetRound();
    saveNewHighscore();
}

// The file's six digits are the measure: 308.999847 is stored as 309, which is this game's own
// best, not a lower one.
bool storedBestIsLower(float stored) {
    const std::string kept = formatNumber(highscore);
    float own = highscore;
    parseNumber(kept.data(), kept.size(), own);
    return !(stored >= own);
}

void saveHighscore() {
    bestunsaved = !replaying && !trySavingBest(); // nothing of a playback is saved
}

void saveNewHighscore() {
    if (newhighscore) {
        newhighscore = false;
        bestunsaved = true;
    }
    if (bestunsaved) {
        saveHighscore();
    }
}

void finishSavingBest() {
    // Another game's save takes a moment (its sync); one that holds the lock for longer than
    // this is not waited for.
    for (int tries = 0; bestunsaved && tries < 150; ++tries) {
        saveHighscore();
        if (bestunsaved) {
            const timespec moment = {0, 20000000};
            nanosleep(&moment, nullptr);
        }
    }
    if (bestunsaved && !toldunsaved) {
        toldunsaved = true;
        const std::string kept = formatNumber(highscore);
        say("the best score %s could not be saved in \"%s\": another game held it locked",
            kept.substr(0, kept.find('\n')).c_str(), scorePath());
    }
    bestunsaved = false;
}

void saveVolume() {
    if (replaying) {
        return;
    }
    writeNumberFile(volumePath(), volume);
}

} // namespace dromlin
