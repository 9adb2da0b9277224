#include "app/app.h"
#include "game/game.h"
#include "gfx/gfx.h"
#include "persist/persist.h"
#include "sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace dromlin {

SDL_Surface *screen;
bool shutdown;
std::uint32_t lastticks;
std::int32_t framems;
float fps;

namespace {

SDL_Event event;

void drainEvents() {
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        if (event.type == SDL_QUIT) {
            shutdown = true;
        }
    }
}

} // namespace

bool startUp() {
    if (SDL_Init(SDL_INIT_EVERYTHING) < 0) {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            std::fprintf(stderr, "dromlin: cannot initialise SDL: %s\n", SDL_GetError());
            return false;
        }
        // Sound failed, which stops SDL_Init before the joystick: the game runs without
        // sound, so bring up what is left one by one.
        SDL_InitSubSystem(SDL_INIT_TIMER);
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        SDL_InitSubSystem(SDL_INIT_CDROM);
    }
    screen = SDL_SetVideoMode(320, 240, 16, SDL_FULLSCREEN);
    if (screen == nullptr) {
        std::fprintf(stderr, "dromlin: cannot set the 320x240 video mode: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    SDL_JoystickOpen(0);
    SDL_ShowCursor(SDL_DISABLE);
    openAudioAndLoadVolume();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    loadMedia();
    loadHighscore();
    return true;
}

float timeFrame(std::uint32_t ticks) {
    // Modular difference: a wrapped tick counter still gives the true length.
    framems = static_cast<std::int32_t>(ticks - lastticks);
    fps = 1000.0f / static_cast<float>(framems); // +infinity for a 0 ms frame
    lastticks = ticks;
    return 60.0f / fps;
}

void runFrame() {
    const float speedfactor = timeFrame(SDL_GetTicks());
    SDL_PumpEvents();
    translateKeys();
    updateInput();
    updateGame(speedfactor);
    applyVolumeControls(speedfactor);
    drawScene();
    SDL_Flip(screen);
    drainEvents();
}

void closeDown() {
    saveVolume();
    SDL_FreeSurface(screen);
    screen = nullptr;
    Mix_CloseAudio();
    SDL_Quit();
}

void handOver() {
    // A failed chdir is harmless: the launcher is started by its absolute path.
    [[maybe_unused]] const int moved = chdir("/usr/gp2x");
    execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", static_cast<char *>(nullptr));
}

} // namespace dromlin
