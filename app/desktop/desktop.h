// The desktop's rooms, one concern each, and what passes between them: the window and its
// scale (window.cpp), the command line (options.cpp), the player's folders (folders.cpp),
// the pace and the player being away (pace.cpp), the pads (pads.cpp), and what the X window
// system gives beyond SDL 1.2 (x11.cpp, the one room that knows X), and what the kernel says
// of a pad's buttons (padcodes.cpp, the one that knows the kernel's). desktop.cpp is the
// platform's operations, made of them.
#pragma once

#include "app/process.h"

#include <SDL.h>
#include <string>
#include <vector>

namespace dromlin {

// ---- The window and its scale (window.cpp) ----
extern bool fullscreen;    // the picture fills the display rather than a window
extern int windowscale;    // the window's whole factor; 0 picks one from the display
extern SDL_Surface *video; // the window or the full screen, null before the first mode
extern int displaywidth;   // the desktop's size before any mode is set; 0 when unknown
extern int displayheight;
extern int workwidth; // what windows may take of it: the display less its panels
extern int workheight;
// The game's screen, exactly the console's, and the first mode (full screen where asked and
// possible, else a window): null where neither can be had.
SDL_Surface *openWindow();
// Between the window and full screen, on F11 or Alt+Enter (and the window manager's).
void toggleFullscreen();
// The game's screen scaled into the window and shown; true when the whole surface was
// shown anew (a new mode), which took no time of play.
bool showPicture();
void closeWindow();
// The window's icon, the game's own picture, as the window system's 32 x 32 ARGB cardinals
// (width, height, pixels) that desktops read; made at openWindow.
constexpr int ICON_SIDE = 32;
extern unsigned long neticon[2 + ICON_SIDE * ICON_SIDE];

// ---- The command line (options.cpp): readOptions, the platform's ----

// ---- The player's folders (folders.cpp) ----
extern std::string media; // the media folder, found at start-up
// Where the files are kept and where the media are, from the folder the game starts in.
void chooseFolders();

// ---- The pace and the player away (pace.cpp) ----
// Waits for the next 1/60 s deadline.
void waitForDeadline();
// The pace starts again from now: after a pause or a new mode, no catching up.
void restartPace();
extern bool away; // the window lost the input focus or was minimised
// Follows the window's focus and visibility from the events in the queue, taking them out.
void noticeFocus();
// While away: the last picture with "paused", silent, until the player is back.
void waitWhileAway();

// ---- What the system says a pad's buttons are (padcodes.cpp on Linux, windows.cpp) ----
enum class PadRole : unsigned char { NONE, START, BACK, LOUDER, QUIETER, UP, DOWN, LEFT, RIGHT };
enum class PadAxisRole : unsigned char { OTHER, STEER, DPAD_X, DPAD_Y };
// Opens pad i (null where it cannot be); known where the system says what its buttons are,
// their roles and its axes' then in SDL's numbering (a generic joystick's codes, BTN_TRIGGER,
// BTN_THUMB, ..., as cheap pads and arcade sticks give, name no Start, and say nothing).
SDL_Joystick *openPad(int i, PadRole *buttons, int buttoncount, PadAxisRole *axes, int axiscount,
                      bool &known);

// ---- The pads (pads.cpp) ----
// Every pad there at start (SDL 1.2 sees none plugged in later).
void openPads();
// The pads' events out of the queue, as the console's buttons.
void translatePads();

// ---- What the system gives beyond SDL 1.2 (linux.cpp, windows.cpp) ----
long long steadyNs(); // a clock that only goes forward, in nanoseconds
void sleepUntil(long long ns);
// The environment's setting, where the player's own environment has none.
void setDefault(const char *name, const char *value);
extern const char FOLDER_SEPARATORS[]; // what separates a path's folders
extern const char PLAYER_FOLDER[];     // the player's folder as the player knows it
// Whether a game started in its own folder (one with the game's Media) keeps its files there,
// as on the console, rather than in the player's folder.
extern const bool GAMES_FOLDER_KEEPS_FILES;
bool isFile(const std::string &path);
bool isFolder(const std::string &path);
bool makeFolder(const std::string &path); // true where it is there now
bool canWriteIn(const std::string &folder);
std::string realPath(const std::string &path); // path itself where it has none
std::string programFolder();                   // empty where it cannot be known
// The player's folders for the files, the first that can be made and written being the one.
std::vector<std::string> playerFolders();
// The sound library's own messages kept quiet: the game says in a line of its own what it
// lacks.
void quietenSound();
// After a new window mode: the window in the middle of the display again.
void recentreWindow();

// ---- The window system's extras (x11.cpp, windows.cpp; without X they do nothing) ----
// The work area the window manager gives windows into workwidth and workheight (the whole
// display where it says nothing).
void readWorkArea();
// The icon (neticon) on the window as desktops read it.
void setNetWmIcon();
// The game has left its own full screen: a full-screen state on the window in the second
// after is a leftover, not the player's.
void leftFullscreen();
// Once a frame in a window: the window manager's full screen becomes the game's.
void followWindowManager();

} // namespace dromlin
