// mixer-capture MUSIC LEVEL SAMPLES OUT: the real SDL_mixer playing the music as the game
// opens its device (22050 Hz, unsigned 8-bit, one channel, 256-sample chunks) at the music
// volume LEVEL, until it has mixed SAMPLES samples of the music: what it mixed, taken from its
// post-mix hook, into OUT. What the libretro core's own mixer must give back, sample for
// sample. SDL's disk audio driver only drives it, flat out (its file holds what the device was
// given, which an SDL that converts for its device writes in another format). Status 3, with a
// line saying why, where there is nothing to compare with: SDL 1.2 is sdl12-compat (whose
// SDL_MixAudio, which SDL_mixer mixes the music's volume with, is SDL 2's or 3's, one off in
// some 13 % of the samples from classic SDL 1.2's, which the core reproduces), or SDL_mixer
// mixes in another format than the one asked.
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<unsigned char> mixed; // sized before the music plays: the hook only writes
std::atomic<std::size_t> taken{0};

// On the audio thread: each chunk as mixed, until the buffer is full.
void keep(void *, Uint8 *stream, int length) {
    const std::size_t at = taken.load(std::memory_order_relaxed);
    const std::size_t n = std::min(mixed.size() - at, static_cast<std::size_t>(length));
    std::memcpy(mixed.data() + at, stream, n);
    taken.store(at + n, std::memory_order_release);
}

// Where the first sound (a byte not 128, unsigned 8-bit silence) is among the first n bytes
// mixed, looked for from scanned on; -1 while there is none yet.
long firstSound(std::size_t n, std::size_t &scanned) {
    for (; scanned < n; ++scanned) {
        if (mixed[scanned] != 128) {
            return static_cast<long>(scanned);
        }
    }
    return -1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: mixer-capture MUSIC LEVEL SAMPLES OUT\n");
        return 2;
    }
    if (const SDL_version *linked = SDL_Linked_Version(); linked->patch >= 50) {
        std::fprintf(stderr,
                     "mixer-capture: SDL 1.2 here is sdl12-compat (1.2.%d), which mixes as SDL 2 "
                     "or 3 does, not as classic SDL 1.2\n",
                     linked->patch);
        return 3;
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_U8, 1, 256) != 0) {
        std::fprintf(stderr, "mixer-capture: no disk audio: %s\n", SDL_GetError());
        return 1;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (rate != 22050 || format != AUDIO_U8 || channels != 1) {
        std::fprintf(stderr,
                     "mixer-capture: SDL_mixer mixes at %d Hz, format 0x%x, %d channels here, "
                     "not the game's 22050 Hz unsigned 8-bit mono\n",
                     rate, format, channels);
        Mix_CloseAudio();
        SDL_Quit();
        return 3;
    }
    // Taken from just before the music plays (the device thread goes flat out): a little
    // silence, then the music: enough of it, counted from its first sound, and a second more.
    const long samples = std::atol(argv[3]);
    mixed.assign(static_cast<std::size_t>(samples) + 22050 * 61, 0);
    Mix_Music *music = Mix_LoadMUS(argv[1]);
    Mix_VolumeMusic(std::atoi(argv[2]));
    Mix_SetPostMix(keep, nullptr);
    if (music == nullptr || Mix_PlayMusic(music, -1) != 0) {
        std::fprintf(stderr, "mixer-capture: the music does not play: %s\n", Mix_GetError());
        return 1;
    }
    long start = -1;
    std::size_t scanned = 0, size = 0;
    for (int i = 0; i < 3000 && (start < 0 || static_cast<long>(size) < start + samples + 22050);
         ++i) {
        SDL_Delay(10);
        size = taken.load(std::memory_order_acquire);
        if (start < 0) {
            start = firstSound(size, scanned);
        }
    }
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
    if (start < 0 || static_cast<long>(size) < start + samples + 22050) {
        std::fprintf(stderr, "mixer-capture: %zu samples mixed, the music from %ld\n", size, start);
        return 1;
    }
    std::FILE *out = std::fopen(argv[4], "wb");
    const bool written = out != nullptr && std::fwrite(mixed.data(), 1, size, out) == size;
    return out != nullptr && std::fclose(out) == 0 && written ? 0 : 1;
}
