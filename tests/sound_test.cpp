// The volume buttons and what the mixer receives.
#include "persist/persist.h"
#include "sdl_support.h"
#include "sound/sound.h"

#include <climits>
#include <gtest/gtest.h>

using namespace dromlin;

namespace {

// The percentage is scaled by 128 / 100 and cut toward zero, not rounded: 99.5 gives 127.36, sent
// as 127, and -20 gives -25.6, sent as -25. Nothing is limited to 0 to 128 at this stage, so 250
// goes out as 320; only results beyond the int range saturate.
TEST(MixerVolume, PercentToTheMixerScaleInSinglePrecision) {
    struct Case {
        float percent;
        int sent;
    };
    const Case cases[] = {{0, 0},     {12.5f, 16},      {30, 38},         {42.5f, 54},
                          {50, 64},   {99.5f, 127},     {100, 128},       {250, 320},
                          {-20, -25}, {1e30f, INT_MAX}, {-1e30f, INT_MIN}};
    for (const Case &c : cases) {
        EXPECT_EQ(mixerVolume(c.percent), c.sent) << c.percent;
    }
}

class Volume : public ::testing::Test {
  protected:
    void SetUp() override {
        clearGame();
        volume = 30;
        Mix_VolumeMusic(MIX_MAX_VOLUME);
    }
    void TearDown() override {
        clearGame();
        volume = 30;
    }
    void hold(bool up, bool down) {
        joybuttons[BTN_VOLUP] = up ? HELD : RELEASED;
        // Down uses PRESSED where up uses HELD, so the cases show that either state moves the
        // volume.
        joybuttons[BTN_VOLDOWN] = down ? PRESSED : RELEASED;
    }
};

TEST_F(Volume, ButtonsRampAndClampOnlyWhileHeld) {
    struct Case {
        const char *what;
        float start;
        bool up, down;
        // Frame length in sixtieths of a second: 500 ms is 30. A held button moves the volume by
        // 0.5 * k, here 15 points, from 30 to 45.
        float k;
        float after;
        int mixer; // what the mixer holds afterwards
    };
    const Case cases[] = {
        {"no button", 30, false, false, 1, 30, 38},
        {"up at 60 fps", 30, true, false, 1, 30.5f, 39},
        {"down at 60 fps", 30, false, true, 1, 29.5f, 37},
        {"both cancel", 42.5f, true, true, 1, 42.5f, 54},
        {"up at the top", 100, true, false, 1, 100, 128},
        {"down at the bottom", 0, false, true, 1, 0, 0},
        {"file value above range, untouched", 250, false, false, 1, 250, 128},
        {"file value below range, untouched", -20, false, false, 1, -20, 128},
        {"both pull a file value into range", 250, true, true, 1, 100, 128},
        {"both pull a negative one up", -20, true, true, 1, 0, 0},
        {"0 ms frame: no change", 30, true, false, 0, 30, 38},
        {"0 ms frame still clamps", 250, true, false, 0, 100, 128},
        {"slow first frame: 500 ms", 30, true, false, 30, 45, 57},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Start each case from full volume: a negative value leaves the mixer as it was, so the
        // -20 row expects this 128 and not the level of the row before.
        Mix_VolumeMusic(MIX_MAX_VOLUME);
        volume = c.start;
        hold(c.up, c.down);
        applyVolumeControls(c.k);
        EXPECT_EQ(volume, c.after);
        // The mixer clamps above 128 itself and ignores negative values.
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixer);
    }
}

TEST_F(Volume, HeldButtonCoversThirtyPointsPerSecondAtAnyFrameRate) {
    for (float k : {0.3f, 1.0f, 2.4f}) { // 200, 60 and 25 frames per second
        volume = 0;
        hold(true, false);
        // Adding 0.5 rounds to the nearest frame, so a quotient just under 200 does not lose one.
        // At k 0.3 that is 200 steps of 0.15, 30 points in all.
        const int frames = static_cast<int>(60.0f / k + 0.5f); // one second of play
        for (int i = 0; i < frames; ++i) {
            applyVolumeControls(k);
        }
        EXPECT_NEAR(volume, 30, 0.01) << k;
    }
}

} // namespace
