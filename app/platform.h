// The platform: one folder of app/ per kind of machine, each defining all of these, which the
// shell calls. On the shell, whose operations a platform uses.
#pragma once

#include "app/shell.h"

struct SDL_Surface;

namespace dromlin {

// What the platform does, for the tests and the tools that must know:
extern const bool KEYS_STAND_IN; // keys stand in for the console's buttons

// The command line: -1 to play, or the status to end with at once. The console ignores it.
int readOptions(int argc, char **argv);
// Start-up, before SDL_Init: where the files are kept (keepFilesIn), and how SDL presents.
void preparePlatform();
// Start-up, after preparePlatform: the folder of the font and the music, and the second text
// line, which says how to leave the game.
const char *mediaFolder();
const char *exitHint();
// Start-up, after SDL_Init: the 320 x 240 x 16 screen the game draws into, or null. On the
// console the full-screen video surface; elsewhere a surface of the same kind, presented
// through a window or a canvas.
SDL_Surface *openScreen();
// Every frame, right after SDL_PumpEvents: what stands in for the console's buttons (keys,
// touches) turned into their button events.
void translateInput();
// After the frame is drawn. The console flips it at once; a desktop waits for the next 1/60 s
// deadline and scales it into the window.
void presentFrame();
// Exit: frees what openScreen made (the shell forgets the screen).
void closeScreen();
// Start-up failed (no SDL, no video mode), before the program ends with status 1. The console
// hands over to its menu launcher, whose process the game has taken, so that the player is
// never left with a dead screen; elsewhere there is nothing to do.
void startUpFailed();

} // namespace dromlin
