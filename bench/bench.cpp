// dromlin-bench: what a frame costs, beside the floor that the SDL calls it must make set.
#include "app/shell.h" // the start-up is measured too
#include "game/game.h"
#include "gfx/gfx.h"
#include "persist/persist.h"
#include "sound/sound.h"
#include "tools/replay/headless.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace dromlin;

namespace {

// ---- A mid-game state, restored before every measured frame ----

struct Snapshot {
#define DROMLIN_SNAPSHOT_FLOAT(name, word) float name;
    DROMLIN_GAME_FLOATS(DROMLIN_SNAPSHOT_FLOAT)
#undef DROMLIN_SNAPSHOT_FLOAT
    std::vector<Bar> bars;
};

// n bars in rows 45 pixels apart from the bottom edge up, three to a row with two gaps.
Snapshot midGame(int n) {
    Snapshot s{};
    s.ballx = 150;
    s.bally = 120;
    s.ballvx = 0.8f;
    s.ballvy = 0.2f;
    s.score = 1987.5f;
    s.highscore = 2467;
    s.rowdistance = 40;
    for (int i = 0; i < n; ++i) {
        const int row = i / 3;
        const float y = 235.0f - static_cast<float>((row * 45) % 225);
        const float x[3] = {0, 130, 260};
        const float w[3] = {100, 100, 60};
        s.bars.emplace_back(x[i % 3], y, w[i % 3], 10.0f);
    }
    return s;
}

void restore(const Snapshot &s);

void install(const Snapshot &s) {
    clearGame();
    for (const Bar &b : s.bars) {
        addBar(b.x, b.y, b.w, b.h);
    }
    restore(s);
}

// Cheap: same count of bars, so only the moving fields are copied back.
void restore(const Snapshot &s) {
#define DROMLIN_RESTORE_FLOAT(name, word) name = s.name;
    DROMLIN_GAME_FLOATS(DROMLIN_RESTORE_FLOAT)
#undef DROMLIN_RESTORE_FLOAT
    for (int i = 0; i < barcount; ++i) {
        bars[i]->y = s.bars[static_cast<std::size_t>(i)].y;
    }
}

// ---- The floors ----

// (a) the SDL calls alone that drawing this frame makes, with the same rectangles and glyphs.
struct Blit {
    SDL_Rect source;
    SDL_Rect at;
};
std::vector<SDL_Rect> barRects;
std::vector<Blit> blits;

void recordFloor() {
    barRects.clear();
    for (int i = 0; i < barcount; ++i) {
        SDL_Rect r;
        r.x = static_cast<Sint16>(bars[i]->x);
        r.y = static_cast<Sint16>(bars[i]->y);
        r.w = static_cast<Uint16>(bars[i]->w);
        r.h = static_cast<Uint16>(bars[i]->h);
        barRects.push_back(r);
    }
    blits.clear();
    char high[32], now[32];
    std::snprintf(high, sizeof high, "highscore: %i", static_cast<int>(highscore));
    std::snprintf(now, sizeof now, "score:     %i", static_cast<int>(score));
    const std::pair<int, std::string> lines[] = {
        {5, "dromlin - made for the gp2x"}, {15, "press select to exit"}, {25, high}, {35, now}};
    for (const auto &line : lines) {
        int pen = 5;
        for (unsigned char c : line.second) {
            Blit b;
            b.source = fontglyphs[c - 32];
            b.at.x = static_cast<Sint16>(pen);
            b.at.y = static_cast<Sint16>(line.first);
            blits.push_back(b);
            pen += 6;
        }
    }
}

void floorA() {
    SDL_Rect all = {0, 0, 320, 240};
    SDL_FillRect(screen, &all, SDL_MapRGB(screen->format, 255, 255, 255));
    benchmark::DoNotOptimize(SDL_MapRGB(screen->format, 175, 175, 175));
    for (SDL_Rect r : barRects) {
        SDL_FillRect(screen, &r, 0);
    }
    for (Blit b : blits) {
        SDL_UpperBlit(fontimage, &b.source, screen, &b.at);
    }
}

void floorB() {
    std::memset(screen->pixels, 0xFF, 320 * 240 * 2);
}

// The frame as the game runs it, but for presenting: the update, the volume, the drawing.
void drawnFrames() {
    framevolume = applyVolumeControls;
    framedraw = drawScene;
    framepresent = nullptr;
}

// ---- Benchmarks ----

void BM_Frame(benchmark::State &state) {
    const Snapshot s = midGame(25);
    install(s);
    drawnFrames();
    for (auto _ : state) {
        restore(s);
        advanceFrame(1.0f);
        benchmark::ClobberMemory();
    }
    clearGame();
}
BENCHMARK(BM_Frame);

// The frame and both floors, interleaved in one loop so that drift on a shared machine
// falls on all three alike.
void BM_FrameAgainstFloors(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    const Snapshot s = midGame(25);
    install(s);
    updateGame(1.0f); // the rectangles and text of the frame as it is drawn
    recordFloor();
    restore(s);
    drawnFrames();
    Clock::duration inFrame{}, inA{}, inB{};
    for (auto _ : state) {
        restore(s);
        const auto t0 = Clock::now();
        advanceFrame(1.0f);
        const auto t1 = Clock::now();
        floorA();
        const auto t2 = Clock::now();
        floorB();
        const auto t3 = Clock::now();
        benchmark::ClobberMemory();
        inFrame += t1 - t0;
        inA += t2 - t1;
        inB += t3 - t2;
    }
    const double f = std::chrono::duration<double>(inFrame).count();
    state.counters["frame_us"] = f * 1e6 / static_cast<double>(state.iterations());
    state.counters["to_sdl_floor"] = f / std::chrono::duration<double>(inA).count();
    state.counters["to_memset"] = f / std::chrono::duration<double>(inB).count();
    clearGame();
}
BENCHMARK(BM_FrameAgainstFloors)->MinTime(2.0);

void BM_UpdateGame(benchmark::State &state) {
    const Snapshot s = midGame(25);
    install(s);
    for (auto _ : state) {
        restore(s);
        updateGame(1.0f);
        benchmark::ClobberMemory();
    }
    clearGame();
}
BENCHMARK(BM_UpdateGame);

void BM_DrawScene(benchmark::State &state) {
    install(midGame(25));
    for (auto _ : state) {
        drawScene();
        benchmark::ClobberMemory();
    }
    clearGame();
}
BENCHMARK(BM_DrawScene);

void BM_FloorSdlCalls(benchmark::State &state) {
    install(midGame(25));
    updateGame(1.0f);
    recordFloor();
    for (auto _ : state) {
        floorA();
        benchmark::ClobberMemory();
    }
    clearGame();
}
BENCHMARK(BM_FloorSdlCalls);

void BM_FloorMemset(benchmark::State &state) {
    for (auto _ : state) {
        floorB();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorMemset);

void BM_FillDiscBall(benchmark::State &state) {
    for (auto _ : state) {
        drawcolour = 0;
        fillDisc(150, 120, 10);
        drawcolour = 0x8888;
        fillDisc(150, 120, 7);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillDiscBall);

// ---- Scaling with the number of bars ----

void BM_CollideBall(benchmark::State &state) {
    install(midGame(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        float x = 150, y = 228;
        collideBall(x, y, 10);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
    state.SetComplexityN(state.range(0));
    clearGame();
}
BENCHMARK(BM_CollideBall)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN);

void BM_UpdateGameBars(benchmark::State &state) {
    const Snapshot s = midGame(static_cast<int>(state.range(0)));
    install(s);
    for (auto _ : state) {
        restore(s);
        updateGame(1.0f);
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
    clearGame();
}
BENCHMARK(BM_UpdateGameBars)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN);

void BM_ResetRound(benchmark::State &state) {
    const Snapshot s = midGame(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        install(s);
        score = 0;
        state.ResumeTiming();
        resetRound();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ResetRound)->RangeMultiplier(10)->Range(10, MAX_BARS)->Complexity(benchmark::oN);

// ---- Start-up to the first frame ----

// The first frame's length is everything since SDL started: beyond 50 ms its update is
// clamped and the ball jumps. Real media, dummy drivers, a fresh directory each time.
void BM_StartUpToFirstFrame(benchmark::State &state) {
    char dir[] = "/tmp/dromlin-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
        state.SkipWithError("no temporary directory");
        return;
    }
    if (symlink(DROMLIN_SOURCE_DIR "/Media", "Media") != 0) {
        state.SkipWithError("no Media link");
        return;
    }
    SDL_Quit();
    double worst = 0, total = 0;
    for (auto _ : state) {
        // SDL's tick counter starts only at the first SDL_Init of the process, so time it here.
        const auto start = std::chrono::steady_clock::now();
        startUp();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        worst = std::max(worst, ms);
        total += ms;
        state.PauseTiming();
        closeDown(); // the next start-up lets this one's media go
        state.ResumeTiming();
    }
    state.counters["first_frame_ms"] = total / static_cast<double>(state.iterations());
    state.counters["worst_ms"] = worst;
    unlink("Media");
    unlink(VOLUME_FILE);
    if (chdir("/") != 0 || rmdir(dir) != 0) {
        state.SkipWithError("temporary directory left behind");
    }
    // Back to the plain video set-up of the other benchmarks.
    if (chdir(DROMLIN_SOURCE_DIR) != 0 || !openHeadlessScreen(0)) {
        state.SkipWithError("no video afterwards");
    }
}
BENCHMARK(BM_StartUpToFirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond);

// Recording a game: the cost of one frame's line (written and flushed, as the game does), and
// the size of a ten-minute game at 60 frames a second played as the committed demos were:
// their own lines, over and over, to 36,000 frames.
void BM_RecordFrame(benchmark::State &state) {
    const std::string demo = std::string(DROMLIN_SOURCE_DIR) + "/tests/demos/steering.demo";
    if (!readDemo(demo.c_str()).empty()) {
        state.SkipWithError("no committed demo");
        return;
    }
    char path[] = "/tmp/dromlin-bench-demo-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    constexpr long FRAMES = 36000; // ten minutes
    long written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (written % FRAMES == 0 && !startRecording(path, "bench", 1)) {
            state.SkipWithError("cannot record");
            break;
        }
        const std::size_t i = static_cast<std::size_t>(written) % demoms.size();
        int count = 0;
        const std::int32_t *events = demoFrameEvents(i, count);
        state.ResumeTiming();
        recordFrame(demoms[i], events, count);
        if (++written % FRAMES == 0) {
            state.PauseTiming();
            finishRecording(FRAMES);
            state.ResumeTiming();
        }
    }
    finishRecording(written % FRAMES);
    // The size of one whole ten-minute recording, written outside the timing.
    startRecording(path, "bench", 1);
    for (long f = 0; f < FRAMES; ++f) {
        const std::size_t i = static_cast<std::size_t>(f) % demoms.size();
        int count = 0;
        const std::int32_t *events = demoFrameEvents(i, count);
        recordFrame(demoms[i], events, count);
    }
    finishRecording(FRAMES);
    struct stat info = {};
    stat(path, &info);
    state.counters["ten_minutes_bytes"] = static_cast<double>(info.st_size);
    unlink(path);
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    if (chdir(DROMLIN_SOURCE_DIR) != 0 || !openHeadlessScreen(0)) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
