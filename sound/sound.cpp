#include "sound/sound.h"
#include "game/game.h"
#include "persist/persist.h"

#include <algorithm>
#include <cstdio>

namespace dromlin {

Mix_Music *music;
int audiobufferms = 0;

namespace {
SDL_RWops *musicsource;

constexpr int RATE = 22050, SAMPLES = 256;

// The fewest samples that hold audiobufferms at RATE: a power of two, as SDL wants, and never
// fewer than the console's.
int samplesFor(int rate) {
    int samples = SAMPLES;
    while (samples * 1000 < audiobufferms * rate) {
        samples *= 2;
    }
    return samples;
}
} // namespace

void openAudioAndLoadVolume() {
    // Sized for the rate asked for first: closing a device to open it again makes the game
    // wait for the sound server to drain it (over a second with PulseAudio), so that happens
    // only where the library opened a faster rate than asked and says so.
    const int samples = samplesFor(RATE);
    if (Mix_OpenAudio(RATE, AUDIO_U8, 1, samples) == 0 && audiobufferms > 0) {
        int opened = RATE, channels = 1;
        Uint16 format = AUDIO_U8;
        Mix_QuerySpec(&opened, &format, &channels);
        if (const int needed = samplesFor(opened); needed != samples) {
            Mix_CloseAudio();
            Mix_OpenAudio(RATE, AUDIO_U8, 1, needed);
        }
    }
    loadVolume();
}

void freeMusic() {
    if (music != nullptr) {
        Mix_FreeMusic(music);
        music = nullptr;
    }
    if (musicsource != nullptr) {
        SDL_RWclose(musicsource);
        musicsource = nullptr;
    }
}

void startMusic() {
    // A game started again in this process (a host that loads it again) loads its music again:
    // the last game's, kept to its end, is let go first.
    freeMusic();
    // The music reads its file while it plays: the source stays open for good, as the music
    // does, and is kept here also where the file was no music.
    std::FILE *file = openMediaFile("Harrowlight.ogg", false);
    musicsource = file != nullptr ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    if (musicsource == nullptr && file != nullptr) {
        std::fclose(file);
    }
    music = musicsource != nullptr ? Mix_LoadMUS_RW(musicsource) : nullptr;
    Mix_PlayMusic(music, -1);
}

int mixerVolume(float percent) {
    // Both products rounded to single: 12.5 gives 16, 50 gives 64, 100 gives 128.
    const float scaled = percent * 128.0f;
    const float m = scaled * 0.01f;
    return truncateToInt(m);
}

void applyVolumeControls(float k) {
    const float d = k * 0.5f;
    const bool up = joybuttons[BTN_VOLUP] != RELEASED;
    const bool down = joybuttons[BTN_VOLDOWN] != RELEASED;
    if (up) {
        volume = d + volume;
    }
    if (down) {
        volume = volume - d;
    }
    // Only a held button clamps, so a value from the file stays until one is pressed.
    if (up || down) {
        volume = std::clamp(volume, 0.0f, 100.0f);
    }
    Mix_VolumeMusic(mixerVolume(volume));
}

} // namespace dromlin
