// What Linux gives the desktop beyond SDL 1.2: the steady clock, the player's folders (XDG's),
// the program's own place, ALSA's library kept quiet, and sdl12-compat's window put back in
// the middle. X's extras are in x11.cpp, the kernel's pad codes in padcodes.cpp.
#include "app/desktop/desktop.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dromlin {

const char FOLDER_SEPARATORS[] = "/";
const char PLAYER_FOLDER[] = "${XDG_DATA_HOME:-~/.local/share}/dromlin";
const bool GAMES_FOLDER_KEEPS_FILES = true;

long long steadyNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void sleepUntil(long long ns) {
    timespec until;
    until.tv_sec = static_cast<time_t>(ns / 1000000000LL);
    until.tv_nsec = static_cast<long>(ns % 1000000000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

void setDefault(const char *name, const char *value) {
    setenv(name, value, 0);
}

bool isFile(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
bool isFolder(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
bool makeFolder(const std::string &path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}
bool canWriteIn(const std::string &folder) {
    return access(folder.c_str(), W_OK | X_OK) == 0;
}
std::string realPath(const std::string &path) {
    char real[PATH_MAX];
    return realpath(path.c_str(), real) != nullptr ? real : path;
}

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

// ${XDG_DATA_HOME:-~/.local/share}/dromlin, and where that cannot be had, the same under the
// home that the password file gives (HOME unset or wrong, as for a service account). Only
// absolute paths: a relative one would depend on the starting folder.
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

namespace {
// Without a sound device ALSA's library prints lines of its own for every device SDL tries;
// the game says in one line of its own that it plays without sound (see presentFrame).
extern "C" void ignoreAlsa(const char *, int, const char *, int, const char *, ...) {}
} // namespace

// Where the library is there, its messages go nowhere; SDL, which loads it later, gets the
// same library.
void quietenSound() {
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

// On sdl12-compat, SDL 2 puts a window back from full screen where it last saw it as a
// window, and a window manager that is slow to answer can show it at the full screen's
// place first: the top left. Centring it again after the new mode settles it.
void recentreWindow() {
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

} // namespace dromlin
