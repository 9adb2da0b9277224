// mixer-capture MUSIC LEVEL SAMPLES OUT: the real SDL_mixer playing the music as the game
// opens its device (22050 Hz, unsigned 8-bit, one channel, 256-sample chunks) at the music
// volume LEVEL, through SDL's disk audio driver into OUT, until it holds SAMPLES samples of
// the music. What the libretro core's own mixer must give back, sample for sample.
#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

// Where the first sound (a byte not 128, unsigned 8-bit silence) is in the file, read on
// from scanned (where the last look stopped); -1 while there is none yet.
long firstSound(const char *path, long &scanned) {
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        return -1;
    }
    long found = -1;
    if (std::fseek(file, scanned, SEEK_SET) == 0) {
        for (int c; found < 0 && (c = std::fgetc(file)) != EOF; ++scanned) {
            if (c != 128) {
                found = scanned;
            }
        }
    }
    std::fclose(file);
    return found;
}

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: mixer-capture MUSIC LEVEL SAMPLES OUT\n");
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", argv[4], 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_U8, 1, 256) != 0) {
        std::fprintf(stderr, "mixer-capture: no disk audio: %s\n", SDL_GetError());
        return 1;
    }
    Mix_Music *music = Mix_LoadMUS(argv[1]);
    Mix_VolumeMusic(std::atoi(argv[2]));
    if (music == nullptr || Mix_PlayMusic(music, -1) != 0) {
        std::fprintf(stderr, "mixer-capture: the music does not play: %s\n", Mix_GetError());
        return 1;
    }
    // Silence until the music starts (as long as the machine took to load it: the device
    // thread goes flat out), then the music: wait for enough of it, counted from its first
    // sound, and a second more.
    const long samples = std::atol(argv[3]);
    long start = -1, size = 0, scanned = 0;
    for (int i = 0; i < 3000 && (start < 0 || size < start + samples + 22050); ++i) {
        SDL_Delay(10);
        struct stat info = {};
        size = stat(argv[4], &info) == 0 ? static_cast<long>(info.st_size) : 0;
        if (start < 0) {
            start = firstSound(argv[4], scanned);
        }
    }
    Mix_CloseAudio();
    SDL_Quit();
    return start >= 0 && size >= start + samples + 22050 ? 0 : 1;
}
