/* The sizing of the console's OSS sound, apart from the driver so that a test on any machine
   can drive it with the behaviours of real drivers. Sizes are in bytes of the frames the
   device granted; the driver layer asks for 16-bit stereo, the layout the GP2X's driver
   keeps whatever it is given, so that these are also the bytes the device stores. */
#pragma once

/* The SNDCTL_DSP_SETFRAGMENT argument for the granted rate and frame size: 1024-byte
   fragments (86 DMA restarts a second at 22050 Hz in 16-bit stereo), as many as hold about
   185 ms of sound, at least two. Asked after the format, whose frame size it depends on. */
int ossFragmentRequest(int rate, int frameBytes);

/* What the pump knows of the device between two feeds. */
struct ossState {
    int rate, frameBytes;
    long deviceBytes; /* the device's whole buffer, from the fragments granted */
    long heldMilli;   /* without GETOSPACE: bytes still queued, estimated, times 1000 */
};

/* How many buffers of bufferBytes the pump may write now without a write blocking. With
   freeBytes from SNDCTL_DSP_GETOSPACE, as many as fit there. Without (freeBytes < 0), from the
   time since the last feed at the granted rate: up to half the device's buffer queued, so
   that a device a little slower than its rate never fills up. */
int ossBuffersThatFit(struct ossState *state, int freeBytes, int bufferBytes, int elapsedMs);
