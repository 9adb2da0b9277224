// Presentation: the bitmap font, text drawing and the drawing of one frame.
#pragma once

#include <SDL.h>

namespace dromlin {

constexpr int GLYPH_WIDTH = 6;
constexpr int GLYPH_HEIGHT = 10;
constexpr int GLYPH_FIRST = 32; // space
constexpr int GLYPH_COUNT = 95; // codes 32 to 126

// Alignments of drawText; any other value is left-aligned.
constexpr int ALIGN_LEFT = 0;
constexpr int ALIGN_CENTRE = 2;
constexpr int ALIGN_RIGHT = 3;

// ---- Globals of the presentation ----
extern SDL_Surface *fontimage;           // the font strip in the screen's format; null if absent
extern SDL_Rect fontglyphs[GLYPH_COUNT]; // source cell of each code 32 + i
extern Uint32 drawcolour;                // pixel value that the disc routine writes

// An image converted to the screen's format with pure cyan as its colour key, or null.
// The caller owns the surface. Needs the video mode to be set.
SDL_Surface *loadColourKeyedImage(const char *path);
// The font strip and its glyph table.
void loadFont();
// Start-up: the font, then the music.
void loadMedia();
// Draws text with the top-left corner of its first cell at (x, y) when left-aligned.
void drawText(int x, int y, const char *text, int align);

// Draws the whole frame into the screen; the frame loop presents it.
void drawScene();
// A filled disc of drawcolour centred on pixel (cx, cy), clipped to the screen.
void fillDisc(int cx, int cy, int radius);
// The two horizontal spans of one midpoint-circle step.
void drawSpan(int cx, int cy, int dx, int dy);

// Float to int truncated toward zero, saturated at the int range (NaN gives 0).
int truncateToInt(float value);

} // namespace dromlin
