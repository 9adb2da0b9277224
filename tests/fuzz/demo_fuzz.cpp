// libFuzzer target: the demo reader. Whatever the bytes, it must not read outside them, and a
// demo it takes must hold what a playback relies on: as many frames as its end line counts,
// milliseconds in range, events only of tracked buttons, and the quit request only last.
#include "game/game.h"
#include "persist/persist.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace dromlin;
    std::FILE *file = fmemopen(const_cast<std::uint8_t *>(data), size, "r");
    if (file == nullptr) {
        return 0; // fmemopen takes no empty buffer on every C library
    }
    const std::string problem = readDemoFile(file, "fuzz");
    std::fclose(file);
    if (!problem.empty()) {
        if (problem.compare(0, 5, "fuzz:") != 0 || problem.find('\n') != std::string::npos) {
            std::abort(); // one line, naming the file and its line
        }
        return 0;
    }
    if (static_cast<long>(demoms.size()) != demoframes || demoeventat.size() != demoms.size()) {
        std::abort();
    }
    for (std::size_t frame = 0; frame < demoms.size(); ++frame) {
        if (demoms[frame] < 0 || demoms[frame] > DEMO_MAX_MS) {
            std::abort();
        }
        int count = 0;
        const std::int32_t *events = demoFrameEvents(frame, count);
        for (int i = 0; i < count; ++i) {
            const std::int32_t code = events[i];
            const bool button =
                (code >= 0 && code < JOYBUTTONS_TRACKED) ||
                (code >= RELEASE_EVENT && code < RELEASE_EVENT + JOYBUTTONS_TRACKED);
            const bool lastQuit =
                code == QUIT_EVENT && i == count - 1 && frame + 1 == demoms.size();
            if (!button && !lastQuit) {
                std::abort();
            }
        }
    }
    return 0;
}
