/*
 * Plain arithmetic without device calls: one function packs the fragment request, the other turns
 * free space, or the queue estimate carried in ossState, into whole buffers.
 */
#include "oss.h"

enum { FRAGMENT_LOG2 = 10, TARGET_MS = 185 };

int ossFragmentRequest(int rate, int frameBytes) {
    const long bytes = (long)rate * frameBytes * TARGET_MS / 1000;
    /* Rounds to the nearest fragment: 22050 Hz at 4 bytes gives 16317 bytes, so 16. */
    long count = (bytes + (1L << FRAGMENT_LOG2) / 2) >> FRAGMENT_LOG2;
    if (count < 2) {
        count = 2;
    }
    if (count > 0x7FFF) {
        count = 0x7FFF;
    }
    return (int)(count << 16 | FRAGMENT_LOG2);
}

int ossBuffersThatFit(struct ossState *state, int freeBytes, int bufferBytes, int elapsedMs) {
    if (bufferBytes <= 0) {
        return 0;
    }
    if (freeBytes >= 0) {
        return freeBytes / bufferBytes;
    }
    /* Bytes a second times milliseconds is already thousandths of a byte, so short gaps lose
       nothing to rounding. */
    const long drained = (long)state->rate * state->frameBytes * (elapsedMs < 0 ? 0 : elapsedMs);
    state->heldMilli = state->heldMilli > drained ? state->heldMilli - drained : 0;
    const long room = state->deviceBytes / 2 * 1000 - state->heldMilli;
    const int buffers = room > 0 ? (int)(room / ((long)bufferBytes * 1000)) : 0;
    state->heldMilli += (long)buffers * bufferBytes * 1000;
    return buffers;
}
