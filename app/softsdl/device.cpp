// The audio device of the platforms whose mixer plays through no device of SDL's (the core's
// hands its samples to the frontend, the browser's to the page): opened as the game asks, and
// always in the game's own format, 22050 unsigned 8-bit samples a second, one channel.
#include "app/softsdl/softsdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

extern "C" {

bool softaudioopen;

int Mix_OpenAudio(int, Uint16, int, int) {
    softaudioopen = true;
    return 0;
}

int Mix_QuerySpec(int *frequency, Uint16 *format, int *channels) {
    if (frequency != nullptr) {
        *frequency = 22050;
    }
    if (format != nullptr) {
        *format = AUDIO_U8;
    }
    if (channels != nullptr) {
        *channels = 1;
    }
    return softaudioopen ? 1 : 0;
}

} // extern "C"
