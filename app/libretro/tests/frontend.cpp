// A small libretro frontend of our own, which loads the real core (dlopen, LoadLibrary) and drives
// it as a frontend does: scripted RetroPad input, each frame's picture and samples kept, save
// states taken and given back. Its tests hold the core to what the replay tool plays, to
// determinism across save states, to refusing damaged states, and to loading twice in one
// process.
#include "app/libretro/libretro.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/wait.h>
#endif

namespace {

// A command's own exit status, as std::system gives it back.
int exitStatus(int status) {
#ifdef _WIN32
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// ---- The system: the core's library, programs run, folders ----

#ifdef _WIN32
void *loadLibrary(const char *path) {
    return reinterpret_cast<void *>(LoadLibraryA(path));
}
void *entryOf(void *library, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void unloadLibrary(void *library) {
    FreeLibrary(static_cast<HMODULE>(library));
}
std::string loadError() {
    return "LoadLibrary failed: error " + std::to_string(GetLastError());
}
#define popen _popen
#define pclose _pclose
#else
void *loadLibrary(const char *path) {
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
void *entryOf(void *library, const char *name) {
    return dlsym(library, name);
}
void unloadLibrary(void *library) {
    dlclose(library);
}
std::string loadError() {
    return dlerror();
}
#endif

// ---- The frontend ----

// The entry points the frontend calls.
#define DROMLIN_ENTRIES(X)                                                                         \
    X(retro_set_environment)                                                                       \
    X(retro_set_video_refresh)                                                                     \
    X(retro_set_audio_sample)                                                                      \
    X(retro_set_audio_sample_batch)                                                                \
    X(retro_set_input_poll)                                                                        \
    X(retro_set_input_state)                                                                       \
    X(retro_init)                                                                                  \
    X(retro_deinit)                                                                                \
    X(retro_api_version)                                                                           \
    X(retro_get_system_av_info)                                                                    \
    X(retro_load_game)                                                                             \
    X(retro_unload_game)                                                                           \
    X(retro_reset)                                                                                 \
    X(retro_run)                                                                                   \
    X(retro_serialize_size)                                                                        \
    X(retro_serialize)                                                                             \
    X(retro_unserialize)

struct Core {
    void *library = nullptr;
#define DROMLIN_ENTRY(name) decltype(&::name) name = nullptr;
    DROMLIN_ENTRIES(DROMLIN_ENTRY)
#undef DROMLIN_ENTRY
};

Core core;
std::string savedir;
std::vector<std::uint16_t> picture(320 * 240); // the last frame shown
std::vector<std::int16_t> sound;               // every sample pair since it was cleared
std::string logged;                            // what the core said through the log
unsigned pad;                                  // the RetroPad's buttons held, a bit each by id
std::int16_t stickx;
bool shutdownasked;
int pictures;
std::size_t mostsamples; // the most sample frames handed over at once

void logLine(retro_log_level, const char *format, ...) {
    char line[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    logged += line;
}

bool environment(unsigned cmd, void *data) {
    switch (cmd) {
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
        return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        return *static_cast<retro_pixel_format *>(data) == RETRO_PIXEL_FORMAT_RGB565;
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
        *static_cast<const char **>(data) = savedir.c_str();
        return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
        static_cast<retro_log_callback *>(data)->log = logLine;
        return true;
    case RETRO_ENVIRONMENT_SHUTDOWN:
        shutdownasked = true;
        return true;
    default:
        return false;
    }
}

void showPicture(const void *data, unsigned width, unsigned height, size_t pitch) {
    ASSERT_EQ(width, 320u);
    ASSERT_EQ(height, 240u);
    if (data == nullptr) {
        return; // the frame before again
    }
    for (unsigned y = 0; y < height; ++y) {
        std::memcpy(&picture[y * 320], static_cast<const char *>(data) + y * pitch, 640);
    }
    ++pictures;
}

size_t playSamples(const int16_t *data, size_t frames) {
    mostsamples = std::max(mostsamples, frames);
    sound.insert(sound.end(), data, data + 2 * frames);
    return frames;
}

int16_t readInput(unsigned port, unsigned device, unsigned index, unsigned id) {
    if (port != 0) {
        return 0;
    }
    if (device == RETRO_DEVICE_JOYPAD) {
        return (pad >> id) & 1 ? 1 : 0;
    }
    if (device == RETRO_DEVICE_ANALOG && index == RETRO_DEVICE_INDEX_ANALOG_LEFT &&
        id == RETRO_DEVICE_ID_ANALOG_X) {
        return stickx;
    }
    return 0;
}

bool openCore() {
    core.library = loadLibrary(DROMLIN_CORE);
    if (core.library == nullptr) {
        ADD_FAILURE() << loadError();
        return false;
    }
#define DROMLIN_ENTRY(name)                                                                        \
    core.name = reinterpret_cast<decltype(core.name)>(entryOf(core.library, #name));               \
    if (core.name == nullptr) {                                                                    \
        ADD_FAILURE() << "no " #name;                                                              \
        return false;                                                                              \
    }
    DROMLIN_ENTRIES(DROMLIN_ENTRY)
#undef DROMLIN_ENTRY
    return true;
}

// Loads the core and starts a game, as a frontend does, with its files in folder.
bool startGame(const std::string &folder) {
    if (core.library == nullptr && !openCore()) {
        return false;
    }
    savedir = folder;
    logged.clear();
    pad = 0;
    stickx = 0;
    shutdownasked = false;
    core.retro_set_environment(environment);
    core.retro_set_video_refresh(showPicture);
    core.retro_set_audio_sample([](int16_t, int16_t) {});
    core.retro_set_audio_sample_batch(playSamples);
    core.retro_set_input_poll([] {});
    core.retro_set_input_state(readInput);
    core.retro_init();
    return core.retro_load_game(nullptr);
}

void endGame() {
    core.retro_unload_game();
    core.retro_deinit();
}

void closeCore() {
    if (core.library != nullptr) {
        unloadLibrary(core.library);
        core = Core();
    }
}

std::vector<unsigned char> saveState() {
    std::vector<unsigned char> state(core.retro_serialize_size());
    EXPECT_TRUE(core.retro_serialize(state.data(), state.size()));
    return state;
}

unsigned seedOfGame() {
    const auto at = logged.find("seed ");
    return at == std::string::npos ? 0 : static_cast<unsigned>(std::stoul(logged.substr(at + 5)));
}

// ---- The state, read as the replay tool prints it ----

// Where the state's variable name begins, in words, as the core's layout says (in its log).
std::size_t at(const char *name) {
    const std::string key = std::string(";") + name + " ";
    const auto layout = logged.find("state layout: ");
    const auto found = layout == std::string::npos
                           ? std::string::npos
                           : logged.find(key, layout + 13); // from the ';' before the first
    if (found == std::string::npos) {
        ADD_FAILURE() << "no " << name << " in the state's layout: " << logged;
        return 0;
    }
    return std::stoul(logged.substr(found + key.size()));
}

// The variable that word i of the state belongs to, from the same layout.
std::string nameOfWord(std::size_t i) {
    const auto layout = logged.find("state layout: ");
    std::istringstream entries(layout == std::string::npos ? "" : logged.substr(layout + 14));
    std::string entry;
    while (std::getline(entries, entry, ';')) {
        std::istringstream fields(entry);
        std::string name;
        std::size_t first = 0, count = 0;
        if (fields >> name >> first >> count && i >= first && i < first + count) {
            return name;
        }
    }
    return "?";
}

std::uint32_t word(const std::vector<unsigned char> &state, std::size_t i) {
    return static_cast<std::uint32_t>(state[4 * i]) |
           static_cast<std::uint32_t>(state[4 * i + 1]) << 8 |
           static_cast<std::uint32_t>(state[4 * i + 2]) << 16 |
           static_cast<std::uint32_t>(state[4 * i + 3]) << 24;
}
std::string number(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    char text[32];
    std::snprintf(text, sizeof text, value != value ? "nan" : "%.9g", static_cast<double>(value));
    return text;
}

constexpr int MAX_BARS = 10000;

// "score S high H ball X Y VX VY row R quit Q bars N | x y w h ...", from the save state.
std::string describeState(const std::vector<unsigned char> &state) {
    const auto value = [&state](const char *name) { return number(word(state, at(name))); };
    std::string line = "score " + value("score") + " high " + value("highscore") + " ball " +
                       value("ballx") + " " + value("bally") + " " + value("ballvx") + " " +
                       value("ballvy") + " row " + value("rowdistance") + " quit " +
                       std::to_string(word(state, at("shutdown")));
    const std::size_t bars = at("bars");
    const std::uint32_t count = word(state, bars);
    line += " bars " + std::to_string(count);
    for (std::uint32_t b = 0; b < count; ++b) {
        line += " |";
        for (int k = 0; k < 4; ++k) {
            line += " " + number(word(state, bars + 1 + 4 * b + k));
        }
    }
    return line;
}

std::string run(const std::string &command) {
    std::string out;
    if (std::FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

// A new folder of the test's own.
std::string temporaryFolder() {
    namespace fs = std::filesystem;
    std::random_device entropy;
    for (int tries = 0; tries < 100; ++tries) {
        const fs::path folder =
            fs::temp_directory_path() / ("dromlin-frontend-" + std::to_string(entropy()));
        std::error_code error;
        if (fs::create_directory(folder, error)) {
            return folder.string();
        }
    }
    return "";
}

void removeFolder(const std::string &folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

// The replay tool with the script as its input, in folder beside the media: its output.
std::string replayTool(const std::string &folder, const std::string &script) {
    { std::ofstream(folder + "/script.txt", std::ios::binary) << script; }
    std::error_code error;
    std::filesystem::copy(DROMLIN_MEDIA, folder + "/Media", error);
#ifdef _WIN32
    std::string tool = DROMLIN_REPLAY;
    std::replace(tool.begin(), tool.end(), '/', '\\'); // what cmd takes for a program's path
    return run("cd /d \"" + folder + "\" && \"" + tool + "\" < script.txt 2>&1");
#else
    return run("cd '" + folder +
               "' && " DROMLIN_EMULATOR " '" DROMLIN_REPLAY "' < script.txt 2>&1");
#endif
}

// The RetroPad pattern of frame f of a scripted player: steering both ways by d-pad and by
// stick, the music up and down, and stretches of nothing.
void scriptedPad(int f) {
    const int phase = (f / 40) % 9;
    pad = 0;
    stickx = 0;
    switch (phase) {
    case 1:
        pad = 1u << RETRO_DEVICE_ID_JOYPAD_LEFT;
        break;
    case 2:
        pad = 1u << RETRO_DEVICE_ID_JOYPAD_RIGHT;
        break;
    case 3:
        stickx = -30000;
        break;
    case 4:
        stickx = 20000;
        break;
    case 5:
        pad = 1u << RETRO_DEVICE_ID_JOYPAD_R;
        break;
    case 6:
        pad = 1u << RETRO_DEVICE_ID_JOYPAD_L | 1u << RETRO_DEVICE_ID_JOYPAD_LEFT;
        break;
    case 7:
        pad = 1u << RETRO_DEVICE_ID_JOYPAD_SELECT;
        stickx = 5000;
        break; // alone: nothing
    default:
        break;
    }
}

// Frames from to to (counted from 1) of the scripted player.
void playScripted(int from, int to) {
    for (int f = from; f <= to; ++f) {
        scriptedPad(f);
        core.retro_run();
    }
}

// The console's buttons that pattern holds, as the core takes them.
unsigned consoleButtons() {
    unsigned held = 0;
    if ((pad >> RETRO_DEVICE_ID_JOYPAD_LEFT & 1) || stickx < -12000)
        held |= 1u << 2;
    if ((pad >> RETRO_DEVICE_ID_JOYPAD_RIGHT & 1) || stickx > 12000)
        held |= 1u << 6;
    if (pad >> RETRO_DEVICE_ID_JOYPAD_R & 1)
        held |= 1u << 16;
    if (pad >> RETRO_DEVICE_ID_JOYPAD_L & 1)
        held |= 1u << 17;
    return held;
}

// FNV-1a over bytes, folded into a running hash.
std::uint64_t hashOf(const unsigned char *bytes, std::size_t size, std::uint64_t hash) {
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    }
    return hash;
}
// The same over 16-bit values (pixels, samples) as little-endian bytes, whatever the machine's
// order: the same picture and sound hash alike on every machine.
template <typename Value>
std::uint64_t hashOf(const std::vector<Value> &values, std::uint64_t hash) {
    for (const Value value : values) {
        const auto bits = static_cast<std::uint16_t>(value);
        const unsigned char bytes[2] = {static_cast<unsigned char>(bits),
                                        static_cast<unsigned char>(bits >> 8)};
        hash = hashOf(bytes, 2, hash);
    }
    return hash;
}

// Frames from to to of the scripted player; the hash of every picture, every sample and the
// state at the end.
std::uint64_t playAndHash(int from, int to) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (int f = from; f <= to; ++f) {
        scriptedPad(f);
        sound.clear();
        core.retro_run();
        hash = hashOf(picture, hash);
        hash = hashOf(sound, hash);
    }
    const std::vector<unsigned char> end = saveState();
    return hashOf(end.data(), end.size(), hash);
}

// From the state given: 600 frames of the scripted player, from frame 301 on.
std::uint64_t continueFrom(const std::vector<unsigned char> &state) {
    return core.retro_unserialize(state.data(), state.size()) ? playAndHash(301, 900) : 0;
}

// The committed state of an x86-64 core after 300 frames, and the hash of what follows it.
const std::string STATE_FILE = DROMLIN_SOURCE_DIR "/app/libretro/tests/state-x86-64.bin";
const std::string HASH_FILE = DROMLIN_SOURCE_DIR "/app/libretro/tests/state-x86-64.hash";

class Frontend : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = temporaryFolder();
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { removeFolder(folder); }
    std::string folder;
};

// The name of the first word where two states differ.
std::string firstDifference(const std::vector<unsigned char> &a,
                            const std::vector<unsigned char> &b) {
    for (std::size_t i = 0; i + 4 <= a.size() && i + 4 <= b.size(); i += 4) {
        if (std::memcmp(&a[i], &b[i], 4) != 0) {
            return "word " + std::to_string(i / 4) + " (" + nameOfWord(i / 4) +
                   "): " + std::to_string(word(a, i / 4)) + " and " +
                   std::to_string(word(b, i / 4));
        }
    }
    return "none";
}

// ---- Tests ----

TEST_F(Frontend, ScriptedPlayGivesTheReplayToolsStateLinesAndPicture) {
    ASSERT_TRUE(startGame(folder));
    struct retro_system_av_info av {};
    core.retro_get_system_av_info(&av);
    EXPECT_EQ(av.geometry.base_width, 320u);
    EXPECT_EQ(av.geometry.base_height, 240u);
    EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
    EXPECT_EQ(av.timing.fps, 60.0);
    EXPECT_EQ(av.timing.sample_rate, 22050.0);
    const unsigned seed = seedOfGame();
    ASSERT_NE(logged.find("seed "), std::string::npos) << logged;

    // The same game as a demo for the replay tool: the steady clock's milliseconds and the
    // buttons' events as the pad changed them.
    std::ostringstream demo;
    demo << "dromlin-demo 1\ngame test\nseed " << seed << "\nbest 0\nvolume 30\n";
    std::vector<std::string> lines;
    unsigned before = 0;
    constexpr int FRAMES = 3000;
    sound.clear();
    for (int f = 1; f <= FRAMES; ++f) {
        scriptedPad(f);
        const unsigned now = consoleButtons();
        demo << "f " << (f * 1000 / 60 - (f - 1) * 1000 / 60);
        for (const int button : {2, 6, 16, 17}) {
            if ((now ^ before) >> button & 1) {
                demo << (now >> button & 1 ? " d" : " u") << button;
            }
        }
        demo << "\n";
        before = now;
        core.retro_run();
        lines.push_back("F " + std::to_string(f) + " " + describeState(saveState()));
    }
    EXPECT_FALSE(shutdownasked) << "SELECT alone ended the game";
    EXPECT_EQ(pictures, FRAMES);
    // 22050 samples a second: 367 or 368 a frame, 1,102,500 in 3000 frames.
    EXPECT_EQ(sound.size(), 2u * 1102500u);
    demo << "end 0 " << FRAMES << "\n";
    { std::ofstream(folder + "/game.demo", std::ios::binary) << demo.str(); }
    const std::string tool = replayTool(folder, "demo game.demo\ndraw tool.bmp\n");
    std::istringstream toolLines(tool);
    std::string line;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(std::getline(toolLines, line))
            << "the tool stopped at frame " << i + 1 << ": " << tool.substr(0, 300);
        ASSERT_EQ(line, lines[i]) << "frame " << i + 1;
    }
    // The last picture, pixel for pixel, against the tool's (a 24-bit BMP, as SDL saves one),
    // but for the second text line, the exit hint: the core's says SELECT and START, the
    // tool's is the console's.
    std::ifstream bmp(folder + "/tool.bmp", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(bmp)),
                                     std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 54u + 320u * 240u * 3u);
    int different = 0, hint = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const std::uint16_t p = picture[y * 320 + x];
            const unsigned char *b = &bytes[54 + ((239 - y) * 320 + x) * 3];
            const bool same = b[0] == ((p & 31) << 3) && b[1] == (((p >> 5) & 63) << 2) &&
                              b[2] == ((p >> 11) << 3);
            if (y >= 15 && y < 25) {
                hint += p != 0xFFFF;
            } else {
                different += !same;
            }
        }
    }
    EXPECT_EQ(different, 0);
    EXPECT_GT(hint, 100) << "no exit hint drawn";
    // The pad did reach the game: the ball left the middle while the script steered.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
        return line.find(" ball 160 ") == std::string::npos;
    }));
    endGame();
}

TEST_F(Frontend, AStateLoadedAgainPlaysTheSameFramesAndSound) {
    ASSERT_TRUE(startGame(folder));
    playScripted(1, 400);
    // A best of 0, so that the rounds that follow raise it and save it.
    std::vector<unsigned char> state = saveState();
    EXPECT_EQ(state.size(), core.retro_serialize_size());
    std::fill_n(state.begin() + 4 * static_cast<std::ptrdiff_t>(at("highscore")), 4, 0);
    ASSERT_TRUE(core.retro_unserialize(state.data(), state.size()));
    std::vector<std::vector<std::uint16_t>> first;
    sound.clear();
    for (int f = 401; f <= 1000; ++f) {
        scriptedPad(f);
        core.retro_run();
        first.push_back(picture);
    }
    const std::vector<std::int16_t> firstSound = sound;
    const std::vector<unsigned char> end = saveState();
    EXPECT_NE(word(end, at("highscore")), word(state, at("highscore"))) << "no new best to save";
    // A higher best in the save folder (another game's, or this one's in an abandoned
    // timeline, as after a rewind) changes nothing of what the state decides.
    std::ofstream(folder + "/Dromlin.score", std::ios::trunc | std::ios::binary) << "1e+06\n\n";
    ASSERT_TRUE(core.retro_unserialize(state.data(), state.size()));
    sound.clear();
    for (int f = 401; f <= 1000; ++f) {
        scriptedPad(f);
        core.retro_run();
        ASSERT_EQ(picture, first[static_cast<std::size_t>(f - 401)]) << "frame " << f;
    }
    EXPECT_EQ(sound, firstSound);
    EXPECT_EQ(saveState(), end);
    // The music is not silence: the song plays at the volume.
    EXPECT_NE(std::count(firstSound.begin(), firstSound.end(), 0),
              static_cast<long>(firstSound.size()));
    endGame();
}

// A reset deals the next game from what the state holds, never from the clock or the files:
// two resets from one state, a second apart and with another best in the save folder, play
// the same frames.
TEST_F(Frontend, AResetFromOneStatePlaysTheSameGameWhateverTheClock) {
    ASSERT_TRUE(startGame(folder));
    playScripted(1, 200);
    const std::vector<unsigned char> state = saveState();
    std::uint64_t hashes[2] = {};
    for (std::uint64_t &hash : hashes) {
        ASSERT_TRUE(core.retro_unserialize(state.data(), state.size()));
        core.retro_reset();
        hash = playAndHash(201, 800);
        // The clock answers otherwise for the second, and the files hold something else.
        std::ofstream(folder + "/Dromlin.score", std::ios::trunc | std::ios::binary) << "777\n\n";
        std::ofstream(folder + "/volume.setting", std::ios::trunc | std::ios::binary) << "90\n\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    endGame();
}

// Every word of a real state set to values no game reaches, one at a time: the state is
// refused, or taken and played without a fault and without more sound than one frame's.
TEST_F(Frontend, NoWordOfAStateMakesTheCoreMisbehave) {
    ASSERT_TRUE(startGame(folder));
    playScripted(1, 300);
    const std::vector<unsigned char> good = saveState();
    const std::size_t words = good.size() / 4, bars = at("bars");
    const std::uint32_t live = word(good, bars);
    const std::uint32_t extremes[] = {0,          1,          0x7FFFFFFF, 0x80000000,
                                      0xFFFFFFFF, 0x7F800000, 0xFF800000, 0x7FC00000};
    int taken = 0;
    for (std::size_t w = 0; w < words; ++w) {
        // The empty slots of the bar store beyond the first few: all alike.
        if (w > bars + 4 * (live + 2) && w <= bars + 4 * MAX_BARS) {
            continue;
        }
        for (const std::uint32_t value : extremes) {
            std::vector<unsigned char> bad = good;
            for (int k = 0; k < 4; ++k) {
                bad[4 * w + k] = static_cast<unsigned char>(value >> (8 * k));
            }
            if (!core.retro_unserialize(bad.data(), bad.size())) {
                continue;
            }
            ++taken;
            mostsamples = 0;
            for (int f = 0; f < 3; ++f) {
                core.retro_run();
            }
            ASSERT_LE(mostsamples, 368u) << "word " << w << " = " << value;
        }
    }
    EXPECT_GT(taken, 0);
    ASSERT_TRUE(core.retro_unserialize(good.data(), good.size()));
    endGame();
}

// A state of the earlier layout's version is refused, and the game goes on as it was.
TEST_F(Frontend, AStateOfAnEarlierVersionIsRefused) {
    std::ifstream in(DROMLIN_SOURCE_DIR "/app/libretro/tests/state-x86-64-v1.bin",
                     std::ios::binary);
    const std::vector<unsigned char> old((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    ASSERT_FALSE(old.empty());
    ASSERT_TRUE(startGame(folder));
    playScripted(1, 100);
    const std::vector<unsigned char> now = saveState();
    EXPECT_FALSE(core.retro_unserialize(old.data(), old.size()));
    EXPECT_EQ(saveState(), now);
    endGame();
}

TEST_F(Frontend, DamagedStatesAreRefusedAndChangeNothing) {
    ASSERT_TRUE(startGame(folder));
    playScripted(1, 300);
    const std::vector<unsigned char> good = saveState();
    // Where a damage makes a state no game could be in, and a value that does it.
    struct Damage {
        std::size_t word;
        std::uint32_t value;
    };
    std::mt19937 random(20261219);
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(random);
    };
    int refused = 0;
    for (int i = 0; i < 1000; ++i) {
        std::vector<unsigned char> bad = good;
        const Damage damages[] = {
            {0, pick(0, 0xFFFFFFFF) | 1u << 31},                   // not our magic
            {1, pick(2, 0xFFFFFFFF)},                              // another version
            {at("bars"), pick(MAX_BARS + 1, 0xFFFFFFFF)},          // more bars than the store holds
            {at("newhighscore"), pick(2, 0xFFFFFFFF)},             // a flag neither 0 nor 1
            {at("joybuttons") + pick(0, 19), pick(3, 0xFFFFFFFF)}, // a button state beyond PRESSED
            {at("generator") + 31 + pick(0, 1), pick(31, 0xFFFFFFFF)}, // the generator's place
            {at("ticks") + 1, pick(1u << 30, 0xFFFFFFFF)},             // beyond any game's frames
            {at("frames") + 1, pick(1u << 30, 0xFFFFFFFF)},
            {at("songat"), pick(846721, 0xFFFFFFFF)},  // beyond the song's end
            {at("musiclevel"), pick(129, 0xFFFFFFFF)}, // a level above the full one
            {at("padheld"), pick(0, 0xFFFFFFFF) | 1u}, // a pad button the core has not
        };
        const Damage &d = damages[pick(0, sizeof damages / sizeof damages[0] - 1)];
        for (int k = 0; k < 4; ++k) {
            bad[4 * d.word + k] = static_cast<unsigned char>(d.value >> (8 * k));
        }
        const std::size_t size = i % 10 == 9 ? bad.size() - pick(1, 64) : bad.size();
        if (!core.retro_unserialize(bad.data(), size)) {
            ++refused;
        }
        ASSERT_EQ(saveState(), good) << "damage " << i << " changed the game";
    }
    EXPECT_EQ(refused, 1000);
    // Any byte changed at random: never a fault, and the game is the state given or as it was.
    for (int i = 0; i < 1000; ++i) {
        std::vector<unsigned char> bad = good;
        bad[pick(0, static_cast<std::uint32_t>(bad.size() - 1))] ^=
            static_cast<unsigned char>(pick(1, 255));
        const bool taken = core.retro_unserialize(bad.data(), bad.size());
        const std::vector<unsigned char> now = saveState();
        ASSERT_TRUE(taken ? now == bad : now == good) << "byte damage " << i;
        ASSERT_TRUE(core.retro_unserialize(good.data(), good.size()));
    }
    endGame();
}

TEST_F(Frontend, LoadedAgainInOneProcessTheGameIsFreshAndItsFilesKept) {
    ASSERT_TRUE(startGame(folder));
    std::vector<unsigned char> start = saveState();
    pad = 1u << RETRO_DEVICE_ID_JOYPAD_R; // louder all along
    for (int f = 0; f < 600; ++f) {
        core.retro_run();
    }
    endGame();
    closeCore();
    std::string volume;
    std::getline(std::ifstream(folder + "/volume.setting"), volume); // closed at once: Windows
    EXPECT_EQ(volume, "100");                                        // deletes no open file
    struct stat info {};
    ASSERT_EQ(stat((folder + "/Dromlin.score").c_str(), &info), 0) << "no best score kept";

    // Loaded again: the files' volume and best, and everything else as the first start had it
    // but for the rows' generator, which the clock seeds.
    for (const char *file : {"/Dromlin.score", "/volume.setting"}) {
        ASSERT_EQ(std::remove((folder + file).c_str()), 0) << file << ": " << std::strerror(errno);
    }
    ASSERT_TRUE(startGame(folder));
    std::vector<unsigned char> again = saveState();
    const std::size_t generator = at("generator");
    std::fill(start.begin() + 4 * generator, start.begin() + 4 * (generator + 33), 0);
    std::fill(again.begin() + 4 * generator, again.begin() + 4 * (generator + 33), 0);
    EXPECT_EQ(again, start) << "first word apart: " << firstDifference(again, start);
    // A reset starts a new game the same way, without the calls only loading may make.
    for (int f = 0; f < 120; ++f) {
        core.retro_run();
    }
    core.retro_reset();
    std::vector<unsigned char> reset = saveState();
    std::fill(reset.begin() + 4 * generator, reset.begin() + 4 * (generator + 33), 0);
    // The steady clock goes on over a reset.
    EXPECT_EQ(word(reset, at("ticks")), 120u);
    std::fill_n(reset.begin() + 4 * static_cast<std::ptrdiff_t>(at("ticks")), 8, 0);
    EXPECT_EQ(reset, start);
    const int shown = pictures;
    core.retro_run();
    EXPECT_EQ(pictures, shown + 1);
    // SELECT with START asks the frontend to close the game.
    pad = 1u << RETRO_DEVICE_ID_JOYPAD_SELECT | 1u << RETRO_DEVICE_ID_JOYPAD_START;
    core.retro_run();
    EXPECT_TRUE(shutdownasked);
    endGame();
    closeCore();
}

TEST_F(Frontend, AStateSavedOnAnotherMachineContinuesIdentically) {
    std::ifstream in(STATE_FILE, std::ios::binary);
    const std::vector<unsigned char> state((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    std::ifstream hashIn(HASH_FILE);
    std::string expected;
    std::getline(hashIn, expected);
    ASSERT_FALSE(state.empty());
    ASSERT_TRUE(startGame(folder));
    ASSERT_EQ(state.size(), core.retro_serialize_size());
    char got[32];
    std::snprintf(got, sizeof got, "%016llx", static_cast<unsigned long long>(continueFrom(state)));
    EXPECT_EQ(got, expected);
    endGame();
}

// The core's music against the real SDL_mixer's, at the default volume, the full one and a
// low one (where the truncation of the scaled distance from the middle shows).
TEST_F(Frontend, TheMusicIsWhatSdlMixerPlays) {
    if (std::string(DROMLIN_CAPTURE).empty()) {
        GTEST_SKIP() << "no SDL_mixer of this machine to compare with";
    }
    const struct {
        const char *volume;
        int level;
    } cases[] = {{"30", 38}, {"100", 128}, {"12.5", 16}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.volume);
        std::ofstream(folder + "/volume.setting", std::ios::binary) << c.volume << "\n\n";
        ASSERT_TRUE(startGame(folder));
        sound.clear();
        for (int f = 0; f < 600; ++f) {
            core.retro_run();
        }
        endGame();
        std::vector<unsigned char> ours;
        for (std::size_t i = 0; i < sound.size(); i += 2) {
            ASSERT_EQ(sound[i], sound[i + 1]) << "left and right differ at " << i / 2;
            ours.push_back(static_cast<unsigned char>(sound[i] / 256 + 128));
        }
        const std::string raw = folder + "/mixer.raw";
        std::remove(raw.c_str());
        const int status = std::system(
            ("'" DROMLIN_CAPTURE "' '" DROMLIN_MEDIA "/Harrowlight.ogg' " +
             std::to_string(c.level) + " " + std::to_string(ours.size()) + " '" + raw + "'")
                .c_str());
        if (exitStatus(status) == 3) {
            GTEST_SKIP() << "this machine's SDL_mixer does not mix as classic SDL 1.2's does "
                            "(the capture's line above says why)";
        }
        ASSERT_EQ(exitStatus(status), 0);
        std::ifstream in(raw, std::ios::binary);
        const std::vector<unsigned char> theirs((std::istreambuf_iterator<char>(in)),
                                                std::istreambuf_iterator<char>());
        // Both from the song's first sound on: the device plays silence until the music starts.
        const auto start = [](const std::vector<unsigned char> &v) {
            return std::find_if(v.begin(), v.end(), [](unsigned char b) { return b != 128; }) -
                   v.begin();
        };
        const auto a = static_cast<std::size_t>(start(ours)),
                   b = static_cast<std::size_t>(start(theirs));
        ASSERT_LT(a, ours.size());
        ASSERT_LT(b + (ours.size() - a), theirs.size() + 1);
        std::size_t same = 0;
        while (a + same < ours.size() && b + same < theirs.size() &&
               ours[a + same] == theirs[b + same]) {
            ++same;
        }
        EXPECT_EQ(same, ours.size() - a) << "the first difference, at sample " << same;
    }
}

} // namespace

// --record-state: writes the x86-64 state and its hash anew (after a change of the state's
// layout, on an x86-64 machine); otherwise the tests.
int main(int argc, char **argv) {
    if (argc == 2 && std::string(argv[1]) == "--record-state") {
        const std::string folder = temporaryFolder();
        if (!startGame(folder)) {
            return 1;
        }
        playScripted(1, 300);
        const std::vector<unsigned char> state = saveState();
        std::ofstream(STATE_FILE, std::ios::binary)
            .write(reinterpret_cast<const char *>(state.data()),
                   static_cast<std::streamsize>(state.size()));
        char hash[32];
        std::snprintf(hash, sizeof hash, "%016llx",
                      static_cast<unsigned long long>(continueFrom(state)));
        std::ofstream(HASH_FILE) << hash << "\n";
        endGame();
        removeFolder(folder);
        std::printf("state %zu bytes, hash %s\n", state.size(), hash);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
