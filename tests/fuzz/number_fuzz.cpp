// libFuzzer target: the number reader of the volume and score files. It must never read past
// its input, and must yield either the value the target had or the correctly rounded float of
// the longest prefix that the file grammar accepts.
#include "persist/persist.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

// The grammar, written a second time in another way: white space, then
// [+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?, the longest such prefix; 0 for none.
// A loop over the text, so that no input is too long for it (a regex engine's recursion
// overflowed the stack on a few thousand digits).
std::size_t acceptedPrefix(const char *text, std::size_t size, std::size_t &start) {
    const auto digits = [&](std::size_t at) {
        std::size_t end = at;
        while (end < size && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        return end;
    };
    std::size_t at = 0;
    while (at < size && std::strchr(" \t\n\v\f\r", text[at]) != nullptr && text[at] != '\0') {
        ++at;
    }
    start = at;
    if (at < size && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    const std::size_t whole = digits(at);
    std::size_t end = whole;
    if (end < size && text[end] == '.') {
        const std::size_t fraction = digits(end + 1);
        if (whole == at && fraction == end + 1) {
            return 0; // a point with no digit on either side
        }
        end = fraction;
    } else if (whole == at) {
        return 0; // no digit at all
    }
    if (end < size && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < size && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        const std::size_t last = digits(exponent);
        if (last > exponent) {
            end = last;
        }
    }
    return end - start;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const char *text = reinterpret_cast<const char *>(data);
    const float before = -12345.5f;
    float target = before;
    const bool read = dromlin::parseNumber(text, size, target);

    std::size_t start = 0;
    const std::size_t length = acceptedPrefix(text, size, start);
    const bool matched = length > 0;
    float expected = before;
    bool inRange = false;
    if (matched) {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        const std::string accepted(text + start, length);
        errno = 0;
        const float value = strtof_l(accepted.c_str(), nullptr, c);
        inRange = !(errno == ERANGE && std::isinf(value));
        if (inRange) {
            expected = value;
        }
    }
    if (read != (matched && inRange) || std::memcmp(&target, &expected, sizeof target) != 0 ||
        !std::isfinite(target)) {
        std::fprintf(stderr, "read %d, got %.9g, expected %.9g\n", read,
                     static_cast<double>(target), static_cast<double>(expected));
        std::abort();
    }
    return 0;
}
