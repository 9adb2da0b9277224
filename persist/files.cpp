// The two files, "volume.setting" and "Dromlin.score", in the folder the platform gives; the
// best saved without lowering another game's; and the game's own lines.
#include "game/game.h"
#include "persist/persist.h"
#include "persist/system.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace dromlin {

float volume = DEFAULT_VOLUME;

// ---- The game's own lines ----

namespace {
void toStandardError(const char *line) {
    std::fprintf(stderr, "dromlin: %s\n", line);
}
} // namespace

void (*sayline)(const char *line) = toStandardError;

void say(const char *format, ...) {
    char line[1024];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    sayline(line);
}

// ---- The two files ----

namespace {
// Made once, when the folder is given: a save happens inside a frame, which touches no heap.
std::string volumepath = VOLUME_FILE;
std::string scorepath = SCORE_FILE;
std::string lockpath = std::string(SCORE_FILE) + LOCK_SUFFIX;
bool bestunsaved;  // a new best waits for the lock (another game is saving)
bool toldunsaved;  // a best that could not be saved is told once a game
bool toldunlocked; // so is a folder where no lock can be had

// Once a game: the best could not be saved, and why where there is more to say.
void tellUnsaved(const char *why) {
    if (toldunsaved) {
        return;
    }
    toldunsaved = true;
    const std::string kept = formatNumber(highscore);
    say("the best score %s could not be saved in \"%s\"%s", kept.substr(0, kept.find('\n')).c_str(),
        scorePath(), why);
}

// The save itself, the lock tried once: false when another game holds it (try again later).
// The file keeps the higher of its best and this game's; the game keeps its own either way.
bool trySavingBest() {
    int lock = -1;
    const Lock got = lockFolderOf(scorePath(), lockpath.c_str(), lock);
    if (got == Lock::BUSY) {
        return false;
    }
    float stored = -INFINITY;
    readNumberFile(scorePath(), stored);
    // Where another game's save holds as much or more, there is nothing to write.
    if (storedBestIsLower(stored)) {
        if (!writeNumberFile(scorePath(), highscore)) {
            tellUnsaved("");
        } else if (got == Lock::NONE && !toldunlocked) {
            toldunlocked = true;
            say("no lock can be had beside \"%s\": two games saving at once may lose a best",
                scorePath());
        }
    }
    if (lock >= 0) {
        close(lock); // and the lock with it
    }
    return true;
}
} // namespace

void keepFilesIn(const std::string &folder) {
    const std::string prefix = folder.empty() ? "" : folder + SEPARATOR;
    volumepath = prefix + VOLUME_FILE;
    scorepath = prefix + SCORE_FILE;
    lockpath = scorepath + LOCK_SUFFIX;
}

const char *volumePath() {
    return volumepath.c_str();
}

const char *scorePath() {
    return scorepath.c_str();
}

void loadVolume() {
    readNumberFile(volumePath(), volume);
    removeStaleTemporaries(volumePath());
}

void loadHighscore() {
    readNumberFile(scorePath(), highscore);
    removeStaleTemporaries(scorePath());
    toldunsaved = false;
    toldunlocked = false;
    bestunsaved = false;
    resetRound();
    saveNewHighscore();
}

// The file's six digits are the measure: 308.999847 is stored as 309, which is this game's own
// best, not a lower one.
bool storedBestIsLower(float stored) {
    const std::string kept = formatNumber(highscore);
    float own = highscore;
    parseNumber(kept.data(), kept.size(), own);
    return !(stored >= own);
}

void saveHighscore() {
    bestunsaved = !replaying && !trySavingBest(); // nothing of a playback is saved
}

void saveNewHighscore() {
    if (newhighscore) {
        newhighscore = false;
        bestunsaved = true;
    }
    if (bestunsaved) {
        saveHighscore();
    }
}

void finishSavingBest() {
    // Another game's save takes a moment (its sync); one that holds the lock for longer than
    // this is not waited for.
    for (int tries = 0; bestunsaved && tries < 150; ++tries) {
        saveHighscore();
        if (bestunsaved) {
            pauseBriefly();
        }
    }
    if (bestunsaved) {
        tellUnsaved(": another game held it locked");
    }
    bestunsaved = false;
}

void saveVolume() {
    if (replaying) {
        return;
    }
    writeNumberFile(volumePath(), volume);
}

} // namespace dromlin
