// A libretro core that runs and draws nothing but black: the core's autopkgtest must fail on
// it. The entry points a frontend looks up, each doing the least it may.
#include "app/libretro/libretro.h"

#include <cstring>

// Keeps one piece of working state, the video callback: retro_set_video_refresh stores it and each
// retro_run passes it the same buffer. The audio and input callbacks are dropped, so no sample is
// sent and no button is read. The video callback has to be set before the first retro_run, which
// calls it directly.
static retro_video_refresh_t show;
// Never written, so it keeps the zeros of static storage; zero is black in libretro's default
// 16-bit pixel format, which stays in force as no other is requested.
static unsigned short black[320 * 240];

extern "C" void retro_set_environment(retro_environment_t environment) {
    bool contentless = true;
    // Lets a frontend start the core without content; retro_load_game then gets a null game, which
    // it ignores.
    environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &contentless);
}
extern "C" void retro_set_video_refresh(retro_video_refresh_t callback) {
    show = callback;
}
extern "C" void retro_set_audio_sample(retro_audio_sample_t callback) {
    (void)callback;
}
extern "C" void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback) {
    (void)callback;
}
extern "C" void retro_set_input_poll(retro_input_poll_t callback) {
    (void)callback;
}
extern "C" void retro_set_input_state(retro_input_state_t callback) {
    (void)callback;
}
extern "C" void retro_init(void) {}
extern "C" void retro_deinit(void) {}
extern "C" unsigned retro_api_version(void) {
    return RETRO_API_VERSION;
}
extern "C" void retro_get_system_info(struct retro_system_info *info) {
    // Clearing first leaves the fields not set below, such as need_fullpath, false.
    memset(info, 0, sizeof *info);
    info->library_name = "blank";
    info->library_version = "1";
    info->valid_extensions = "";
}
extern "C" void retro_get_system_av_info(struct retro_system_av_info *info) {
    memset(info, 0, sizeof *info);
    info->geometry.base_width = info->geometry.max_width = 320;
    info->geometry.base_height = info->geometry.max_height = 240;
    info->geometry.aspect_ratio = 4.0f / 3.0f;
    info->timing.fps = 60.0;
    info->timing.sample_rate = 22050.0;
}
extern "C" void retro_set_controller_port_device(unsigned port, unsigned device) {
    (void)port;
    (void)device;
}
extern "C" void retro_reset(void) {}
extern "C" void retro_run(void) {
    // The last argument is the pitch in bytes: 320 pixels of 2 bytes make 640.
    show(black, 320, 240, 640);
}
extern "C" size_t retro_serialize_size(void) {
    // Zero tells the frontend that save states are unsupported, in line with the two refusals
    // below.
    return 0;
}
extern "C" bool retro_serialize(void *data, size_t size) {
    (void)data;
    (void)size;
    return false;
}
extern "C" bool retro_unserialize(const void *data, size_t size) {
    (void)data;
    (void)size;
    return false;
}
extern "C" void retro_cheat_reset(void) {}
extern "C" void retro_cheat_set(unsigned index, bool enabled, const char *code) {
    (void)index;
    (void)enabled;
    (void)code;
}
extern "C" bool retro_load_game(const struct retro_game_info *game) {
    (void)game;
    return true;
}
extern "C" bool retro_load_game_special(unsigned type, const struct retro_game_info *info,
                                        size_t count) {
    (void)type;
    (void)info;
    (void)count;
    return false;
}
extern "C" void retro_unload_game(void) {}
extern "C" unsigned retro_get_region(void) {
    return RETRO_REGION_NTSC;
}
extern "C" void *retro_get_memory_data(unsigned id) {
    (void)id;
    return nullptr;
}
extern "C" size_t retro_get_memory_size(unsigned id) {
    (void)id;
    return 0;
}
