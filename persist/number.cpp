// The number file format shared by the two files: one decimal number (correctly rounded to
// single precision however long it is, with bounded memory) and two line feeds. Its reading
// is the same on every C library: glibc's, newlib's, musl's and the browser's alike.
#include "persist/persist.h"
#include "persist/system.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace dromlin {

// ---- Reading ----

namespace {

// The double nearest a plain decimal number ("+ddd...e-ddd"). Windows's C library does not
// round every one correctly; libstdc++'s from_chars does.
double nearestDouble(const char *text) {
#ifdef _WIN32
    double d = 0.0;
    const char *end = text + std::strlen(text);
    const bool negative = *text == '-';
    const auto [rest, error] = std::from_chars(text + 1, end, d);
    if (error == std::errc::result_out_of_range) {
        // Beyond the doubles: an exponent that large overflows, one that small underflows.
        const char *e = std::strchr(text, 'e');
        d = e != nullptr && e[1] != '-' ? HUGE_VAL : 0.0;
    }
    (void)rest;
    return negative ? -d : d;
#else
    // The C locale's decimal point whatever the player's locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text, nullptr, c);
#endif
}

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
        // A plain decimal number by now: no "inf", "nan" or hexadecimal form to convert.
        const float value = settle(nearestDouble(text), power);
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
    const int fd = openFile(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

} // namespace dromlin
