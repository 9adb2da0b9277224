// What the X window system gives the desktop beyond SDL 1.2: the work area, the icon as
// desktops read it, the window manager's full screen. The one room of the desktop that knows X;
// where SDL talks to no X server, each does nothing.
#include "app/desktop/desktop.h"

#include <SDL_syswm.h>
#include <algorithm>
#include <dlfcn.h>
#include <type_traits>
#include <vector>

namespace dromlin {

namespace {

// Where SDL talks to an X server, the X library it has loaded gives the game what SDL 1.2
// has no call for: the work area, the icon as desktops read it, the window manager's full
// screen. Its calls are looked up once; the handle is kept, so that the library stays loaded
// while they are in use.
struct XCalls {
    Display *(*openDisplay)(const char *);
    int (*closeDisplay)(Display *);
    Window (*rootWindow)(Display *);
    Atom (*internAtom)(Display *, const char *, Bool);
    int (*getProperty)(Display *, Window, Atom, long, long, Bool, Atom, Atom *, int *,
                       unsigned long *, unsigned long *, unsigned char **);
    int (*changeProperty)(Display *, Window, Atom, Atom, int, int, const unsigned char *, int);
    Status (*sendEvent)(Display *, Window, Bool, long, XEvent *);
    int (*flush)(Display *);
    int (*freeData)(void *);
    int (*moveWindow)(Display *, Window, int, int);
};

// The X library's calls, or null where SDL has loaded none (or it lacks one).
const XCalls *xCalls() {
    static XCalls calls;
    static bool looked = false, found = false;
    if (!looked) {
        looked = true;
        void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (x11 == nullptr) {
            return nullptr;
        }
        const auto call = [x11](auto &into, const char *name) {
            into = reinterpret_cast<std::remove_reference_t<decltype(into)>>(dlsym(x11, name));
            return into != nullptr;
        };
        found =
            call(calls.openDisplay, "XOpenDisplay") && call(calls.closeDisplay, "XCloseDisplay") &&
            call(calls.rootWindow, "XDefaultRootWindow") && call(calls.internAtom, "XInternAtom") &&
            call(calls.getProperty, "XGetWindowProperty") &&
            call(calls.changeProperty, "XChangeProperty") && call(calls.sendEvent, "XSendEvent") &&
            call(calls.flush, "XFlush") && call(calls.freeData, "XFree") &&
            call(calls.moveWindow, "XMoveWindow");
    }
    return found ? &calls : nullptr;
}

// The items of a window's 32-bit property of the type given, as the X library gives them
// (longs); empty where it has none.
std::vector<long> readProperty(Display *display, Window window, const char *name, Atom type) {
    const XCalls *x = xCalls();
    std::vector<long> items;
    const Atom property = x->internAtom(display, name, True);
    Atom got = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    if (property != 0 &&
        x->getProperty(display, window, property, 0, 64, False, type, &got, &format, &count, &left,
                       &data) == 0 &&
        got == type && format == 32) {
        const auto *values = reinterpret_cast<const long *>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        x->freeData(data);
    }
    return items;
}

constexpr Atom X_ATOM = 4;     // XA_ATOM
constexpr Atom X_CARDINAL = 6; // XA_CARDINAL

// SDL's connection and the window the window manager manages, or false where there is none
// on X. Classic SDL's managed window is its window's parent; sdl12-compat names only one.
bool windowOnX(SDL_SysWMinfo &wm, Window &window) {
    SDL_VERSION(&wm.version);
    if (xCalls() == nullptr || SDL_GetWMInfo(&wm) <= 0 || wm.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    window = wm.info.x11.wmwindow != 0 ? wm.info.x11.wmwindow : wm.info.x11.window;
    return window != 0;
}

int wmlook;       // frames until the window manager's full screen is looked at
int wmleftfull;   // frames of the second after the game left its own full screen
bool wmconfirmed; // in the game's own full screen, the window manager has it in its state
bool recentre;    // a leftover full-screen state was taken back: the window goes to the middle

// ---- Full screen asked by the window manager ----
// A window manager's own full screen (its key, or wmctrl) makes the window as large as the
// display while SDL 1.2 goes on drawing the window's picture in its top-left corner. It is
// taken as the player's F11: the window manager's state is taken back and the game goes to its
// own full screen. Coming back to a window, the game takes back any such state left on it, so
// that the window has its frame again.

// Whether the window manager has the window in its full-screen state; with takeBack, asks it
// to take that state back.
bool wmFullscreen(bool takeBack) {
    SDL_SysWMinfo wm;
    Window window;
    if (!windowOnX(wm, window)) {
        return false;
    }
    const XCalls *x = xCalls();
    Display *display = wm.info.x11.display;
    wm.info.x11.lock_func();
    const Atom fullState = x->internAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const std::vector<long> states = readProperty(display, window, "_NET_WM_STATE", X_ATOM);
    const bool full =
        std::find(states.begin(), states.end(), static_cast<long>(fullState)) != states.end();
    if (full && takeBack) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = x->internAtom(display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 0; // _NET_WM_STATE_REMOVE
        event.xclient.data.l[1] = static_cast<long>(fullState);
        event.xclient.data.l[3] = 1; // from an application
        x->sendEvent(display, x->rootWindow(display), False,
                     SubstructureRedirectMask | SubstructureNotifyMask, &event);
        x->flush(display);
    }
    wm.info.x11.unlock_func();
    return full;
}

// The window in the middle of the display, where SDL puts a new one: a window manager that
// gives back a full-screen state puts the window where it was before it, which after the
// game's own full screen is the top left.
void centreWindow() {
    SDL_SysWMinfo wm;
    Window window;
    if (video == nullptr || displaywidth <= 0 || !windowOnX(wm, window)) {
        return;
    }
    const XCalls *x = xCalls();
    wm.info.x11.lock_func();
    x->moveWindow(wm.info.x11.display, window, (displaywidth - video->w) / 2,
                  (displayheight - video->h) / 2);
    x->flush(wm.info.x11.display);
    wm.info.x11.unlock_func();
}

} // namespace

// The work area that the window manager gives windows (the display less its panels), on a
// connection of our own: there is no window yet. The whole display where there is no X or no
// such word from the window manager.
void readWorkArea() {
    workwidth = displaywidth;
    workheight = displayheight;
    const XCalls *x = xCalls();
    Display *display = x != nullptr ? x->openDisplay(nullptr) : nullptr;
    if (display == nullptr) {
        return;
    }
    // The first desktop's area: x, y, width, height.
    const std::vector<long> area =
        readProperty(display, x->rootWindow(display), "_NET_WORKAREA", X_CARDINAL);
    if (area.size() >= 4 && area[2] > 0 && area[3] > 0) {
        workwidth = static_cast<int>(std::min<long>(area[2], displaywidth));
        workheight = static_cast<int>(std::min<long>(area[3], displayheight));
    }
    x->closeDisplay(display);
}

// The icon as _NET_WM_ICON on the window (sdl12-compat's SDL 2 sets it itself).
void setNetWmIcon() {
    if (dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow") != nullptr) {
        return; // sdl12-compat (libSDL2 itself may be loaded by a library of SDL_mixer's)
    }
    SDL_SysWMinfo wm;
    Window window;
    if (neticon[0] == 0 || !windowOnX(wm, window)) {
        return;
    }
    const XCalls *x = xCalls();
    wm.info.x11.lock_func();
    x->changeProperty(wm.info.x11.display, window,
                      x->internAtom(wm.info.x11.display, "_NET_WM_ICON", False), X_CARDINAL, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char *>(neticon),
                      2 + ICON_SIDE * ICON_SIDE);
    x->flush(wm.info.x11.display);
    wm.info.x11.unlock_func();
}

void leftFullscreen() {
    wmleftfull = 60; // a second in which a full-screen state is a leftover, not a request
    wmlook = 1;
}

// Once every quarter of a second: in a window, the window manager's full screen becomes the
// game's, and one left over from the game's own is taken back. In the game's own full screen on
// sdl12-compat, which is the window manager's full-screen state (the classic SDL's is not), that
// state taken away (the desktop's own key, wmctrl) gives the framed window back, as F11 does.
void followWindowManager() {
    if (--wmlook > 0) {
        return;
    }
    wmlook = 15;
    if (fullscreen) {
        if (dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow") != nullptr) {
            const bool full = wmFullscreen(false);
            if (full) {
                wmconfirmed = true; // the window manager has taken it: its going is the player's
            } else if (wmconfirmed) {
                wmconfirmed = false;
                toggleFullscreen();
            }
        }
        return;
    }
    wmconfirmed = false;
    if (recentre) {
        recentre = false;
        centreWindow();
    }
    wmleftfull = wmleftfull > 0 ? wmleftfull - 15 : 0;
    if (wmFullscreen(true)) {
        if (wmleftfull <= 0) {
            toggleFullscreen();
        } else if (dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow") == nullptr) {
            recentre = true; // the classic SDL, which does not centre it again itself
        }
    }
}

} // namespace dromlin
