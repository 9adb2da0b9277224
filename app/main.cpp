/*
 * Plays from start-up to close-down, one measured step a frame; a failed start-up skips both loop
 * and close-down.
 */
#include "app/process.h"

#include <SDL.h>

int main(int argc, char **argv) {
    using namespace dromlin;
    // Status 0 ends the program too; only a negative one plays on.
    if (const int status = readOptions(argc, argv); status >= 0) {
        return status;
    }
    prepareProcess();
    const bool started = startUp();
    takeQuitSignals();
    if (!started) {
        startUpFailed();
        return 1;
    }
    while (framesRemain()) {
        stepFrame(measureFrame(SDL_GetTicks()));
    }
    closeDown();
    handOver();
    return exitstatus;
}
