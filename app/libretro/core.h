// Inside the libretro core: the media built into it (made by dromlin-embed) and the song's
// mixer, which the core drives a frame at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace dromlin {

extern const unsigned char BUILTIN_FONT[];
extern const std::size_t BUILTIN_FONT_SIZE;
extern const unsigned char BUILTIN_MUSIC[];
extern const std::size_t BUILTIN_MUSIC_SIZE;
// The song as SDL_mixer decodes the music: 22050 unsigned 8-bit samples a second, one channel.
extern const unsigned char BUILTIN_SONG[];
extern const std::size_t BUILTIN_SONG_SIZE;

// The bytes as a file to read (app/libretro/bytes.cpp), null where none can be had; they stay
// as they are.
std::FILE *openBytes(const void *bytes, std::size_t size);

// ---- The mixer's state (app/libretro/mixer.cpp), all of it in a save state ----
extern std::uint32_t songat; // the next sample of the song
extern int musiclevel;       // the music volume, 0 to MIX_MAX_VOLUME
extern bool musicplaying;    // started and not halted, nor the audio closed
extern bool musicpaused;

// ---- The core's own state (app/libretro/state.cpp) ----
extern std::uint64_t ticks;   // frames of the steady 60 Hz clock since the game was loaded
extern std::uint32_t padheld; // the console's buttons that the RetroPad holds, a bit each
extern bool shutdownasked;    // the frontend has been asked to close the game

// ---- The save state (app/libretro/state.cpp): the whole state above and below, listed once ----
constexpr std::uint32_t STATE_VERSION = 2;
extern const std::size_t STATE_SIZE;
// Writes the state into STATE_SIZE bytes.
void saveState(void *data);
// Takes a state of STATE_SIZE bytes: false, and the game exactly as it was, where its version
// is another or any word holds what no game reaches.
bool loadState(const void *data);
// Every variable of the state as a game starts it.
void clearState();
// Each variable's name, first word and count of words: "name FIRST COUNT;" each.
std::string stateLayout();

// The next frames samples of the music as 16-bit stereo, mixed as SDL_mixer mixes unsigned
// 8-bit samples at the music volume; the song loops without a seam. Silence where no music
// plays.
void mixSong(std::int16_t *stereo, int frames);

} // namespace dromlin
