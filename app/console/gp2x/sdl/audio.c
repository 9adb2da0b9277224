/* SDL 1.2's sound on the GP2X: OSS, /dev/dsp (or SDL_PATH_DSP, or AUDIODEV). There is no
   audio thread: Linux 2.4 has no futex, and the newlib under the game takes no locks, so a
   second thread decoding the music would share an unguarded heap with the game. Instead the
   event pump, which the game runs every frame, mixes and writes as many buffers as the
   device has room for; the device holds 16 of them (about 190 ms at 22050 Hz), more than a
   frame ever takes. A file that is no sound device (as the tests give) takes one buffer a
   pump. */
#include "SDL_config.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "SDL_audio.h"
#include "SDL_audio_c.h"
#include "SDL_audiomem.h"
#include "SDL_sysaudio.h"
#include "gp2x.h"

/* OSS requests and formats, as the kernel numbers them. */
#define SNDCTL_DSP_SPEED 0xC0045002
#define SNDCTL_DSP_SETFMT 0xC0045005
#define SNDCTL_DSP_CHANNELS 0xC0045006
#define SNDCTL_DSP_SETFRAGMENT 0xC004500A
#define SNDCTL_DSP_GETOSPACE 0x8010500C
#define AFMT_U8 0x08
#define AFMT_S16_LE 0x10
#define DEVICE_BUFFERS 16 /* and so at most as many a pump */

#define _THIS SDL_AudioDevice *_this

struct SDL_PrivateAudioData {
    int fd;
    int isDevice;
    Uint8 *buffer;
};

struct ospace {
    int fragments, fragstotal, fragsize, bytes;
};

static SDL_AudioDevice *opened; /* the one device open, fed by the pump */

static int GP2XAUD_Available(void) {
    return 1;
}

static int log2Of(Uint32 size) {
    int n = 0;
    while ((1u << (n + 1)) <= size) {
        ++n;
    }
    return n;
}

/* Asks the device for the format, channels and rate; keeps what it grants. */
static int configure(int fd, SDL_AudioSpec *sound) {
    int format = sound->format == AUDIO_U8 ? AFMT_U8 : AFMT_S16_LE;
    int channels = sound->channels;
    int rate = sound->freq;
    int fragments = (DEVICE_BUFFERS << 16) | log2Of(sound->size);
    ioctl(fd, SNDCTL_DSP_SETFRAGMENT, &fragments); /* before the format, as OSS wants */
    if (ioctl(fd, SNDCTL_DSP_SETFMT, &format) < 0 ||
        ioctl(fd, SNDCTL_DSP_CHANNELS, &channels) < 0 || ioctl(fd, SNDCTL_DSP_SPEED, &rate) < 0) {
        SDL_SetError("the sound device refuses the format");
        return -1;
    }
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
    if (_this->hidden->isDevice && configure(_this->hidden->fd, sound) < 0) {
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
        if (ioctl(audio->hidden->fd, SNDCTL_DSP_GETOSPACE, &space) < 0) {
            return;
        }
        const SDL_AudioSpec *const sound = &audio->spec;
        buffers = space.bytes / (int)sound->size;
        if (buffers > DEVICE_BUFFERS) {
            buffers = DEVICE_BUFFERS;
        }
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
