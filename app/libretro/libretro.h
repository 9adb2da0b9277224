// The libretro API, as much of it as this core uses: the entry points a frontend calls, the
// callbacks it hands over, and the environment calls and values the core needs. Written here
// from the API's public documentation (libretro's names, numbers and layouts are facts of the
// interface).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// What retro_api_version returns, for the frontend to compare with its own.
#define RETRO_API_VERSION 1

// Devices, and the buttons and axes of the RetroPad.
#define RETRO_DEVICE_JOYPAD 1
#define RETRO_DEVICE_ANALOG 5
// The id argument of retro_input_state_t when the device is the joypad; each id is asked for by
// itself, and any answer but 0 means held.
#define RETRO_DEVICE_ID_JOYPAD_B 0
#define RETRO_DEVICE_ID_JOYPAD_Y 1
#define RETRO_DEVICE_ID_JOYPAD_SELECT 2
#define RETRO_DEVICE_ID_JOYPAD_START 3
#define RETRO_DEVICE_ID_JOYPAD_UP 4
#define RETRO_DEVICE_ID_JOYPAD_DOWN 5
#define RETRO_DEVICE_ID_JOYPAD_LEFT 6
#define RETRO_DEVICE_ID_JOYPAD_RIGHT 7
#define RETRO_DEVICE_ID_JOYPAD_A 8
#define RETRO_DEVICE_ID_JOYPAD_X 9
#define RETRO_DEVICE_ID_JOYPAD_L 10
#define RETRO_DEVICE_ID_JOYPAD_R 11
// The index and id arguments for the stick's sideways axis. The answer is signed, negative to the
// left.
#define RETRO_DEVICE_INDEX_ANALOG_LEFT 0
#define RETRO_DEVICE_ID_ANALOG_X 0

#define RETRO_REGION_NTSC 0

// Environment calls.
#define RETRO_ENVIRONMENT_SHUTDOWN 7
// The data is a retro_pixel_format. A refusal makes retro_load_game fail, as the core draws in no
// other format.
#define RETRO_ENVIRONMENT_SET_PIXEL_FORMAT 10
#define RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS 11
#define RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME 18
// The data is a retro_log_callback for the frontend to fill in.
#define RETRO_ENVIRONMENT_GET_LOG_INTERFACE 27
// The data is a const char pointer that the frontend sets. It can stay null even when the call
// succeeds, so the core checks both.
#define RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY 31

enum retro_pixel_format {
    RETRO_PIXEL_FORMAT_0RGB1555 = 0,
    RETRO_PIXEL_FORMAT_XRGB8888 = 1,
    RETRO_PIXEL_FORMAT_RGB565 = 2,
    // No real format: a value this large keeps the enum at 32 bits, so that both sides agree on
    // its size when a pointer to it is passed.
    RETRO_PIXEL_FORMAT_UNKNOWN = INT32_MAX
};

enum retro_log_level {
    RETRO_LOG_DEBUG = 0,
    RETRO_LOG_INFO,
    RETRO_LOG_WARN,
    RETRO_LOG_ERROR,
    RETRO_LOG_DUMMY = INT32_MAX
};
// Takes a printf format, so the core passes its text through a %s and a percent sign in it does no
// harm.
typedef void (*retro_log_printf_t)(enum retro_log_level level, const char *format, ...);
struct retro_log_callback {
    retro_log_printf_t log;
};

// The four numbers match the arguments of retro_input_state_t, so each entry labels one possible
// read.
struct retro_input_descriptor {
    unsigned port;
    unsigned device;
    unsigned index;
    unsigned id;
    const char *description; // null ends the list
};

// Holds pointers only, so the strings must outlast the call that fills it in.
struct retro_system_info {
    const char *library_name;
    const char *library_version;
    const char *valid_extensions;
    bool need_fullpath;
    bool block_extract;
};

struct retro_game_geometry {
    unsigned base_width;
    unsigned base_height;
    unsigned max_width;
    unsigned max_height;
    float aspect_ratio;
};

// The two rates fix the samples owed for each frame: 22050 / 60 is 367.5, which the core meets by
// alternating 367 and 368.
struct retro_system_timing {
    double fps;
    double sample_rate;
};

struct retro_system_av_info {
    struct retro_game_geometry geometry;
    struct retro_system_timing timing;
};

struct retro_game_info {
    const char *path;
    const void *data;
    size_t size;
    const char *meta;
};

// The frontend's callbacks.
typedef bool (*retro_environment_t)(unsigned cmd, void *data);
// The pitch is the bytes from one row to the next, which may be more than the width needs. Null
// data repeats the last picture, as the core does once the game has ended.
typedef void (*retro_video_refresh_t)(const void *data, unsigned width, unsigned height,
                                      size_t pitch);
typedef void (*retro_audio_sample_t)(int16_t left, int16_t right);
// A frame here is a left and right pair, so data holds twice as many values as frames says.
typedef size_t (*retro_audio_sample_batch_t)(const int16_t *data, size_t frames);
typedef void (*retro_input_poll_t)(void);
typedef int16_t (*retro_input_state_t)(unsigned port, unsigned device, unsigned index, unsigned id);

// The core's entry points.
#ifdef _WIN32
#define RETRO_API __declspec(dllexport)
#else
// Keeps the entry points visible to dlsym even where the build hides symbols by default.
#define RETRO_API __attribute__((visibility("default")))
#endif
RETRO_API void retro_set_environment(retro_environment_t);
RETRO_API void retro_set_video_refresh(retro_video_refresh_t);
RETRO_API void retro_set_audio_sample(retro_audio_sample_t);
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t);
RETRO_API void retro_set_input_poll(retro_input_poll_t);
RETRO_API void retro_set_input_state(retro_input_state_t);
RETRO_API void retro_init(void);
RETRO_API void retro_deinit(void);
RETRO_API unsigned retro_api_version(void);
RETRO_API void retro_get_system_info(struct retro_system_info *info);
RETRO_API void retro_get_system_av_info(struct retro_system_av_info *info);
RETRO_API void retro_set_controller_port_device(unsigned port, unsigned device);
RETRO_API void retro_reset(void);
RETRO_API void retro_run(void);
RETRO_API size_t retro_serialize_size(void);
// A buffer larger than the state is accepted and its rest zeroed; retro_unserialize takes the
// exact size only.
RETRO_API bool retro_serialize(void *data, size_t size);
RETRO_API bool retro_unserialize(const void *data, size_t size);
RETRO_API void retro_cheat_reset(void);
RETRO_API void retro_cheat_set(unsigned index, bool enabled, const char *code);
RETRO_API bool retro_load_game(const struct retro_game_info *game);
RETRO_API bool retro_load_game_special(unsigned game_type, const struct retro_game_info *info,
                                       size_t num_info);
RETRO_API void retro_unload_game(void);
RETRO_API unsigned retro_get_region(void);
RETRO_API void *retro_get_memory_data(unsigned id);
RETRO_API size_t retro_get_memory_size(unsigned id);
}
