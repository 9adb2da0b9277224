// The libretro platform: the game as a core that a frontend (RetroArch and the others) loads
// and drives a frame at a time. The frontend brings the window, the sound output and the
// controls; the core hands it each frame's 320 x 240 RGB565 picture and its samples, takes
// the RetroPad as the console's buttons, keeps the two files in the frontend's save folder
// and saves its whole state exactly, so that save states, rewind, run-ahead and netplay play
// the same game. It takes nothing of the process: no signal, no exit hook, no folder change,
// no thread, and nothing is left behind when the game is unloaded.
#include "app/libretro/libretro.h"
#include "app/libretro/core.h"
#include "app/platform.h"
#include "game/game.h"
#include "gfx/gfx.h"
#include "persist/persist.h"
#include "sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace dromlin {

const bool KEYS_STAND_IN = false;

namespace {

retro_environment_t environment;
retro_video_refresh_t showPicture;
retro_audio_sample_batch_t playSamples;
retro_input_poll_t pollInput;
retro_input_state_t readInput;
retro_log_printf_t logLine;

bool loaded; // a game is loaded and started

constexpr int RATE = 22050; // the game's own sample rate

// The frame's length on the steady clock: whole milliseconds, 16, 17, 17, ..., and its
// samples, 367, 368, ...: both repeat every 60 frames, so any count of frames gives one
// frame's worth.
constexpr int SAMPLES_MOST = RATE / 60 + 1;
std::int32_t msOfFrame(std::uint64_t frame) {
    const std::uint64_t f = frame % 60 + 60;
    return static_cast<std::int32_t>(f * 1000 / 60 - (f - 1) * 1000 / 60);
}
int samplesOfFrame(std::uint64_t frame) {
    const std::uint64_t f = frame % 60 + 60;
    return static_cast<int>(f * RATE / 60 - (f - 1) * RATE / 60);
}

std::FILE *openBuiltIn(const char *name) {
    const void *bytes = nullptr;
    std::size_t size = 0;
    if (std::strcmp(name, "fontimage.png") == 0) {
        bytes = BUILTIN_FONT;
        size = BUILTIN_FONT_SIZE;
    } else if (std::strcmp(name, "Harrowlight.ogg") == 0) {
        bytes = BUILTIN_MUSIC;
        size = BUILTIN_MUSIC_SIZE;
    } else {
        return nullptr;
    }
    return openBytes(bytes, size);
}

void tell(retro_log_level level, const char *text) {
    if (logLine != nullptr) {
        logLine(level, "[dromlin] %s\n", text);
    } else {
        std::fprintf(stderr, "dromlin: %s\n", text); // a frontend without a log
    }
}

// The game's own lines (a best that could not be saved) go to the frontend's log.
void tellWarning(const char *text) {
    tell(RETRO_LOG_WARN, text);
}

#ifdef DROMLIN_TRACE_STATE
// The frame's tick and a hash (FNV-1a) of the whole state after it.
void traceState() {
    static std::vector<unsigned char> state(STATE_SIZE);
    saveState(state.data());
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : state) {
        hash = (hash ^ byte) * 0x100000001b3ULL;
    }
    char line[80];
    std::snprintf(line, sizeof line, "frame %llu state %016llx",
                  static_cast<unsigned long long>(ticks), static_cast<unsigned long long>(hash));
    tell(RETRO_LOG_INFO, line);
}
#endif

// A game from its start, seeded from the clock as the game is.
bool startGame() {
    clearState();
    if (!startUp()) {
        tell(RETRO_LOG_ERROR, "the game could not start");
        return false;
    }
    loaded = true;
    char started[96];
    std::snprintf(started, sizeof started, "game started: seed %u, best %.9g", gameseed,
                  static_cast<double>(highscore));
    tell(RETRO_LOG_INFO, started);
    return true;
}

// The game's end: its exit sequence (the volume saved), and, as the frontend goes on, the
// font, the music and the bars let go.
void endGame() {
    if (!loaded) {
        return;
    }
    loaded = false;
    char ended[96];
    std::snprintf(ended, sizeof ended, "game ended after %llu frames: best %.9g",
                  static_cast<unsigned long long>(ticks), static_cast<double>(highscore));
    tell(RETRO_LOG_INFO, ended);
    closeDown();
    freeFont();
    freeMusic();
    clearGame();
}

} // namespace

// ---- The platform ----

int readOptions(int, char **) {
    return -1;
}

void preparePlatform() {
    const char *saves = nullptr;
    if (environment == nullptr || !environment(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY, &saves) ||
        saves == nullptr) {
        saves = ""; // no save folder: the frontend's working folder
        tell(RETRO_LOG_WARN, "the frontend gives no save folder: the files are kept in its own");
    }
    keepFilesIn(saves);
    builtinmedia = openBuiltIn;
}

const char *mediaFolder() {
    return "Media"; // never opened: the media are built in
}

const char *exitHint() {
    return "select and start to exit";
}

SDL_Surface *openScreen() {
    return SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, SDL_SWSURFACE);
}

// The RetroPad as the console's buttons: the d-pad or the left stick steers, L and R set the
// volume as the console's volume buttons do, and SELECT with START is the console's SELECT
// (SELECT alone is the frontend's, for its own hotkeys).
void translateInput() {
    const auto held = [](unsigned id) {
        return readInput != nullptr && readInput(0, RETRO_DEVICE_JOYPAD, 0, id) != 0;
    };
    const std::int16_t stick =
        readInput != nullptr ? readInput(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT,
                                         RETRO_DEVICE_ID_ANALOG_X)
                             : 0;
    // Every button read every frame, so that the frontend sees the same reads whatever is held
    // (a movie records the answers in their order).
    const bool left = held(RETRO_DEVICE_ID_JOYPAD_LEFT), right = held(RETRO_DEVICE_ID_JOYPAD_RIGHT);
    const bool louder = held(RETRO_DEVICE_ID_JOYPAD_R), quieter = held(RETRO_DEVICE_ID_JOYPAD_L);
    const bool select = held(RETRO_DEVICE_ID_JOYPAD_SELECT),
               start = held(RETRO_DEVICE_ID_JOYPAD_START);
    const bool wanted[] = {left || stick < -STICK_DEAD_ZONE, right || stick > STICK_DEAD_ZONE,
                           louder, quieter, select && start};
    const int buttons[] = {BTN_LEFT, BTN_RIGHT, BTN_VOLUP, BTN_VOLDOWN, BTN_SELECT};
    for (int i = 0; i < 5; ++i) {
        const std::uint32_t bit = 1u << buttons[i];
        if (wanted[i] != ((padheld & bit) != 0)) {
            padheld ^= bit;
            pushButtonEvent(buttons[i], wanted[i]);
        }
    }
}

void presentFrame() {
    if (showPicture != nullptr) {
        showPicture(screen->pixels, SCREEN_WIDTH, SCREEN_HEIGHT,
                    static_cast<std::size_t>(screen->pitch));
    }
    std::int16_t samples[2 * SAMPLES_MOST];
    const int frames = samplesOfFrame(ticks);
    mixSong(samples, frames);
    if (playSamples != nullptr) {
        playSamples(samples, static_cast<std::size_t>(frames));
    }
}

void closeScreen() {
    SDL_FreeSurface(screen);
}

void startUpFailed() {}

} // namespace dromlin

using namespace dromlin;

// ---- The save state (app/libretro/state.cpp) ----

extern "C" {

size_t retro_serialize_size(void) {
    return STATE_SIZE;
}

bool retro_serialize(void *data, size_t size) {
    if (data == nullptr || size < STATE_SIZE || !loaded) {
        return false;
    }
    saveState(data);
    std::memset(static_cast<unsigned char *>(data) + STATE_SIZE, 0, size - STATE_SIZE);
    return true;
}

// A state of the wrong size, version or content is refused, and the game stays exactly as it
// was.
bool retro_unserialize(const void *data, size_t size) {
    return data != nullptr && size == STATE_SIZE && loaded && loadState(data);
}

// ---- The rest of the entry points ----

void retro_set_environment(retro_environment_t callback) {
    environment = callback;
    bool contentless = true;
    callback(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &contentless);
}
void retro_set_video_refresh(retro_video_refresh_t callback) {
    showPicture = callback;
}
void retro_set_audio_sample(retro_audio_sample_t) {}
void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback) {
    playSamples = callback;
}
void retro_set_input_poll(retro_input_poll_t callback) {
    pollInput = callback;
}
void retro_set_input_state(retro_input_state_t callback) {
    readInput = callback;
}

void retro_init(void) {
    retro_log_callback log{};
    logLine = environment != nullptr && environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log)
                  ? log.log
                  : nullptr;
    sayline = tellWarning;
    tell(RETRO_LOG_DEBUG, ("state layout: " + stateLayout()).c_str());
}

void retro_deinit(void) {
    logLine = nullptr;
}

unsigned retro_api_version(void) {
    return RETRO_API_VERSION;
}

void retro_get_system_info(retro_system_info *info) {
    std::memset(info, 0, sizeof *info);
    info->library_name = "dromlin";
    info->library_version = DROMLIN_VERSION;
    info->valid_extensions = "";
    info->need_fullpath = false;
    info->block_extract = false;
}

void retro_get_system_av_info(retro_system_av_info *info) {
    std::memset(info, 0, sizeof *info);
    info->geometry.base_width = SCREEN_WIDTH;
    info->geometry.base_height = SCREEN_HEIGHT;
    info->geometry.max_width = SCREEN_WIDTH;
    info->geometry.max_height = SCREEN_HEIGHT;
    info->geometry.aspect_ratio = 4.0f / 3.0f;
    info->timing.fps = 60.0;
    info->timing.sample_rate = RATE;
}

void retro_set_controller_port_device(unsigned, unsigned) {}

bool retro_load_game(const retro_game_info *) {
    retro_pixel_format format = RETRO_PIXEL_FORMAT_RGB565;
    if (environment == nullptr || !environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
        tell(RETRO_LOG_ERROR, "the frontend takes no RGB565 picture");
        return false;
    }
    static const retro_input_descriptor DESCRIPTORS[] = {
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Steer left"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Steer right"},
        {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X, "Steer"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_R, "Music louder"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_L, "Music quieter"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Quit (with Start)"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Quit (with Select)"},
        {0, 0, 0, 0, nullptr},
    };
    environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS,
                const_cast<retro_input_descriptor *>(DESCRIPTORS));
    return startGame();
}

bool retro_load_game_special(unsigned, const retro_game_info *, size_t) {
    return false;
}

void retro_unload_game(void) {
    endGame();
    builtinmedia = nullptr;
}

// A new game from what the state holds, so that every machine of a netplay deals the same:
// the rows seeded from the generator's next draw, the game's own best and volume, the music
// from its start. Nothing is read from the files or the clock.
void retro_reset(void) {
    if (!loaded) {
        return;
    }
    const unsigned seed = static_cast<unsigned>(drawRandom());
    const float best = highscore, level = volume;
    const bool playing = musicplaying;
    const std::uint64_t clock = ticks;
    clearState();
    highscore = best;
    volume = level;
    musicplaying = playing;
    ticks = clock; // the steady clock goes on
    gameseed = seed;
    seedRandom(seed);
    resetRound();
}

void retro_run(void) {
    if (pollInput != nullptr) {
        pollInput();
    }
    if (!loaded) {
        return;
    }
    ++ticks;
    if (shutdown) {
        // The game has ended and the frontend is closing it: the last picture again, silence.
        if (showPicture != nullptr) {
            showPicture(nullptr, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
        }
        std::int16_t silence[2 * SAMPLES_MOST] = {};
        if (playSamples != nullptr) {
            playSamples(silence, static_cast<std::size_t>(samplesOfFrame(ticks)));
        }
    } else {
        stepFrame(msOfFrame(ticks));
    }
#ifdef DROMLIN_TRACE_STATE
    traceState();
#endif
    if (shutdown && !shutdownasked) {
        shutdownasked = true;
        environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
    }
}

void retro_cheat_reset(void) {}
void retro_cheat_set(unsigned, bool, const char *) {}

unsigned retro_get_region(void) {
    return RETRO_REGION_NTSC;
}

void *retro_get_memory_data(unsigned) {
    return nullptr;
}
size_t retro_get_memory_size(unsigned) {
    return 0;
}

} // extern "C"
