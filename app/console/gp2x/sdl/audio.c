/* SDL 1.2's sound on the GP2X: OSS, /dev/dsp (or SDL_PATH_DSP, or AUDIODEV). There is no
   audio thread: Linux 2.4 has no futex, and the newlib under the game takes no locks, so a
   second thread decoding the music would share an unguarded heap with the game. Instead the
   event pump, which the game runs every frame, mixes and writes as many buffers as the
   device has room for. The device is asked for 16-bit stereo, the layout the GP2X's driver
   keeps whatever it is given (it doubles mono and answers any format with 16-bit), so that
   what it reports is in the bytes that are written; then for fragments of that size holding
   about 185 ms (oss.c), more than a frame ever takes. SDL converts the game's 8-bit mono. A
   file that is no sound device (as the tests give) takes one buffer a pump. */
#include "SDL_config.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "SDL_audio.h"
#include "SDL_audio_c.h"
#include "SDL_audiomem.h"
#include "SDL_sysaudio.h"
#include "SDL_timer.h"
#include "gp2x.h"
#include "oss.h"

/* OSS requests and formats, as the kernel numbers them. */
#define SNDCTL_DSP_SPEED 0xC0045002
#define SNDCTL_DSP_SETFMT 0xC0045005
#define SNDCTL_DSP_CHANNELS 0xC0045006
#define SNDCTL_DSP_SETFRAGMENT 0xC004500A
#define SNDCTL_DSP_GETOSPACE 0x8010500C
#define AFMT_U8 0x08
#define AFMT_S16_LE 0x10

#define _THIS SDL_AudioDevice *_this

struct SDL_PrivateAudioData {
    int fd;
    int isDevice;
    Uint8 *buffer;
    struct ossState state;
    int feedBytes;   /* what one feed writes: the game's buffer in the device's frames */
    Uint32 lastFeed; /* SDL_GetTicks of the last feed */
};

struct ospace {
    int fragments, fragstotal, fragsize, bytes;
};

static SDL_AudioDevice *opened; /* the one device open, fed by the pump */

static int GP2XAUD_Available(void) {
    return 1;
}

/* Asks the device for 16-bit stereo at the rate asked, then for fragments sized from the frame
   it grants; keeps what it grants. */
static int configure(int fd, SDL_AudioSpec *sound, struct ossState *state) {
    int format = AFMT_S16_LE;
    int channels = 2;
    int rate = sound->freq;
    if (ioctl(fd, SNDCTL_DSP_SETFMT, &format) < 0 ||
        ioctl(fd, SNDCTL_DSP_CHANNELS, &channels) < 0 || ioctl(fd, SNDCTL_DSP_SPEED, &rate) < 0 ||
        (format != AFMT_U8 && format != AFMT_S16_LE) || channels < 1 || channels > 2) {
        SDL_SetError("the sound device refuses the format");
        return -1;
    }
    const int frameBytes = (format == AFMT_U8 ? 1 : 2) * channels;
    int fragments = ossFragmentRequest(rate, frameBytes);
    ioctl(fd, SNDCTL_DSP_SETFRAGMENT, &fragments);
    struct ospace space;
    state->rate = rate;
    state->frameBytes = frameBytes;
    state->deviceBytes = ioctl(fd, SNDCTL_DSP_GETOSPACE, &space) == 0
                             ? (long)space.fragstotal * space.fragsize
                             : (long)(fragments >> 16) << (fragments & 0xFFFF);
    /* The game's buffer of samples stays as many samples in the device's frames. */
    sound->format = format == AFMT_U8 ? AUDIO_U8 : AUDIO_S16LSB;
    sound->channels = (Uint8)channels;
    sound->freq = rate;
    SDL_CalculateAudioSpec(sound);
    return 0;
}

static int GP2XAUD_OpenAudio(_THIS, SDL_AudioSpec *sound) {
    const char *path = SDL_getenv("SDL_PATH_DSP");
    if (path == NULL) {
        path = SDL_getenv("AUDIODEV");
    }
    if (path == NULL) {
        path = "/dev/dsp";
    }
    if (sound->format != AUDIO_U8) {
        sound->format = AUDIO_S16LSB; /* the two formats the console's sound takes */
    }
    SDL_CalculateAudioSpec(sound);
    _this->hidden->fd = open(path, O_WRONLY);
    if (_this->hidden->fd < 0) {
        SDL_SetError("cannot open the sound device %s", path);
        return -1;
    }
    struct ospace space;
    _this->hidden->isDevice = ioctl(_this->hidden->fd, SNDCTL_DSP_GETOSPACE, &space) == 0;
    if (_this->hidden->isDevice && configure(_this->hidden->fd, sound, &_this->hidden->state) < 0) {
        close(_this->hidden->fd);
        _this->hidden->fd = -1;
        return -1;
    }
    _this->hidden->buffer = SDL_AllocAudioMem(sound->size);
    if (_this->hidden->buffer == NULL) {
        close(_this->hidden->fd);
        _this->hidden->fd = -1;
        SDL_OutOfMemory();
        return -1;
    }
    _this->hidden->feedBytes = (int)sound->size; /* SDL converts the game's buffer to this */
    _this->hidden->lastFeed = SDL_GetTicks();
    opened = _this;
    return 1; /* no thread: the pump feeds the device */
}

/* One buffer: the callback's sound, converted where SDL converts, written out. */
static void feedOne(SDL_AudioDevice *audio) {
    const SDL_AudioSpec *const sound = &audio->spec;
    const int converting = audio->convert.needed;
    Uint8 *stream = converting ? audio->convert.buf : audio->hidden->buffer;
    const int length = converting ? audio->convert.len : (int)sound->size;
    memset(stream, sound->silence, (size_t)length);
    if (!audio->paused) {
        sound->callback(sound->userdata, stream, length);
    }
    const Uint8 *out = stream;
    int bytes = length;
    if (converting) {
        SDL_ConvertAudio(&audio->convert);
        bytes = audio->convert.len_cvt;
    }
    while (bytes > 0) {
        const ssize_t written = write(audio->hidden->fd, out, (size_t)bytes);
        if (written <= 0) {
            return; /* a lost buffer is a click; a retry loop here could stall the game */
        }
        out += written;
        bytes -= (int)written;
    }
}

void gp2xFeedSound(void) {
    SDL_AudioDevice *const audio = opened;
    if (audio == NULL || !audio->enabled) {
        return;
    }
    int buffers = 1;
    if (audio->hidden->isDevice) {
        struct ospace space;
        const int freeBytes =
            ioctl(audio->hidden->fd, SNDCTL_DSP_GETOSPACE, &space) == 0 ? space.bytes : -1;
        const Uint32 now = SDL_GetTicks();
        const int elapsed = (int)(now - audio->hidden->lastFeed);
        audio->hidden->lastFeed = now;
        buffers =
            ossBuffersThatFit(&audio->hidden->state, freeBytes, audio->hidden->feedBytes, elapsed);
    }
    for (int i = 0; i < buffers; ++i) {
        feedOne(audio);
    }
}

static Uint8 *GP2XAUD_GetAudioBuf(_THIS) {
    return _this->hidden->buffer;
}
static void GP2XAUD_PlayAudio(_THIS) {
    (void)_this; /* the pump plays */
}
static void GP2XAUD_WaitAudio(_THIS) {
    (void)_this;
}

static void GP2XAUD_CloseAudio(_THIS) {
    if (opened == _this) {
        opened = NULL;
    }
    SDL_FreeAudioMem(_this->hidden->buffer);
    _this->hidden->buffer = NULL;
    if (_this->hidden->fd >= 0) {
        close(_this->hidden->fd);
        _this->hidden->fd = -1;
    }
}

static void GP2XAUD_DeleteDevice(SDL_AudioDevice *device) {
    gp2xFreeDevice(device, offsetof(SDL_AudioDevice, hidden));
}

static SDL_AudioDevice *GP2XAUD_CreateDevice(int index) {
    (void)index;
    SDL_AudioDevice *device =
        gp2xNewDevice(sizeof *device, offsetof(SDL_AudioDevice, hidden), sizeof *device->hidden);
    if (device == NULL) {
        return NULL;
    }
    device->hidden->fd = -1;
    device->OpenAudio = GP2XAUD_OpenAudio;
    device->WaitAudio = GP2XAUD_WaitAudio;
    device->PlayAudio = GP2XAUD_PlayAudio;
    device->GetAudioBuf = GP2XAUD_GetAudioBuf;
    device->CloseAudio = GP2XAUD_CloseAudio;
    device->free = GP2XAUD_DeleteDevice;
    return device;
}

AudioBootStrap GP2XAUD_bootstrap = {"gp2x", "GP2X OSS sound", GP2XAUD_Available,
                                    GP2XAUD_CreateDevice};
