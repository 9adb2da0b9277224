// Sound: the audio device, the looping music track and the volume buttons. Reads the game's
// button states and the stored volume; plays through SDL_mixer.
#pragma once

#include <SDL_mixer.h>

namespace dromlin {

// ---- Globals of the sound ----
extern Mix_Music *music; // the track; null when it could not be loaded
// The shortest time the audio device's buffer may hold, set by a platform before start-up: 0
// (the console's) asks for 256 samples at 22,050 Hz, 11.6 ms, whatever is opened. Otherwise the
// buffer is sized for what the library really opened (sdl12-compat opens SDL 2 at 44.1 kHz
// with the samples asked for: half the time), since a sound server starves on less.
extern int audiobufferms;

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
