// What Windows gives the desktop beyond SDL 1.2: the steady clock, the player's folder
// (%APPDATA%\dromlin, whatever characters the user's name has: names are UTF-8 in the game and
// UTF-16 to the system), the program's own place, the work area that windows may take, and the
// pads' buttons where the system's driver is one whose order is known.
#include "app/desktop/desktop.h"
#include "persist/system.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <io.h>
#include <iterator>
#include <windows.h>

namespace dromlin {

const char FOLDER_SEPARATORS[] = "\\/";
const char PLAYER_FOLDER[] = "%APPDATA%\\dromlin";
// Explorer starts a program in its own folder, which may be one the player cannot write
// (Program Files): the files are always the player's.
const bool GAMES_FOLDER_KEEPS_FILES = false;

namespace {

long long frequency() {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

bool statOf(const std::string &path, struct _stat64 &info) {
    const std::wstring name = wideName(path.c_str());
    return !name.empty() && _wstat64(name.c_str(), &info) == 0;
}

} // namespace

long long steadyNs() {
    static const long long perSecond = frequency();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Whole seconds and the rest apart: the count times 10^9 would overflow within days.
    return now.QuadPart / perSecond * 1000000000LL +
           now.QuadPart % perSecond * 1000000000LL / perSecond;
}

// Sleep's own steps are the system timer's, which SDL sets to a millisecond: it sleeps to
// within a millisecond of the deadline and yields the rest.
void sleepUntil(long long ns) {
    for (long long left = ns - steadyNs(); left > 0; left = ns - steadyNs()) {
        Sleep(left > 2000000 ? static_cast<DWORD>(left / 1000000 - 1) : 0);
    }
}

void setDefault(const char *name, const char *value) {
    if (std::getenv(name) == nullptr) {
        _putenv_s(name, value);
    }
}

bool isFile(const std::string &path) {
    struct _stat64 info;
    return statOf(path, info) && (info.st_mode & _S_IFMT) == _S_IFREG;
}
bool isFolder(const std::string &path) {
    struct _stat64 info;
    return statOf(path, info) && (info.st_mode & _S_IFMT) == _S_IFDIR;
}
bool makeFolder(const std::string &path) {
    const std::wstring name = wideName(path.c_str());
    return !name.empty() && (_wmkdir(name.c_str()) == 0 || errno == EEXIST);
}
bool canWriteIn(const std::string &folder) {
    const std::wstring name = wideName(folder.c_str());
    return !name.empty() && _waccess(name.c_str(), 2) == 0;
}
std::string realPath(const std::string &path) {
    const std::wstring name = wideName(path.c_str());
    wchar_t full[MAX_PATH];
    const DWORD n = name.empty() ? 0 : GetFullPathNameW(name.c_str(), MAX_PATH, full, nullptr);
    return n > 0 && n < MAX_PATH ? utf8Name(full) : path;
}

std::string programFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        return "";
    }
    const std::string program = utf8Name(path);
    const std::size_t slash = program.find_last_of("\\/");
    return slash == std::string::npos ? "" : program.substr(0, slash);
}

// %APPDATA%\dromlin: the roaming folder the system gives every user.
std::vector<std::string> playerFolders() {
    std::vector<std::string> folders;
    const wchar_t *data = _wgetenv(L"APPDATA");
    if (data != nullptr && data[0] != L'\0') {
        folders.push_back(utf8Name(data) + "\\dromlin");
    }
    return folders;
}

void quietenSound() {}   // Windows's sound drivers print nothing of their own
void recentreWindow() {} // SDL_VIDEO_CENTERED centres every new window on Windows

// What the system's panels leave of the main display, as SystemParametersInfo says.
void readWorkArea() {
    workwidth = displaywidth;
    workheight = displayheight;
    RECT area;
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) && area.right > area.left &&
        area.bottom > area.top) {
        workwidth = std::min<int>(area.right - area.left, displaywidth);
        workheight = std::min<int>(area.bottom - area.top, displayheight);
    }
}

void setNetWmIcon() {} // SDL_WM_SetIcon gives the window its icon on Windows
void leftFullscreen() {}
void followWindowManager() {} // Windows has no full screen of its own for a window to take

// SDL 1.2 reads pads through Windows's multimedia joystick driver, which gives an XInput pad
// (the Xbox pads and the many that present themselves as one) in a fixed order: A B X Y, the
// shoulders, Back, Start, the sticks' buttons; its d-pad is the hat. Of other pads nothing is
// known but their counts.
SDL_Joystick *openPad(int i, PadRole *buttons, int, PadAxisRole *axes, int, bool &known) {
    SDL_Joystick *joystick = SDL_JoystickOpen(i);
    const char *name = SDL_JoystickName(i);
    known = joystick != nullptr && name != nullptr &&
            (std::strstr(name, "XBOX") != nullptr || std::strstr(name, "Xbox") != nullptr ||
             std::strstr(name, "XInput") != nullptr);
    if (known) {
        using R = PadRole;
        const R order[] = {R::NONE,    R::NONE,   R::NONE, R::NONE,
                           R::QUIETER, R::LOUDER, R::BACK, R::START};
        std::copy(std::begin(order), std::end(order), buttons);
        axes[0] = PadAxisRole::STEER;
    }
    return joystick;
}

} // namespace dromlin
