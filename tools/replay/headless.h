// The screen of the tools and the tests: 320 x 240 at 16 bits per pixel on SDL's dummy video
// driver (unless SDL_VIDEODRIVER names another), with the font of the working directory.
#pragma once

#include <SDL.h>

namespace dromlin {

// Initialises SDL with the given subsystems (video is always among them), sets the mode as
// the game's screen, with the console's exit hint, and loads the font. False, with a line on
// stderr, when that fails.
bool openHeadlessScreen(Uint32 subsystems);

} // namespace dromlin
