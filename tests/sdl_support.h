// Helpers of the tests that draw: the screen's pixels.
#pragma once

#include "support.h"

#include <SDL.h>

namespace testing_support {

// The pixel at (x, y) of the screen.
Uint16 pixel(int x, int y);
void fillScreen(Uint16 value);

} // namespace testing_support
