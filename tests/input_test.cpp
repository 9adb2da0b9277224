// The input state tracker, and the desktop keys that stand in for the console's buttons.
#include "app/platform.h"
#include "sdl_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace dromlin;

namespace {

void push(const SDL_Event &e) {
    ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event *>(&e)), 0);
}

void pushJoy(int button, bool down) {
    SDL_Event e{};
    e.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(e);
}

void pushKey(int sym, bool down) {
    SDL_Event e{};
    e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    std::int32_t raw = sym; // any number, as a device could send it
    std::memcpy(&e.key.keysym.sym, &raw, sizeof raw);
    push(e);
}

void pushMouse(int button, bool down) {
    SDL_Event e{};
    e.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button);
    push(e);
}

std::vector<Uint8> queuedTypes() {
    SDL_Event events[128];
    const int n = SDL_PeepEvents(events, 128, SDL_PEEKEVENT, SDL_ALLEVENTS);
    std::vector<Uint8> types;
    for (int i = 0; i < n; ++i) {
        types.push_back(events[i].type);
    }
    return types;
}

// The tracker as a frame runs it: the keys and mouse buttons, then the joystick's events.
void track() {
    std::int32_t events[MAX_FRAME_EVENTS];
    applyButtonEvents(events, updateInput(events));
}

void emptyQueue() {
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
    }
}

struct Device {
    const char *name;
    void (*push)(int, bool);
    std::int32_t *states;
    int index;
};

const Device DEVICES[] = {
    {"keyboard", pushKey, keys, SDLK_a},
    {"joystick", pushJoy, joybuttons, BTN_SELECT},
    {"mouse", pushMouse, mousebuttons, SDL_BUTTON_LEFT},
};

class InputTracker : public ::testing::Test {
  protected:
    void SetUp() override {
        emptyQueue();
        clearGame();
    }
    void TearDown() override { emptyQueue(); }
};

TEST_F(InputTracker, AnUpdateWithoutEventsChangesNothing) {
    track();
    for (int i = 0; i < JOYBUTTON_COUNT; ++i) {
        ASSERT_EQ(joybuttons[i], RELEASED) << i;
    }
}

// One update after another: the downs (true) and ups (false) queued before it, and the state
// read after it.
struct Update {
    std::vector<bool> pushed;
    std::int32_t state;
};
struct Case {
    const char *name;
    std::vector<Update> updates;
};
const Case CASES[] = {
    {"pressed, held, released",
     {{{true}, PRESSED}, {{}, HELD}, {{}, HELD}, {{false}, RELEASED}, {{}, RELEASED}}},
    // Downs apply before ups within one update: a tap shorter than a frame is never seen.
    {"a tap within one update", {{{true, false}, RELEASED}, {{}, RELEASED}}},
    // Released and pressed again: reads released although physically down, and stays so.
    {"released and pressed again in one update",
     {{{true}, PRESSED}, {{false, true}, RELEASED}, {{}, RELEASED}}},
    {"several downs in one update", {{{true, true}, PRESSED}, {{false}, RELEASED}}},
};

TEST_F(InputTracker, ButtonStatesFollowTheirEvents) {
    for (const Case &c : CASES) {
        for (const Device &d : DEVICES) {
            SCOPED_TRACE(std::string(c.name) + ", " + d.name);
            d.states[d.index] = RELEASED;
            int n = 0;
            for (const Update &u : c.updates) {
                for (bool down : u.pushed) {
                    d.push(d.index, down);
                }
                track();
                EXPECT_EQ(d.states[d.index], u.state) << "after update " << ++n;
            }
        }
    }
}

TEST_F(InputTracker, IndicesOutsideTheTrackedRangeAreRemovedWithoutEffect) {
    pushJoy(20, true);
    pushJoy(255, true);
    pushKey(500, true);
    pushKey(70000, true);
    pushMouse(10, true);
    pushMouse(200, true);
    track();
    EXPECT_TRUE(queuedTypes().empty());
    for (int i = 0; i < JOYBUTTON_COUNT; ++i) {
        ASSERT_EQ(joybuttons[i], RELEASED) << i;
    }
    for (int i = 0; i < MOUSEBUTTON_COUNT; ++i) {
        ASSERT_EQ(mousebuttons[i], RELEASED) << i;
    }
    // The edges of the ranges are tracked.
    pushJoy(19, true);
    pushKey(499, true);
    pushMouse(9, true);
    pushMouse(0, true);
    track();
    EXPECT_EQ(joybuttons[19], PRESSED);
    EXPECT_EQ(keys[499], PRESSED);
    EXPECT_EQ(mousebuttons[9], PRESSED);
    EXPECT_EQ(mousebuttons[0], PRESSED);
}

TEST_F(InputTracker, OtherEventsStayQueuedInOrder) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event axis{};
    axis.type = SDL_JOYAXISMOTION;
    push(motion);
    pushJoy(BTN_LEFT, true);
    push(quit);
    pushKey(SDLK_b, true);
    push(axis);
    pushMouse(1, false);
    track();
    EXPECT_EQ(queuedTypes(), (std::vector<Uint8>{SDL_MOUSEMOTION, SDL_QUIT, SDL_JOYAXISMOTION}));
    EXPECT_EQ(joybuttons[BTN_LEFT], PRESSED);
}

// ---- Desktop keys as the console's buttons ----

struct Mapping {
    SDLKey key;
    int button;
};

const Mapping MAPPINGS[] = {
    {SDLK_LEFT, BTN_LEFT},        {SDLK_RIGHT, BTN_RIGHT},   {SDLK_ESCAPE, BTN_SELECT},
    {SDLK_PLUS, BTN_VOLUP},       {SDLK_EQUALS, BTN_VOLUP},  {SDLK_KP_PLUS, BTN_VOLUP},
    {SDLK_PAGEUP, BTN_VOLUP},     {SDLK_MINUS, BTN_VOLDOWN}, {SDLK_KP_MINUS, BTN_VOLDOWN},
    {SDLK_PAGEDOWN, BTN_VOLDOWN},
};

// Down, hold, tap-like release and press, several frames: what the tracker reads per frame.
using Script = std::vector<std::vector<bool>>; // per frame: the key/button transitions
const Script SCRIPT = {{true},        {}, {},     {false}, {}, {true, false}, {true},
                       {false, true}, {}, {false}};

// The button's state after each frame of the script, the events pushed through the
// platform's stand-ins (translate) or straight to the tracker, as the console's own driver
// gives its buttons.
std::vector<std::int32_t> replay(void (*pushOne)(int, bool), int index, int button,
                                 bool translate) {
    std::vector<std::int32_t> seen;
    for (const auto &frame : SCRIPT) {
        for (bool down : frame) {
            pushOne(index, down);
        }
        if (translate) {
            translateInput();
        }
        track();
        seen.push_back(joybuttons[button]);
    }
    return seen;
}

TEST_F(InputTracker, MappedKeysActLikeTheConsoleButtons) {
    for (const Mapping &m : MAPPINGS) {
        SCOPED_TRACE(m.key);
        const auto withButtons = replay(pushJoy, m.button, m.button, false);
        clearGame();
        const auto withKeys = replay(pushKey, m.key, m.button, true);
        if (KEYS_STAND_IN) {
            EXPECT_EQ(withKeys, withButtons);
        } else {
            EXPECT_EQ(withKeys, std::vector<std::int32_t>(SCRIPT.size(), RELEASED));
        }
        // The keyboard states are tracked as before.
        EXPECT_EQ(keys[m.key], RELEASED);
        pushKey(m.key, true);
        translateInput();
        track();
        EXPECT_EQ(keys[m.key], PRESSED);
        pushKey(m.key, false);
        translateInput();
        track();
        clearGame();
    }
}

TEST_F(InputTracker, UnmappedKeysChangeNoButton) {
    for (SDLKey key : {SDLK_a, SDLK_UP, SDLK_DOWN, SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER}) {
        pushKey(key, true);
        translateInput();
        track();
        EXPECT_EQ(keys[key], PRESSED);
        for (int i = 0; i < JOYBUTTON_COUNT; ++i) {
            ASSERT_EQ(joybuttons[i], RELEASED) << key;
        }
        pushKey(key, false);
        translateInput();
        track();
    }
}

} // namespace
