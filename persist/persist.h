// Persistence: the music volume and the best score, each in a small text file of its own in
// the working directory. Built on the game's state and the operating system's file calls;
// uses no SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dromlin {

// ---- Globals of the persistence ----
extern float volume; // music volume in percent; 30 until a file says otherwise

constexpr const char *VOLUME_FILE = "volume.setting";
constexpr const char *SCORE_FILE = "Dromlin.score";

// Start-up, before the media: "volume.setting" into volume.
void loadVolume();
// Start-up, before the first frame: "Dromlin.score" into highscore, then the first round
// (which saves a stored best score below zero as 0).
void loadHighscore();
// Rewrites "Dromlin.score" with highscore.
void saveHighscore();
// Called by the frame loop right after each update: saves the best score if the round reset
// raised it, so a new best is on disk in the frame whose round it ended.
void saveNewHighscore();
// One frame of the core, in the frame's order: updateGame, then saveNewHighscore. Called by
// every loop that plays the game, drawn or not.
void advanceGame(float speedfactor);
// Exit, after the frame loop: volume into "volume.setting".
void saveVolume();

// ---- The file format, shared by both files (used by the operations above and the tests) ----
// The number at the start of text (after white space), correctly rounded to single
// precision; false, leaving target alone, when there is none or it is beyond the float range.
bool parseNumber(const char *text, std::size_t length, float &target);
// The bytes of a file holding value: six significant digits and two line feeds.
std::string formatNumber(float value);
// Reads the number of the named file into target, with bounded memory whatever the file's
// size; a missing, unreadable or not-regular file leaves target alone.
void readNumberFile(const char *name, float &target);
// Puts value into the named file if the game may write that file, following symbolic links to
// the file itself, so that a crash at any moment leaves the old value or the new one.
// Nothing is written where the file cannot be opened for writing.
void writeNumberFile(const char *name, float value);

// Test hook: the first half of writeNumberFile, the new bytes synced in a temporary beside the
// file, named name + ".new." + six characters of its own, whose name goes into path. False,
// leaving no such file, on failure.
constexpr const char *TEMPORARY_SUFFIX = ".new";
bool writeTemporary(const char *name, float value, std::string &path);
// Start-up: removes the temporaries beside the named file that a killed save left behind (no
// save holds their lock), never another save's that is in progress.
void removeStaleTemporaries(const char *name);

// ---- Recorded games ----
// A demo is text: "dromlin-demo 1", "game VERSION", "seed N", "best SCORE", "volume PERCENT";
// then a line a frame, "f MS" and the button events the frame drained in order ("d2" down,
// "u2" up; "q" the quit request, last); then "end BEST FRAMES", the best score at the end.
constexpr const char *DEMO_FORMAT = "dromlin-demo";
constexpr int DEMO_VERSION = 1;
constexpr std::int32_t DEMO_MAX_MS = 600000; // a frame of ten minutes: a stalled machine
constexpr long DEMO_MAX_FRAMES = 4320000;    // twenty hours at 60 frames a second

extern bool replaying; // a demo plays: no file of the player's is written
// The demo read by readDemo.
extern unsigned demoseed;
extern float demobest;      // the best score when the recording began
extern float demovolume;    // the volume when the recording began
extern float demofinalbest; // the best score at its end
extern long demoframes;
extern std::vector<std::int32_t> demoms;    // each frame's measured milliseconds
extern std::vector<std::string> demoevents; // each frame's events, as in the file

// Recording: the header (with highscore and volume as they are now); each frame's line,
// flushed as it is written; the end line, synced. False where the file cannot be written.
bool startRecording(const char *path, const char *game, unsigned seed);
void recordFrame(std::int32_t ms, const std::string &events);
bool finishRecording(long frames);
// Reads and checks the whole demo; "" when it can be played, or one line naming the file and
// the line of the first fault.
std::string readDemo(const char *path);
// The game's start as the demo recorded it: the seed, the best score, the volume, the round.
void startDemoGame();
// One frame's events into the game's buttons, as the input tracker applies them; true when
// the frame asked the game to end.
bool applyDemoEvents(const std::string &events);

} // namespace dromlin
