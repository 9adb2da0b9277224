// The libretro core's costs, through the core as a frontend loads it: one retro_run with its
// picture and sound, a save state taken and given back (run-ahead does both every frame, so
// they must cost well under 1 % of a 16.7 ms frame), and the state's size.
#include "app/libretro/libretro.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void *core;
// Looks the name up in the loaded core. Callers take T from the header's declaration through
// decltype, which names a function without using it, so the benchmark need not link against the
// core.
template <typename T> T entry(const char *name) {
    return reinterpret_cast<T>(dlsym(core, name));
}

// Outlives the call that hands it over, since the core is given a pointer into this string and not
// a copy.
std::string saves;
// Bit n stands for the RetroPad button with id n: left, id 6, is 64.
unsigned held;

// Refuses whatever it does not list. Refused a log interface, the core writes its lines to stderr.
bool environment(unsigned cmd, void *data) {
    switch (cmd) {
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
        return true;
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
        *static_cast<const char **>(data) = saves.c_str();
        return true;
    default:
        return false;
    }
}

bool load() {
    core = dlopen(DROMLIN_CORE, RTLD_NOW | RTLD_LOCAL);
    if (core == nullptr) {
        return false;
    }
    // mkdtemp fills in the X's in place, so this has to be a writable array.
    char folder[] = "/tmp/dromlin-bench-core-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return false;
    }
    saves = folder;
    // Comes before retro_init and retro_load_game, as both ask the frontend for things through
    // this callback.
    entry<decltype(&retro_set_environment)>("retro_set_environment")(environment);
    entry<decltype(&retro_set_video_refresh)>("retro_set_video_refresh")(
        [](const void *data, unsigned, unsigned, size_t) { benchmark::DoNotOptimize(data); });
    entry<decltype(&retro_set_audio_sample_batch)>("retro_set_audio_sample_batch")(
        [](const int16_t *, size_t frames) { return frames; });
    entry<decltype(&retro_set_input_poll)>("retro_set_input_poll")([] {});
    entry<decltype(&retro_set_input_state)>("retro_set_input_state")(
        [](unsigned, unsigned device, unsigned, unsigned id) -> int16_t {
            return device == RETRO_DEVICE_JOYPAD && ((held >> id) & 1) ? 1 : 0;
        });
    entry<decltype(&retro_init)>("retro_init")();
    return entry<decltype(&retro_load_game)>("retro_load_game")(nullptr);
}

// A game well under way: steering to and fro for 20 seconds.
void play(int frames) {
    auto *run = entry<decltype(&retro_run)>("retro_run");
    for (int f = 0; f < frames; ++f) {
        // A cycle of 90 frames: 0 to 29 steer left, 30 to 59 right, 60 to 89 not at all.
        held = (f / 30) % 3 == 0   ? 1u << RETRO_DEVICE_ID_JOYPAD_LEFT
               : (f / 30) % 3 == 1 ? 1u << RETRO_DEVICE_ID_JOYPAD_RIGHT
                                   : 0;
        run();
    }
}

void BM_RetroRun(benchmark::State &state) {
    // Runs before the timed loop, so it is not measured. The library may call this function
    // several times, and the game then goes on from where it stood.
    play(1200);
    auto *run = entry<decltype(&retro_run)>("retro_run");
    int f = 0;
    for (auto _ : state) {
        held = (f++ / 30) % 2 == 0 ? 1u << RETRO_DEVICE_ID_JOYPAD_LEFT
                                   : 1u << RETRO_DEVICE_ID_JOYPAD_RIGHT;
        run();
    }
}
BENCHMARK(BM_RetroRun)->Unit(benchmark::kMicrosecond);

void BM_SerializeAndUnserialize(benchmark::State &state) {
    play(600);
    const size_t size = entry<decltype(&retro_serialize_size)>("retro_serialize_size")();
    auto *save = entry<decltype(&retro_serialize)>("retro_serialize");
    auto *restore = entry<decltype(&retro_unserialize)>("retro_unserialize");
    std::vector<unsigned char> buffer(size);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Giving back the state just taken leaves the game unchanged, so each pass measures the
        // same state.
        if (!save(buffer.data(), size) || !restore(buffer.data(), size)) {
            state.SkipWithError("the state did not go round");
            break;
        }
        benchmark::ClobberMemory();
    }
    // Seconds a pass, times 60 frames, times 100: a pass of 10 microseconds gives 0.06 percent.
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["state_bytes"] = static_cast<double>(size);
    // The share of a 60 Hz frame that doing both every frame takes, in percent.
    state.counters["frame_percent"] =
        spent.count() / static_cast<double>(state.iterations()) * 60.0 * 100.0;
}
BENCHMARK(BM_SerializeAndUnserialize)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    if (!load()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    entry<decltype(&retro_unload_game)>("retro_unload_game")();
    entry<decltype(&retro_deinit)>("retro_deinit")();
    // Only after the unloading, which still saves the volume into this folder.
    std::system(("rm -rf '" + saves + "'").c_str());
    return 0;
}
