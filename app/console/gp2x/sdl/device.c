/* What every driver of ours does to come into being and to go. */
#include "SDL_config.h"

#include "SDL_error.h"
#include "SDL_stdinc.h"
#include "gp2x.h"

void *gp2xNewDevice(size_t size, size_t hiddenField, size_t hiddenSize) {
    char *device = SDL_calloc(1, size);
    void *hidden = device != NULL ? SDL_calloc(1, hiddenSize) : NULL;
    if (hidden == NULL) {
        SDL_free(device);
        SDL_OutOfMemory();
        return NULL;
    }
    SDL_memcpy(device + hiddenField, &hidden, sizeof hidden);
    return device;
}

void gp2xFreeDevice(void *device, size_t hiddenField) {
    void *hidden;
    SDL_memcpy(&hidden, (char *)device + hiddenField, sizeof hidden);
    SDL_free(hidden);
    SDL_free(device);
}
