/* The console's sound sizing (app/console/gp2x/sdl/oss.c) against models of OSS drivers, on
   this machine: for each, the buffer time the driver ends up with, and that no write of the
   pump ever blocks (finds less room than it writes) whatever the frame time. The game asks
   for 8-bit mono at 22050 Hz in buffers of 256 samples; the driver layer asks the device for
   16-bit stereo and converts. */
#include <stdio.h>

#include "app/console/gp2x/sdl/oss.h"

struct driver {
    const char *name;
    int monoOnly;     /* grants one channel whatever is asked */
    int doublesMono;  /* keeps a mono stream as 16-bit stereo, as the GP2X's does */
    int maxFragments; /* grants at most this many */
    int hasOspace;    /* answers SNDCTL_DSP_GETOSPACE */
};

static const struct driver DRIVERS[] = {
    {"grants what it is asked", 0, 0, 0x7FFF, 1},
    {"the GP2X's (16-bit stereo storage, fragments taken literally)", 0, 1, 0x7FFF, 1},
    {"grants mono only", 1, 0, 0x7FFF, 1},
    {"grants fewer fragments (4)", 0, 0, 4, 1},
    {"GETOSPACE fails", 0, 0, 0x7FFF, 0},
};

enum { RATE = 22050, SAMPLES = 256 };

int main(void) {
    int failures = 0;
    for (unsigned d = 0; d < sizeof DRIVERS / sizeof DRIVERS[0]; ++d) {
        const struct driver *driver = &DRIVERS[d];
        const int channels = driver->monoOnly ? 1 : 2;
        const int frameBytes = 2 * channels; /* written: 16-bit */
        const int storedBytes = driver->doublesMono ? 4 : frameBytes;
        const int request = ossFragmentRequest(RATE, frameBytes);
        int fragments = request >> 16;
        if (fragments > driver->maxFragments) {
            fragments = driver->maxFragments;
        }
        const long total = (long)fragments << (request & 0xFFFF); /* stored bytes */
        const double bufferMs = 1000.0 * (double)total / storedBytes / RATE;
        const int bufferBytes = SAMPLES * frameBytes;
        int blocked = 0, underruns = 0;
        for (int frameMs = 2; frameMs <= 20; frameMs += 2) {
            /* The device drains 0.1 % slower than its rate, as a real clock may. */
            long long fill = 0; /* stored bytes waiting in the device, times 1000 */
            struct ossState state = {RATE, frameBytes, total, 0};
            for (int pump = 0; pump < 5000 / frameMs; ++pump) {
                const long long drained = (long long)RATE * storedBytes * frameMs * 999 / 1000;
                underruns += pump > 0 && drained > fill;
                fill = fill > drained ? fill - drained : 0;
                /* GETOSPACE reports whole free fragments. */
                const long fragment = 1L << (request & 0xFFFF);
                const long freeBytes = (total - (long)((fill + 999) / 1000)) / fragment * fragment;
                const int buffers = ossBuffersThatFit(
                    &state, driver->hasOspace ? (int)freeBytes : -1, bufferBytes, frameMs);
                for (int b = 0; b < buffers; ++b) {
                    const long long bytes = (long long)SAMPLES * storedBytes * 1000;
                    if (fill + bytes > (long long)total * 1000) {
                        ++blocked;
                    }
                    fill += bytes;
                }
            }
        }
        const int wanted = driver->maxFragments > 4;
        const int ok = blocked == 0 && (!wanted || (bufferMs >= 180 && bufferMs <= 190));
        printf("%s %s: %d fragments of %ld bytes, %.1f ms; frames of 2 to 20 ms: %d writes would "
               "block, %d underruns\n",
               ok ? "ok  " : "FAIL", driver->name, fragments, 1L << (request & 0xFFFF), bufferMs,
               blocked, underruns);
        failures += !ok;
    }
    printf("%d passed, %d failed\n", (int)(sizeof DRIVERS / sizeof DRIVERS[0]) - failures,
           failures);
    return failures != 0;
}
