// The part of SDL_mixer that the game uses, for the browser: the music's bytes go to the page,
// which plays them through Web Audio with a gain for the volume (a media element's volume is
// read-only on some phones) and starts them only when the browser allows sound, at the
// player's first key, click or touch. Emscripten's own mixer calls play() at load, which the
// browser refuses with an uncaught error, and never stops at the end. Where the page has no
// player for the music (the replay tool under node) the music is silent.
#include "app/softsdl/softsdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstdlib>
#include <emscripten.h>
#include <string>

// The bodies are JavaScript, which the formatter would break.
// clang-format off
// The bytes to the page's player; false where there is none.
EM_JS(int, musicLoad, (const void *bytes, int length), {
    if (!Module.music) return 0;
    Module.music.load(HEAPU8.slice(bytes, bytes + length).buffer);
    return 1;
});
EM_JS(void, musicCall, (const char *what, int value), {
    const name = UTF8ToString(what);
    if (Module.music) Module.music[name](value);
});
// clang-format on

namespace {

struct Track {
    bool playable;
};

int level = MIX_MAX_VOLUME;

} // namespace

extern "C" {

// The whole file from the record's open file (see SDL_RWFromFP), which the record then keeps
// open for as long as the game keeps the record, as SDL_mixer would.
Mix_Music *Mix_LoadMUS_RW(SDL_RWops *source) {
    if (source == nullptr) {
        return nullptr;
    }
    auto *file = static_cast<std::FILE *>(source->hidden.unknown.data1);
    std::string bytes;
    char buffer[16384];
    std::rewind(file);
    for (std::size_t n;
         (n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() < (1u << 26);) {
        bytes.append(buffer, n);
    }
    if (bytes.empty()) {
        return nullptr;
    }
    auto *track = static_cast<Track *>(std::calloc(1, sizeof(Track)));
    if (track != nullptr) {
        track->playable = musicLoad(bytes.data(), static_cast<int>(bytes.size())) != 0;
    }
    return reinterpret_cast<Mix_Music *>(track);
}

int Mix_PlayMusic(Mix_Music *music, int) {
    if (music == nullptr || !softaudioopen) {
        return -1;
    }
    musicCall("play", 0);
    return 0;
}

int Mix_VolumeMusic(int volume) {
    const int was = level;
    if (volume >= 0) {
        level = volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume;
        if (level != was) {
            musicCall("volume", level);
        }
    }
    return was;
}

void Mix_PauseMusic(void) {
    musicCall("pause", 0);
}
void Mix_ResumeMusic(void) {
    musicCall("resume", 0);
}
int Mix_HaltMusic(void) {
    musicCall("stop", 0);
    return 0;
}
void Mix_FreeMusic(Mix_Music *music) {
    std::free(music);
}
void Mix_CloseAudio(void) {
    if (softaudioopen) {
        musicCall("stop", 0);
    }
    softaudioopen = false;
}

} // extern "C"
