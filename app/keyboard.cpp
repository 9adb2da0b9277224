// The desktop keys: the keyboard standing in for the console's buttons, for the platforms
// that have one.
#include "app/shell.h"

#include <SDL.h>

namespace dromlin {

namespace {

// The console button that a desktop key stands for, or -1.
int buttonForKey(SDLKey key) {
    switch (key) {
    case SDLK_LEFT:
        return BTN_LEFT;
    case SDLK_RIGHT:
        return BTN_RIGHT;
    case SDLK_ESCAPE:
        return BTN_SELECT;
    case SDLK_PLUS:
    case SDLK_EQUALS: // the + of a US main keyboard, unshifted
    case SDLK_KP_PLUS:
    case SDLK_PAGEUP:
        return BTN_VOLUP;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
    case SDLK_PAGEDOWN:
        return BTN_VOLDOWN;
    default:
        return -1;
    }
}

// SDL 1.2's queue holds fewer events than this, so one peek sees every key event.
SDL_Event peeked[128];

} // namespace

// The key events stay queued for the keyboard states; each mapped one gains a twin button
// event, so the tracker treats a key exactly like the console's button.
void translateKeys(void (*fullscreenKey)()) {
    const int count = SDL_PeepEvents(peeked, static_cast<int>(sizeof peeked / sizeof peeked[0]),
                                     SDL_PEEKEVENT, SDL_KEYDOWNMASK | SDL_KEYUPMASK);
    for (int i = 0; i < count; ++i) {
        const SDL_keysym &key = peeked[i].key.keysym;
        if (fullscreenKey != nullptr && peeked[i].type == SDL_KEYDOWN &&
            (key.sym == SDLK_F11 || (key.sym == SDLK_RETURN && (key.mod & KMOD_ALT) != 0))) {
            fullscreenKey();
        }
        const int button = buttonForKey(key.sym);
        if (button < 0) {
            continue;
        }
        pushButtonEvent(button, peeked[i].type == SDL_KEYDOWN);
    }
}

} // namespace dromlin
