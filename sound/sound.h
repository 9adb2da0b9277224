// Sound: the audio device, the looping music track and the volume buttons. Reads the game's
// button states and the stored volume; plays through SDL_mixer.
#pragma once

#include <SDL_mixer.h>

namespace dromlin {

// ---- Globals of the sound ----
extern Mix_Music *music; // the track; null when it could not be loaded

// Start-up, after the platform: opens the audio device, then reads the stored volume.
void openAudioAndLoadVolume();
// Start-up, after the font: loads Harrowlight.ogg of the media folder and loops it forever.
void startMusic();
// Lets the music and its file go: kept to the end of the process otherwise, which frees them.
// For a host that ends the game and goes on, and for a game started again.
void freeMusic();
// Every frame, after the update: the volume buttons ramp volume by k x 0.5 percent, and the
// mixer receives the volume. k is the frame's speed factor, unclamped.
void applyVolumeControls(float k);
// Test hook: the mixer's music volume (0..128 scale, unclamped) for a volume in percent.
int mixerVolume(float percent);

} // namespace dromlin
