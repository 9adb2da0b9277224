// Persistence: the music volume and the best score, each in a small text file of its own in
// the working directory. Uses no SDL.
#pragma once

#include <cstddef>
#include <string>

namespace dromlin {

// ---- Globals of the persistence ----
extern float volume; // music volume in percent; 30 until a file says otherwise

constexpr const char *VOLUME_FILE = "volume.setting";
constexpr const char *SCORE_FILE = "Dromlin.score";

// Start-up: "volume.setting" into volume.
void loadVolume();
// Start-up, before the first frame: "Dromlin.score" into highscore, then the first round.
void loadHighscore();
// Called by resetRound right after it has raised highscore.
void saveHighscore();
// Exit, after the frame loop: volume into "volume.setting".
void saveVolume();

// ---- The file format, shared by both files ----
// The number at the start of text (after white space), correctly rounded to single
// precision; false, leaving target alone, when there is none or it is beyond the float range.
bool parseNumber(const char *text, std::size_t length, float &target);
// The bytes of a file holding value: six significant digits and two line feeds.
std::string formatNumber(float value);
// Reads the number of the named file into target; a missing, unreadable or not-regular file
// leaves it alone.
void readNumberFile(const char *name, float &target);
// Replaces the named file by one holding value, so that a crash at any moment leaves either
// the old file or the new one. Nothing is written if that cannot be done.
void writeNumberFile(const char *name, float value);
// The first half of writeNumberFile: the new bytes, synced, in the file name + ".new" beside
// it. False, leaving no such file, on failure.
constexpr const char *TEMPORARY_SUFFIX = ".new";
bool writeTemporary(const char *name, float value);

} // namespace dromlin
