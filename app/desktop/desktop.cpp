// The desktop's platform layer: a window titled "dromlin" that
// shows the 320 x 240 screen scaled by a whole factor, full screen on F11 or Alt+Enter, and
// at most one frame presented per 1/60 s, so that the game keeps the console's pace instead
// of running as fast as the machine can present. It also keeps the two files in the
// player's folder, and reads the command line.
#include "app/process.h"
#include "gfx/gfx.h"
#include "persist/persist.h"
#include "sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_syswm.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace dromlin {

const bool KEYS_STAND_IN = true;
const bool CRASHES_HAND_OVER = false; // the desktop's crash is the system's to report

namespace {

bool fullscreen;             // the picture fills the display rather than a window
int windowscale;             // the window's whole factor; 0 picks one from the display
std::string media = "Media"; // the media folder, found at start-up
SDL_Surface *drawn;          // the game's screen, which openScreen makes
SDL_Surface *video;          // the window or the full screen
SDL_Surface *converted;      // the screen in the video surface's format, before it is scaled
SDL_Rect picture;            // where the scaled picture lies, on the video surface or beyond it
SDL_Rect shown;              // the part of it on the surface: all of it but on a display too small
int factor;                  // the picture's scale: a whole number
int wmlook;                  // frames until the window manager's full screen is looked at
int wmleftfull;              // frames of the second after the game left its own full screen
int displaywidth;            // the desktop's size before any mode is set; 0 when unknown
int displayheight;
int workwidth;  // what windows may take of it: the display less its panels,
int workheight; // where the window manager says (_NET_WORKAREA)
// The window manager's frame around a window: borders and a title bar. Allowed for as this
// much, which the common ones' frames are within; the frame itself is known only once the
// window is up.
constexpr int FRAME_WIDTH = 16;
constexpr int FRAME_HEIGHT = 64;

// The largest whole factor that fits the width and height given, at least 1.
int factorWithin(int width, int height) {
    return std::max(1, std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT));
}

// The largest factor whose window fits the work area with its frame.
int windowFactorThatFits() {
    return factorWithin(workwidth - FRAME_WIDTH, workheight - FRAME_HEIGHT);
}

// A window takes at most four fifths of the display each way, leaving room for panels and
// the window's frame: 3x on 1920 x 1080.
int comfortableFactor() {
    return std::min(factorWithin(displaywidth * 4 / 5, displayheight * 4 / 5),
                    windowFactorThatFits());
}

const char USAGE[] = "Usage: dromlin [--fullscreen] [--scale N]\n"
                     "Steer the falling ball through the gaps of the rising bars.\n"
                     "\n"
                     "  --fullscreen  start in full screen (F11 or Alt+Enter switch at any time)\n"
                     "  --scale N     show the game N times its size in a window (1 to 16;\n"
                     "                by default the largest that fits the display comfortably)\n"
                     "  --record FILE record the game into FILE, a demo of it\n"
                     "  --play FILE   play the demo in FILE back, and say whether it reaches its\n"
                     "                recorded end (Escape stops it; no file of yours is written)\n"
                     "  --help        show this and end\n"
                     "  --version     show the version and end\n"
                     "\n"
                     "Keys: Left and Right steer; + or Page Up and - or Page Down set the music's\n"
                     "volume; F11 or Alt+Enter switch full screen; Escape ends the game.\n"
                     "The volume and the best score are kept in volume.setting and Dromlin.score\n"
                     "in ${XDG_DATA_HOME:-~/.local/share}/dromlin, or beside a Media folder with\n"
                     "the game's fontimage.png in the folder the game was started from; where no\n"
                     "player's folder can be made, in the folder it was started from, and the\n"
                     "game says so.\n";

// The black bands around the picture in full screen, shown with the first picture: one
// update of the whole surface, not a fill and a flip of their own on top of SDL's (at 4K
// each costs more than a frame).
bool wholenext;
void blackenBorders() {
    const Uint32 black = SDL_MapRGB(video->format, 0, 0, 0);
    const int right = picture.x + picture.w, bottom = picture.y + picture.h;
    const int bands[4][4] = {{0, 0, video->w, picture.y},
                             {0, bottom, video->w, video->h - bottom},
                             {0, picture.y, picture.x, picture.h},
                             {right, picture.y, video->w - right, picture.h}};
    for (const auto &band : bands) {
        if (band[2] > 0 && band[3] > 0) {
            SDL_Rect rect = {static_cast<Sint16>(band[0]), static_cast<Sint16>(band[1]),
                             static_cast<Uint16>(band[2]), static_cast<Uint16>(band[3])};
            SDL_FillRect(video, &rect, black);
        }
    }
    wholenext = true;
}

// On sdl12-compat, SDL 2 puts a window back from full screen where it last saw it as a
// window, and a window manager that is slow to answer can show it at the full screen's
// place first: the top left. Centring it again after the new mode settles it.
void centreOnSdl2() {
    void *sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (sdl2 == nullptr) {
        return; // the classic SDL 1.2, which centres by SDL_VIDEO_CENTERED alone
    }
    auto *getWindow = reinterpret_cast<void *(*)()>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"));
    auto *setPosition =
        reinterpret_cast<void (*)(void *, int, int)>(dlsym(sdl2, "SDL_SetWindowPosition"));
    void *window = getWindow != nullptr ? getWindow() : nullptr;
    if (setPosition != nullptr && window != nullptr) {
        constexpr int CENTRED = 0x2FFF0000; // SDL 2's SDL_WINDOWPOS_CENTERED
        setPosition(window, CENTRED, CENTRED);
    }
    dlclose(sdl2);
}

void setNetWmIcon();
void readWorkArea();

bool setMode(bool full) {
    int width, height;
    Uint32 flags = SDL_SWSURFACE;
    if (full && displaywidth > 0) {
        width = displaywidth;
        height = displayheight;
        factor = factorWithin(width, height);
        flags |= SDL_FULLSCREEN;
    } else {
        factor = windowscale > 0 ? windowscale : comfortableFactor();
        if (displaywidth > 0 && factor > windowFactorThatFits()) {
            // A window larger than the display would have its bottom rows, where the ball
            // starts, or its title off screen.
            const int fits = windowFactorThatFits();
            std::fprintf(stderr,
                         "dromlin: --scale %d does not fit the %dx%d display with the window's "
                         "frame: %d instead\n",
                         factor, workwidth, workheight, fits);
            windowscale = factor = fits;
        }
        width = SCREEN_WIDTH * factor;
        height = SCREEN_HEIGHT * factor;
    }
    // The display's own depth: a 16-bit window would be converted by SDL at every present.
    SDL_Surface *mode = SDL_SetVideoMode(width, height, 0, flags);
    if (mode == nullptr) {
        return false;
    }
    video = mode;
    if (fullscreen && (flags & SDL_FULLSCREEN) == 0) {
        wmleftfull = 60; // a second in which a full-screen state is a leftover, not a request
        wmlook = 1;
    }
    fullscreen = (flags & SDL_FULLSCREEN) != 0;
    if (!fullscreen) {
        centreOnSdl2();
        setNetWmIcon();
    }
    if (converted != nullptr) {
        SDL_FreeSurface(converted);
    }
    converted = SDL_ConvertSurface(drawn, video->format, SDL_SWSURFACE);
    picture.x = static_cast<Sint16>((width - SCREEN_WIDTH * factor) / 2);
    picture.y = static_cast<Sint16>((height - SCREEN_HEIGHT * factor) / 2);
    picture.w = static_cast<Uint16>(SCREEN_WIDTH * factor);
    picture.h = static_cast<Uint16>(SCREEN_HEIGHT * factor);
    // A display smaller than the picture shows its middle at 1x, cut to what fits.
    const int left = std::max(0, static_cast<int>(picture.x)),
              top = std::max(0, static_cast<int>(picture.y));
    shown.x = static_cast<Sint16>(left);
    shown.y = static_cast<Sint16>(top);
    shown.w = static_cast<Uint16>(std::min(picture.x + picture.w, video->w) - left);
    shown.h = static_cast<Uint16>(std::min(picture.y + picture.h, video->h) - top);
    blackenBorders();
    return true;
}

// Every pixel of the screen as a factor x factor square. SDL_SoftStretch would do, but its
// fixed-point step (65536 / 3 for 3x, truncated) makes the first row and column four pixels
// wide and the last two.
template <typename Pixel> void scaleUp(const SDL_Surface *from, SDL_Surface *to) {
    const int width = picture.w * static_cast<int>(sizeof(Pixel));
    for (int y = 0; y < from->h; ++y) {
        const auto *source = reinterpret_cast<const Pixel *>(
            static_cast<const Uint8 *>(from->pixels) + y * from->pitch);
        Uint8 *first = static_cast<Uint8 *>(to->pixels) + (picture.y + y * factor) * to->pitch +
                       picture.x * static_cast<int>(sizeof(Pixel));
        Pixel *out = reinterpret_cast<Pixel *>(first);
        for (int x = 0; x < from->w; ++x, out += factor) {
            std::fill_n(out, factor, source[x]);
        }
        for (int copy = 1; copy < factor; ++copy) {
            std::memcpy(first + copy * to->pitch, first, static_cast<std::size_t>(width));
        }
    }
}

void scaleIntoVideo() {
    if (shown.w != picture.w || shown.h != picture.h) {
        // A display smaller than the picture: its middle at 1x, cut to what fits (a blit
        // clips where the scaling below would write beyond the surface).
        SDL_Rect from = {static_cast<Sint16>(shown.x - picture.x),
                         static_cast<Sint16>(shown.y - picture.y), shown.w, shown.h};
        SDL_Rect at = shown;
        SDL_BlitSurface(converted, &from, video, &at);
        return;
    }
    if (SDL_MUSTLOCK(video) && SDL_LockSurface(video) != 0) {
        return;
    }
    switch (video->format->BytesPerPixel) {
    case 4:
        scaleUp<Uint32>(converted, video);
        break;
    case 2:
        scaleUp<Uint16>(converted, video);
        break;
    default: { // three bytes a pixel: rare enough for SDL's own stretch, off by one or not
        SDL_Rect at = picture;
        SDL_SoftStretch(converted, nullptr, video, &at);
    }
    }
    if (SDL_MUSTLOCK(video)) {
        SDL_UnlockSurface(video);
    }
}

// ---- Pacing: a steady 60 Hz clock ----

constexpr long long FRAME_NS = 1000000000LL / 60;
long long anchor = -1; // the clock's start, re-set whenever the game falls behind
long long ticksince;   // frames since the anchor: deadline = anchor + ticksince / 60 s

long long nowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Waits for the next deadline. Deadlines are counted from the anchor, not added up, so they
// never drift; a game that has fallen a whole frame behind starts a new count at once rather
// than rushing frames out to catch up.
void waitForDeadline() {
    const long long now = nowNs();
    ++ticksince;
    long long deadline = anchor + ticksince * 1000000000LL / 60;
    if (anchor < 0 || now > deadline + FRAME_NS) {
        anchor = now;
        ticksince = 0;
        return;
    }
    timespec until;
    until.tv_sec = static_cast<time_t>(deadline / 1000000000LL);
    until.tv_nsec = static_cast<long>(deadline % 1000000000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// Between the window and full screen, on F11 or Alt+Enter.
void toggleFullscreen() {
    if (video != nullptr && !setMode(!fullscreen)) {
        setMode(fullscreen); // the mode asked for cannot be had: back to the one we had
    }
}

} // namespace

namespace {

// The status for --help and --version: 0 once what they print is out, 1 (with a word on
// stderr) where it cannot be written, as on a full disk or a closed pipe.
int written() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return 0;
    }
    std::fprintf(stderr, "dromlin: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

} // namespace

int readOptions(int argc, char **argv) {
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        const char *option = argv[i];
        const char *scale = nullptr;
        if (std::strcmp(option, "--fullscreen") == 0) {
            fullscreen = true;
        } else if (std::strcmp(option, "--scale") == 0 && i + 1 < argc) {
            scale = argv[++i];
        } else if (std::strncmp(option, "--scale=", 8) == 0) {
            scale = option + 8;
        } else if ((std::strcmp(option, "--record") == 0 || std::strcmp(option, "--play") == 0) &&
                   i + 1 < argc) {
            if (demo) {
                std::fprintf(stderr, "dromlin: one of --record and --play at a time\n");
                return 2;
            }
            demo = true;
            const bool record = option[2] == 'r';
            if (!(record ? recordGame(argv[i + 1]) : playGame(argv[i + 1]))) {
                return 2;
            }
            ++i;
        } else if (std::strcmp(option, "--record") == 0 || std::strcmp(option, "--play") == 0) {
            std::fprintf(stderr, "dromlin: %s needs a file\n", option);
            return 2;
        } else if (std::strcmp(option, "--scale") == 0) {
            std::fprintf(stderr, "dromlin: --scale needs a whole number from 1 to 16\n");
            return 2;
        } else if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
            std::printf("%s", USAGE);
            return written();
        } else if (std::strcmp(option, "--version") == 0) {
            std::printf("dromlin %s\n", DROMLIN_VERSION);
            return written();
        } else {
            std::fprintf(stderr, "dromlin: unknown option '%s' (see dromlin --help)\n", option);
            return 2;
        }
        if (scale != nullptr) {
            char *end = nullptr;
            const long factor = std::strtol(scale, &end, 10);
            if (end == scale || *end != '\0' || factor < 1 || factor > 16) {
                std::fprintf(stderr, "dromlin: --scale takes a whole number from 1 to 16\n");
                return 2;
            }
            windowscale = static_cast<int>(factor);
        }
    }
    return -1;
}

namespace {

bool isFile(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
bool isFolder(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder of the program itself.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return "";
    }
    path[n] = '\0';
    const char *slash = std::strrchr(path, '/');
    return slash == nullptr ? "" : std::string(path, static_cast<std::size_t>(slash - path));
}

// The player's own folder for the game's files, ${XDG_DATA_HOME:-~/.local/share}/dromlin, and
// where that cannot be had, the same under the home that the password file gives (HOME unset
// or wrong, as for a service account). Only absolute paths: a relative one would depend on
// the starting folder.
std::vector<std::string> playerFolders() {
    std::vector<std::string> folders;
    const char *data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        folders.push_back(std::string(data) + "/dromlin");
    }
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        folders.push_back(std::string(home) + "/.local/share/dromlin");
    }
    const passwd *user = getpwuid(getuid());
    if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
        folders.push_back(std::string(user->pw_dir) + "/.local/share/dromlin");
    }
    return folders;
}

bool makeFolders(const std::string &path) {
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (!isFolder(part) && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (at == std::string::npos) {
            return true;
        }
    }
}

// A folder whose Media folder holds the game's own media is a game's folder, as on the
// console: the files and the media are both there (a Media folder of another program's, as
// in a home folder, is not). Anywhere else the files go to the player's folder,
// and the media are found from the program's place, never through a link in the player's
// folder that another copy of the game could re-point: beside the program or where an
// unpacked package has them, in the checkout the program was built from, or where the
// install put them (known without /proc). Without them the game plays without text and music, and
// says so once.
void chooseFolders() {
    if (isFile("Media/fontimage.png")) {
        return;
    }
    const std::string program = programFolder();
    const std::string candidates[] = {
        program.empty() ? "" : program + "/Media",
        program.empty() ? "" : program + "/../share/games/dromlin/Media",
#ifdef DROMLIN_CHECKOUT_MEDIA
        DROMLIN_CHECKOUT_MEDIA, // a development build's: the checkout it was built from
#endif
        DROMLIN_INSTALLED_MEDIA,
    };
    bool found = false;
    for (const std::string &candidate : candidates) {
        if (!candidate.empty() && isFile(candidate + "/fontimage.png")) {
            char real[PATH_MAX];
            media = realpath(candidate.c_str(), real) != nullptr ? real : candidate;
            found = true;
            break;
        }
    }
    if (!found) {
        std::fprintf(stderr,
                     "dromlin: the game's media are not in %s, beside the program or in a Media "
                     "folder here: it plays without text and music\n",
                     DROMLIN_INSTALLED_MEDIA);
    }
    for (const std::string &files : playerFolders()) {
        if (makeFolders(files) && access(files.c_str(), W_OK | X_OK) == 0) {
            keepFilesIn(files);
            return;
        }
    }
    std::fprintf(stderr,
                 "dromlin: no player's folder can be made (${XDG_DATA_HOME:-~/.local/share}/"
                 "dromlin): the volume and the best score are kept in the folder the game "
                 "was started from\n");
}

// Without a sound device ALSA's library prints lines of its own for every device SDL tries;
// the game says in one line of its own that it plays without sound (see presentFrame).
// Where the library is there, its messages go nowhere; SDL, which loads it later, gets the
// same library.
extern "C" void ignoreAlsa(const char *, int, const char *, int, const char *, ...) {}

void quietenAlsa() {
    void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) {
        return;
    }
    using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
    auto *setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) {
        setHandler(ignoreAlsa);
    }
}

// The window's icon, the game's own picture at 32 x 32: the white field in its black frame,
// the grey ball with its black rim above the gap of a black bar. Also as _NET_WM_ICON's
// cardinals (width, height, then ARGB pixels): classic SDL 1.2 gives only the old-style icon
// hint, which many desktops no longer read.
constexpr int ICON_SIDE = 32;
unsigned long neticon[2 + ICON_SIDE * ICON_SIDE];

void setWindowIcon() {
    SDL_Surface *icon = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (icon == nullptr) {
        return;
    }
    const Uint32 white = SDL_MapRGB(icon->format, 255, 255, 255);
    const Uint32 black = SDL_MapRGB(icon->format, 0, 0, 0);
    const Uint32 grey = SDL_MapRGB(icon->format, 175, 175, 175);
    SDL_FillRect(icon, nullptr, black);
    SDL_Rect field = {2, 2, 28, 28};
    SDL_FillRect(icon, &field, white);
    SDL_Rect left = {2, 21, 9, 4}, right = {21, 21, 9, 4};
    SDL_FillRect(icon, &left, black);
    SDL_FillRect(icon, &right, black);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int dx = 2 * x + 1 - 32, dy = 2 * y + 1 - 26; // twice the distance from (16, 13)
            const int d2 = dx * dx + dy * dy;
            if (d2 <= 4 * 36) {
                SDL_Rect dot = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
                SDL_FillRect(icon, &dot, d2 <= 4 * 20 ? grey : black);
            }
        }
    }
    SDL_WM_SetIcon(icon, nullptr); // before the first mode, as SDL 1.2 wants
    neticon[0] = neticon[1] = ICON_SIDE;
    const auto *pixels = static_cast<const Uint16 *>(icon->pixels);
    for (int y = 0; y < ICON_SIDE; ++y) {
        for (int x = 0; x < ICON_SIDE; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(pixels[y * icon->pitch / 2 + x], icon->format, &r, &g, &b);
            neticon[2 + y * ICON_SIDE + x] = 0xFF000000ul | r << 16 | g << 8 | b;
        }
    }
    SDL_FreeSurface(icon);
}

// ---- The window's extras on X ----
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
            call(calls.flush, "XFlush") && call(calls.freeData, "XFree");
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

// Once every quarter of a second in a window: the window manager's full screen becomes the
// game's, and one left over from the game's own is taken back.
void followWindowManager() {
    if (fullscreen || --wmlook > 0) {
        return;
    }
    wmlook = 15;
    wmleftfull = wmleftfull > 0 ? wmleftfull - 15 : 0;
    if (wmFullscreen(true) && wmleftfull <= 0) {
        toggleFullscreen();
    }
}

// ---- Gamepads ----
// A desktop's pads are not the console: their button numbers mean other things, so their
// events are taken out of the queue and stand in for the console's buttons. The d-pad (hat 0,
// or on a pad without a hat the axis the kernel makes of it, 6 on the common eight-axis pads)
// or the left stick (axis 0) steers; the shoulder buttons (4 and 5 on common pads) set the
// volume, or the d-pad's up and down on a pad without them. The game ends, as SELECT does, by
// holding the pad's Start for a second, or at once by its Back and Start together: no single
// press of a button quits. Which button is which is the kernel's order for the pad's kind,
// known from its count of buttons: up to 12, Xbox-style (Back 6, Start 7); 13 and more,
// PlayStation-style (Share 8, Options 9); fewer than 8, no Back, and Start the last button.
// Every pad there at start counts (SDL 1.2 sees none plugged in later).

constexpr int PADS = 8;
constexpr int PAD_BUTTONS = 32;
constexpr int PAD_VOLDOWN = 4, PAD_VOLUP = 5;
constexpr Uint32 QUIT_HOLD_MS = 1000;

// The kernel's joystick device gives a d-pad without a hat as two axes after the sticks and
// triggers: 6 and 7 on Xbox- and PlayStation-style pads of eight axes. Classic SDL 1.2 reports
// them as such (sdl12-compat makes a hat of them).
constexpr int DPAD_AXIS = 6;

struct Pad {
    bool stickLeft, stickRight, hatLeft, hatRight, hatUp, hatDown;
    bool dpadAxis;   // the d-pad is axes DPAD_AXIS and the next, not a hat
    bool shoulders;  // buttons PAD_VOLDOWN and PAD_VOLUP are there
    int back, start; // the buttons of the quit, -1 where there is none
    bool startHeld;
    Uint32 startSince; // SDL_GetTicks when Start went down
    bool buttons[PAD_BUTTONS];
};
Pad pads[PADS];
bool standing[JOYBUTTONS_TRACKED]; // the console buttons the pads hold down now

// The layout of pad i, from what SDL says of it.
void learnPad(int i, SDL_Joystick *joystick) {
    Pad &pad = pads[i];
    const int count = joystick != nullptr ? SDL_JoystickNumButtons(joystick) : 0;
    pad.dpadAxis = joystick != nullptr && SDL_JoystickNumHats(joystick) == 0 &&
                   SDL_JoystickNumAxes(joystick) > DPAD_AXIS + 1;
    pad.shoulders = count > PAD_VOLUP;
    pad.back = count >= 13 ? 8 : count >= 8 ? 6 : -1;
    pad.start = count >= 13 ? 9 : count >= 8 ? 7 : count - 1;
}

bool held(const Pad &pad, int button) {
    return button >= 0 && button < PAD_BUTTONS && pad.buttons[button];
}

void translatePads() {
    SDL_Event event;
    bool any = false;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYEVENTMASK) > 0) {
        any = true;
        Pad &pad = pads[event.jaxis.which % PADS]; // which is first in every joystick event
        switch (event.type) {
        case SDL_JOYAXISMOTION:
            if (event.jaxis.axis == 0) {
                pad.stickLeft = event.jaxis.value < -STICK_DEAD_ZONE;
                pad.stickRight = event.jaxis.value > STICK_DEAD_ZONE;
            } else if (event.jaxis.axis == DPAD_AXIS && pad.dpadAxis) {
                pad.hatLeft = event.jaxis.value < -STICK_DEAD_ZONE;
                pad.hatRight = event.jaxis.value > STICK_DEAD_ZONE;
            } else if (event.jaxis.axis == DPAD_AXIS + 1 && pad.dpadAxis) {
                pad.hatUp = event.jaxis.value < -STICK_DEAD_ZONE;
                pad.hatDown = event.jaxis.value > STICK_DEAD_ZONE;
            }
            break;
        case SDL_JOYHATMOTION:
            if (event.jhat.hat == 0) {
                pad.hatLeft = (event.jhat.value & SDL_HAT_LEFT) != 0;
                pad.hatRight = (event.jhat.value & SDL_HAT_RIGHT) != 0;
                pad.hatUp = (event.jhat.value & SDL_HAT_UP) != 0;
                pad.hatDown = (event.jhat.value & SDL_HAT_DOWN) != 0;
            }
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (event.jbutton.button < PAD_BUTTONS) {
                pad.buttons[event.jbutton.button] = event.type == SDL_JOYBUTTONDOWN;
            }
            break;
        default:
            break;
        }
    }
    const Uint32 now = SDL_GetTicks();
    bool holding = false;
    for (Pad &pad : pads) {
        if (held(pad, pad.start) && !pad.startHeld) {
            pad.startSince = now;
        }
        pad.startHeld = held(pad, pad.start);
        holding = holding || pad.startHeld;
    }
    if (!any && !holding) {
        return;
    }
    bool wanted[JOYBUTTONS_TRACKED] = {};
    for (const Pad &pad : pads) {
        wanted[BTN_LEFT] = wanted[BTN_LEFT] || pad.stickLeft || pad.hatLeft;
        wanted[BTN_RIGHT] = wanted[BTN_RIGHT] || pad.stickRight || pad.hatRight;
        // Without shoulders, the d-pad's up and down: on a pad that has them a diagonal of the
        // steering thumb must not change the volume.
        wanted[BTN_VOLDOWN] =
            wanted[BTN_VOLDOWN] || (pad.shoulders ? pad.buttons[PAD_VOLDOWN] : pad.hatDown);
        wanted[BTN_VOLUP] =
            wanted[BTN_VOLUP] || (pad.shoulders ? pad.buttons[PAD_VOLUP] : pad.hatUp);
        wanted[BTN_SELECT] = wanted[BTN_SELECT] || (held(pad, pad.back) && pad.startHeld) ||
                             (pad.startHeld && now - pad.startSince >= QUIT_HOLD_MS);
    }
    for (int button = 0; button < JOYBUTTONS_TRACKED; ++button) {
        if (wanted[button] != standing[button]) {
            standing[button] = wanted[button];
            pushButtonEvent(button, wanted[button]);
        }
    }
}

// ---- Away: the window lost the input focus or was minimised ----
// A desktop-only addition: the game waits, silent, while the player is elsewhere, and goes
// on from the same state when they are back.

bool away;

// Follows the window's focus and visibility from the events in the queue, taking them out.
void noticeFocus() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ACTIVEEVENTMASK) > 0) {
        if ((event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) != 0) {
            away = event.active.gain == 0 ||
                   (SDL_GetAppState() & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) !=
                       (SDL_APPINPUTFOCUS | SDL_APPACTIVE);
        }
    }
}

// The frame just shown stays, with the word, until the player is back or the game is asked
// to end (the window closed, a signal); then the clocks start again from now, so that the
// first frame back measures one frame, not the time away.
void waitWhileAway() {
    drawPaused();
    SDL_BlitSurface(screen, nullptr, converted, nullptr);
    scaleIntoVideo();
    SDL_UpdateRect(video, shown.x, shown.y, shown.w, shown.h);
    Mix_PauseMusic();
    SDL_Event quit;
    while (away && quitsignal == 0 && SDL_PeepEvents(&quit, 1, SDL_PEEKEVENT, SDL_QUITMASK) <= 0) {
        SDL_Delay(20);
        SDL_PumpEvents();
        noticeFocus();
    }
    Mix_ResumeMusic();
    restartFrameClock();
    anchor = -1;
}

} // namespace

void preparePlatform() {
    chooseFolders();
    // A desktop's sound server (PulseAudio, PipeWire) underruns on the console's 11.6 ms, and
    // more so on the 5.8 ms that sdl12-compat makes of it: 80 ms of samples asked for give the
    // server some 46 ms on sdl12-compat (2048 samples at 44.1 kHz) and more on classic SDL.
    audiobufferms = 80;
    // With sdl12-compat (SDL 1.2 on SDL 2) every present goes through an SDL 2 renderer, which
    // picks OpenGL; without a GPU that is Mesa's software rasteriser, some 70 % of a core for a
    // picture of this size. Ours is already scaled, so SDL 2's plain software path, which is
    // what the classic SDL 1.2 does (and which ignores these two), is the cheap one. The
    // player's own environment still decides where it says anything.
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    // The window in the middle of the display, also when it comes back from full screen
    // (classic SDL otherwise puts it back at the top left).
    setenv("SDL_VIDEO_CENTERED", "1", 0);
    quietenAlsa();
}

const char *mediaFolder() {
    return media.c_str();
}

const char *exitHint() {
    return "press escape to exit";
}

SDL_Surface *openScreen() {
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (info != nullptr) {
        displaywidth = info->current_w;
        displayheight = info->current_h;
    }
    readWorkArea();
    SDL_WM_SetCaption("dromlin", "dromlin");
    setWindowIcon();
    for (int i = 0; i < SDL_NumJoysticks() && i < PADS; ++i) {
        // The first is the shell's too, as the console's: SDL counts the second open.
        learnPad(i, SDL_JoystickOpen(i));
    }
    // The game draws into a screen of its own, exactly the console's, which is scaled into
    // the window when a frame is presented.
    drawn = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, 16, 0xF800, 0x07E0,
                                 0x001F, 0);
    if (drawn != nullptr && !setMode(fullscreen) && !(fullscreen && setMode(false))) {
        SDL_FreeSurface(drawn);
        drawn = nullptr;
    }
    return drawn;
}

void translateInput() {
    noticeFocus();
    if (video != nullptr) {
        followWindowManager();
    }
    translatePads(); // before the keys, whose stand-in events are joystick events too
    translateKeys(toggleFullscreen);
}

void presentFrame() {
    static bool told = false;
    if (!told) {
        told = true;
        if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) {
            std::fprintf(stderr, "dromlin: no sound device can be opened: playing without sound\n");
        }
    }
    waitForDeadline();
    if (video == nullptr) {
        SDL_Flip(screen); // a screen of the tests' own, with no window to scale into
        return;
    }
    SDL_BlitSurface(screen, nullptr, converted, nullptr); // into the display's format, once
    scaleIntoVideo();
    if (wholenext) {
        wholenext = false;
        SDL_UpdateRect(video, 0, 0, 0, 0);
        // A new mode and its first whole update take SDL a while (over 100 ms at 4K), which
        // is no time of play: as after a pause, the next frame measures one frame.
        restartFrameClock();
        anchor = -1;
    } else {
        SDL_UpdateRect(video, shown.x, shown.y, shown.w, shown.h);
    }
    if (away) {
        waitWhileAway();
    }
}

void startUpFailed() {}

void closeScreen() {
    SDL_FreeSurface(drawn);
    drawn = nullptr;
    if (converted != nullptr) {
        SDL_FreeSurface(converted);
        converted = nullptr;
    }
    video = nullptr; // freed by SDL_Quit
}

} // namespace dromlin
