// The desktop's folders: the player's own for the two files, and the game's media, found from
// the program's place.
#include "app/desktop/desktop.h"
#include "persist/persist.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dromlin {

std::string media = "Media";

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

} // namespace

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

} // namespace dromlin
