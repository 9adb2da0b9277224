// Presentation: the bitmap font, text drawing and the drawing of one frame into the screen.
// Reads the game's state and the media; draws with SDL.
#pragma once

#include <SDL.h>
#include <string>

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
extern SDL_Surface *screen;              // 320 x 240, 16 bits per pixel; set by the shell
extern SDL_Surface *fontimage;           // the font strip in the screen's format; null if absent
extern SDL_Rect fontglyphs[GLYPH_COUNT]; // source cell of each code 32 + i
extern Uint32 drawcolour;                // pixel value that the disc routine writes
extern const char *exithint; // the second text line, how to leave the game: the platform's

// A PNG of the media folder (openMediaFile) converted to the screen's format with pure cyan as
// its colour key, or null. The caller owns the surface. Needs the video mode to be set. Called
// by loadFont, and by the tests.
SDL_Surface *loadColourKeyedImage(const char *name);
// The font strip (fontimage.png of the media folder) and its glyph table. Called once at
// start-up, after the video mode is set.
void loadFont();
// Lets the font go: kept to the end of the process otherwise, which frees it. For a host that
// ends the game and goes on, and for a game started again.
void freeFont();
// Draws text with the top-left corner of its first cell at (x, y) when left-aligned.
// Called by drawScene for the four text lines.
void drawText(int x, int y, const char *text, int align);

// Draws the whole frame into the screen. Called by the frame loop after the update and the
// volume controls; the loop presents the picture.
void drawScene();
// "paused" in a white box over the middle of the picture: what a platform shows while the
// player is away and the game stands still.
void drawPaused();
// A filled disc of drawcolour centred on pixel (cx, cy), clipped to the screen. Called by
// drawScene for the ball's rim and body.
void fillDisc(int cx, int cy, int radius);

} // namespace dromlin
