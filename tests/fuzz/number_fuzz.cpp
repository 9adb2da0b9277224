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
#include <regex>
#include <string>

namespace {

// The grammar, written a second time in another way.
const std::regex
    NUMBER(R"(^[ \t\n\v\f\r]*([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?))");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 4096) {
        return -1; // long inputs say nothing new and make the regex slow
    }
    const char *text = reinterpret_cast<const char *>(data);
    const float before = -12345.5f;
    float target = before;
    const bool read = dromlin::parseNumber(text, size, target);

    std::cmatch match;
    const bool matched = std::regex_search(text, text + size, match, NUMBER);
    float expected = before;
    bool inRange = false;
    if (matched) {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        const std::string accepted = match[1].str();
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
