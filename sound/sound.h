// Sound: the audio device, the looping music track and the volume buttons.
#pragma once

#include <SDL_mixer.h>

namespace dromlin {

// ---- Globals of the sound ----
extern Mix_Music *music; // the track; null when it could not be loaded

// Start-up: opens the audio device, then reads the stored volume.
void openAudioAndLoadVolume();
// End of loadMedia: loads "Media/Harrowlight.ogg" and loops it forever.
void startMusic();
// Every frame, after the update: the volume buttons ramp volume by k x 0.5 percent, and the
// mixer receives the volume. k is the frame's speed factor, unclamped.
void applyVolumeControls(float k);
// The mixer's music volume (0..128 scale, unclamped) for a volume in percent.
int mixerVolume(float percent);

} // namespace dromlin
