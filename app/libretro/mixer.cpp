// The part of SDL_mixer that the game uses, for the libretro core: no thread and no device;
// the song built into the core is mixed a frame at a time (mixSong) and handed to the
// frontend with the frame's picture.
#include "app/libretro/core.h"
#include "app/softsdl/softsdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace dromlin {

std::uint32_t songat;
int musiclevel = MIX_MAX_VOLUME;
bool musicplaying;
bool musicpaused;

namespace {

char track; // the one music there is: its address is the handle

} // namespace

void mixSong(std::int16_t *stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        int sample = 128; // the silence of unsigned samples
        if (musicplaying && !musicpaused) {
            sample = BUILTIN_SONG[songat];
            if (++songat == BUILTIN_SONG_SIZE) {
                songat = 0;
            }
            // SDL's mix of an unsigned 8-bit sample at a volume below the full one, onto
            // silence: the distance from the middle scaled, truncated towards zero.
            sample = (sample - 128) * musiclevel / MIX_MAX_VOLUME + 128;
        }
        const auto wide = static_cast<std::int16_t>((sample - 128) * 256);
        stereo[2 * i] = wide;
        stereo[2 * i + 1] = wide;
    }
}

} // namespace dromlin

using namespace dromlin;

extern "C" {

// The built-in song stands for whatever the source holds: the core's only music file is the
// very file it was decoded from.
Mix_Music *Mix_LoadMUS_RW(SDL_RWops *source) {
    return source != nullptr ? reinterpret_cast<Mix_Music *>(&track) : nullptr;
}

int Mix_PlayMusic(Mix_Music *music, int) {
    if (music == nullptr || !softaudioopen) {
        return -1;
    }
    musicplaying = true;
    musicpaused = false;
    songat = 0;
    return 0;
}

// As SDL_mixer: a negative volume changes nothing, one above the full volume is the full one.
int Mix_VolumeMusic(int volume) {
    const int was = musiclevel;
    if (volume >= 0) {
        musiclevel = volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume;
    }
    return was;
}

void Mix_PauseMusic(void) {
    musicpaused = true;
}
void Mix_ResumeMusic(void) {
    musicpaused = false;
}
int Mix_HaltMusic(void) {
    musicplaying = false;
    return 0;
}
void Mix_FreeMusic(Mix_Music *) {}
void Mix_CloseAudio(void) {
    softaudioopen = false;
    musicplaying = false;        // closing the device ends the music
    musiclevel = MIX_MAX_VOLUME; // and the next game starts as in a new process
}

} // extern "C"
