// mixer-capture MUSIC LEVEL SAMPLES OUT: the real SDL_mixer playing the music as the game
// opens its device (22050 Hz, unsigned 8-bit, one channel, 256-sample chunks) at the music
// volume LEVEL, through SDL's disk audio driver into OUT, until it holds SAMPLES samples of
// the music. What the libretro core's own mixer must give back, sample for sample.
#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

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
    // Some silence before the music starts, then the music: wait for enough of it.
    const long wanted = std::atol(argv[3]) + 22050;
    struct stat info = {};
    for (int i = 0; i < 3000 && (stat(argv[4], &info) != 0 || info.st_size < wanted); ++i) {
        SDL_Delay(10);
    }
    Mix_CloseAudio();
    SDL_Quit();
    return info.st_size >= wanted ? 0 : 1;
}
