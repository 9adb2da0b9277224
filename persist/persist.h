// Persistence: the music volume and the best score, each in a small text file of its own in
// the folder the platform gives (the working directory unless it says otherwise), the
// recorded games, and the opening of the media files. Built on the game's state and the
// operating system's file calls; uses no SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace dromlin {

// ---- Globals of the persistence ----
extern float volume; // music volume in percent; DEFAULT_VOLUME until a file says otherwise
constexpr float DEFAULT_VOLUME = 30.0f;

constexpr const char *VOLUME_FILE = "volume.setting";
constexpr const char *SCORE_FILE = "Dromlin.score";

// Start-up, before the files are read: the folder that holds the two files ("" or never
// called: the working directory, as on the console). The game never changes its working
// directory for them.
void keepFilesIn(const std::string &folder);
// The two files' paths in that folder.
const char *volumePath();
const char *scorePath();

// Start-up, before the media: "volume.setting" into volume.
void loadVolume();
// Start-up, before the first frame: "Dromlin.score" into highscore, then the first round
// (which saves a stored best score below zero as 0).
void loadHighscore();
// Saves highscore into "Dromlin.score" unless the file holds as much or more (another game of
// the player's saved a higher best: the file keeps the higher, the game its own). The lock that
// two games share is tried without waiting: while another game holds it, the save waits for a
// later frame. Says once a game, on the game's lines, when it cannot save.
void saveHighscore();
// Called by the frame loop right after each update: saves the best score if the round reset
// raised it (or a save still waits for the lock), so a new best is on disk in the frame whose
// round it ended unless another game is saving.
void saveNewHighscore();
// Exit, before the volume: a save that still waits for the lock, given a few seconds.
void finishSavingBest();
// Whether a stored best is below this game's best as its file would hold it (six digits).
bool storedBestIsLower(float stored);
// Where no lock of the folder can be had, the lock file beside the score file.
constexpr const char *LOCK_SUFFIX = ".lock";
// Exit, after the frame loop: volume into "volume.setting".
void saveVolume();

// ---- The game's own lines ----
// Where the game's own lines go (a best that could not be saved, a playback's verdict, a
// start-up that failed): standard error, after "dromlin: ", unless the platform gives its
// host's log.
extern void (*sayline)(const char *line);
// One line, formatted as printf formats it, to sayline.
void say(const char *format, ...) __attribute__((format(printf, 1, 2)));

// ---- The file format, shared by both files (used by the operations above and the tests) ----
// The number at the start of text (after white space), correctly rounded to single
// precision; false, leaving target alone, when there is none or it is beyond the float range.
bool parseNumber(const char *text, std::size_t length, float &target);
// Whether the whole word is one decimal number: a sign, digits with at most one point among
// them, and an exponent with digits; nothing before it or after it.
bool isDecimalWord(const std::string &word);
// The whole word as strtof reads one, correctly rounded on every C library: a decimal number
// (beyond the float range, infinity), a hexadecimal one ("0x1.8p3"), "inf", "infinity",
// "nan" or "nan(...)", in any case, with a sign or not. False for anything else.
bool parseFloatWord(const std::string &word, float &value);
// The bytes of a file holding value: six significant digits and two line feeds.
std::string formatNumber(float value);
// Reads the number of the named file into target, with bounded memory whatever the file's
// size; a missing, unreadable or not-regular file leaves target alone.
void readNumberFile(const char *name, float &target);
// Puts value into the named file if the game may write that file, following symbolic links to
// the file itself, so that a crash at any moment leaves the old value or the new one.
// Nothing is written where the file cannot be opened for writing. Whether the value is there.
bool writeNumberFile(const char *name, float value);

// The lock that every game's save into the folder of name takes, tried without waiting: the
// folder's own, or where the folder cannot be opened or locked (no read permission, a file
// system without flock), lockfile's, locked as POSIX locks are. TAKEN with fd to close to let
// it go, BUSY while another game holds it, NONE where no lock can be had.
enum class Lock { TAKEN, BUSY, NONE };
Lock lockFolderOf(const char *name, const char *lockfile, int &fd);

// Test hook: the first half of writeNumberFile, the new bytes synced in a temporary beside the
// file, named name + ".new." + six characters of its own, whose name goes into path. False,
// leaving no such file, on failure.
constexpr const char *TEMPORARY_SUFFIX = ".new";
bool writeTemporary(const char *name, float value, std::string &path);
// Start-up: removes the temporaries beside the named file that a killed save left behind (no
// save holds their lock), never another save's that is in progress.
void removeStaleTemporaries(const char *name);

// ---- The media ----
// The folder of the font and the music: "Media" in the working directory unless the platform
// says otherwise at start-up. Read by the font and the sound alike.
extern std::string mediafolder;
// The largest width and height of an image the game loads: the font is 570 x 10.
constexpr unsigned long MAX_IMAGE_SIDE = 4096;
// The media file name of the media folder, opened for loading without ever waiting on it: a
// regular file only (a FIFO or a device there could block the open or the load for good), and
// for an image (png) a PNG whose header declares at most MAX_IMAGE_SIDE pixels a side, so
// that a huge one is never decoded. Null for anything else, as for a missing file; the
// caller closes it.
std::FILE *openMediaFile(const char *name, bool png);
// Media built into the program instead of a folder's (a libretro core has no folder of its
// own): where the platform sets it, openMediaFile opens name from it (null for a name it
// lacks).
extern std::FILE *(*builtinmedia)(const char *name);

// ---- Recorded games ----
// A demo is text: "dromlin-demo 1", "game VERSION", "seed N", "best SCORE", "volume PERCENT";
// then a line a frame, "f MS" and the button events the frame drained in order ("d2" down,
// "u2" up; "q" the quit request, last); then "end BEST FRAMES", the best score at the end.
// In memory a frame's events are the frame's event codes (game/game.h).
constexpr const char *DEMO_FORMAT = "dromlin-demo";
constexpr int DEMO_VERSION = 1;
constexpr std::int32_t DEMO_MAX_MS = 600000;      // a frame of ten minutes: a stalled machine
constexpr std::int64_t DEMO_MAX_FRAMES = 4320000; // twenty hours at 60 frames a second

extern bool replaying; // a demo plays: no file of the player's is written
// The demo read by readDemo.
extern unsigned demoseed;
extern float demobest;      // the best score when the recording began
extern float demovolume;    // the volume when the recording began
extern float demofinalbest; // the best score at its end
extern std::int64_t demoframes;
extern std::vector<std::int32_t> demoms;       // each frame's measured milliseconds
extern std::vector<std::int32_t> demoevents;   // every frame's event codes, one after another
extern std::vector<std::uint32_t> demoeventat; // where each frame's codes start in demoevents
// The event codes of one frame of the demo read, and their count.
const std::int32_t *demoFrameEvents(std::size_t frame, int &count);

// Recording: the header (with highscore and volume as they are now); each frame's line,
// flushed as it is written; the end line (with the best that the recorded rounds reach from
// the header's), synced. False where the file cannot be written.
// canRecordInto tries the file without changing it: a regular file or one it creates, never a
// FIFO or a device (false, errno EINVAL), opened without waiting.
bool canRecordInto(const char *path);
bool startRecording(const char *path, const char *game, unsigned seed);
void recordFrame(std::int32_t ms, const std::int32_t *events, int count);
bool isRecording();
bool finishRecording(std::int64_t frames);
// Reads and checks the whole demo; "" when it can be played, or one line naming the file and
// the line of the first fault.
std::string readDemo(const char *path);
// The same from a file open for reading, named path in the messages (the fuzzer's way in).
std::string readDemoFile(std::FILE *file, const char *path);
// The game's start as the demo recorded it: the seed, the best score, the volume, the round.
void startDemoGame();

} // namespace dromlin
