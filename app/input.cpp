#include "app/shell.h"

#include <SDL.h>
#include <cstring>
#include <type_traits>

namespace dromlin {

std::int32_t keys[KEY_COUNT];
std::int32_t mousebuttons[MOUSEBUTTON_COUNT];

namespace {

SDL_Event event;

void age(std::int32_t *states, int count) {
    for (int i = 0; i < count; ++i) {
        if (states[i] != RELEASED) {
            states[i] = HELD;
        }
    }
}

// Takes every event of one kind out of the queue; an index outside the tracked range is
// dropped without effect.
template <typename Index>
void drain(Uint32 mask, std::int32_t *states, int count, std::int32_t to, Index index) {
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, mask) > 0) {
        const int i = index(event);
        if (i >= 0 && i < count) {
            states[i] = to;
        }
    }
}

// The key symbol as the signed number it is stored as: a symbol outside SDL's list is no
// valid SDLKey, and reading it as one would be undefined. It takes 32 bits, or 16 where
// enums are short, as in the console's static build.
using KeyBits =
    std::conditional_t<sizeof(SDLKey) == sizeof(std::int32_t), std::int32_t, std::int16_t>;
int keyOf(const SDL_Event &e) {
    static_assert(sizeof e.key.keysym.sym == sizeof(KeyBits), "SDLKey is stored as 32 or 16 bits");
    KeyBits sym;
    std::memcpy(&sym, &e.key.keysym.sym, sizeof sym);
    return sym;
}
int mouseButtonOf(const SDL_Event &e) {
    return e.button.button;
}

} // namespace

void pushButtonEvent(int button, bool down) {
    SDL_Event twin{};
    twin.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    twin.jbutton.which = 0;
    twin.jbutton.button = static_cast<Uint8>(button);
    twin.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&twin);
}

// All down events of a device are applied before all of its up events, whatever their order
// in the queue: a tap shorter than a frame is never seen. The joystick's are the frame's, in
// the order they came (applyButtonEvents applies them the same way).
int updateInput(std::int32_t *events) {
    age(keys, KEY_COUNT);
    drain(SDL_KEYDOWNMASK, keys, KEY_COUNT, PRESSED, keyOf);
    drain(SDL_KEYUPMASK, keys, KEY_COUNT, RELEASED, keyOf);

    int count = 0;
    while (count < MAX_FRAME_EVENTS &&
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYBUTTONDOWNMASK | SDL_JOYBUTTONUPMASK) >
               0) {
        const int button = event.jbutton.button;
        if (button < JOYBUTTONS_TRACKED) {
            events[count++] = event.type == SDL_JOYBUTTONDOWN ? button : button + RELEASE_EVENT;
        }
    }

    age(mousebuttons, MOUSEBUTTON_COUNT);
    drain(SDL_MOUSEBUTTONDOWNMASK, mousebuttons, MOUSEBUTTON_COUNT, PRESSED, mouseButtonOf);
    drain(SDL_MOUSEBUTTONUPMASK, mousebuttons, MOUSEBUTTON_COUNT, RELEASED, mouseButtonOf);
    return count;
}

} // namespace dromlin
