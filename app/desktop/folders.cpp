// The desktop's folders: the player's own for the two files, and the game's media, found from
// the program's place.
#include "app/desktop/desktop.h"
#include "persist/persist.h"

#include <cstdio>

namespace dromlin {

std::string media = "Media";

namespace {

// Every folder of path that is not there yet, made.
bool makeFolders(const std::string &path) {
    for (std::size_t at = path.find_first_of(FOLDER_SEPARATORS, 1);;
         at = path.find_first_of(FOLDER_SEPARATORS, at + 1)) {
        const std::string part = path.substr(0, at);
        if (!isFolder(part) && !makeFolder(part)) {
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
    if (GAMES_FOLDER_KEEPS_FILES && isFile("Media/fontimage.png")) {
        return;
    }
    const std::string program = programFolder();
    const std::string candidates[] = {
        program.empty() ? "" : program + "/Media",
        program.empty() ? "" : program + "/../share/games/dromlin/Media",
#ifdef DROMLIN_CHECKOUT_MEDIA
        DROMLIN_CHECKOUT_MEDIA, // a development build's: the checkout it was built from
#endif
#ifdef DROMLIN_INSTALLED_MEDIA
        DROMLIN_INSTALLED_MEDIA,
#endif
    };
    bool found = false;
    for (const std::string &candidate : candidates) {
        if (!candidate.empty() && isFile(candidate + "/fontimage.png")) {
            media = realPath(candidate);
            found = true;
            break;
        }
    }
    if (!found) {
#ifdef DROMLIN_INSTALLED_MEDIA
        std::fprintf(stderr,
                     "dromlin: the game's media are not in %s, beside the program or in a Media "
                     "folder here: it plays without text and music\n",
                     DROMLIN_INSTALLED_MEDIA);
#else
        std::fprintf(stderr, "dromlin: the game's media are not in the Media folder beside the "
                             "program: it plays without text and music\n");
#endif
    }
    for (const std::string &files : playerFolders()) {
        if (makeFolders(files) && canWriteIn(files)) {
            keepFilesIn(files);
            return;
        }
    }
    std::fprintf(stderr,
                 "dromlin: no player's folder can be made (%s): the volume and the best score "
                 "are kept in the folder the game was started from\n",
                 PLAYER_FOLDER);
}

} // namespace dromlin
