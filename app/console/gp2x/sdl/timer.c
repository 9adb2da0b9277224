/* SDL 1.2's clock on the GP2X. Linux 2.4 has no clock_gettime, so the ticks come from
   gettimeofday; a clock set back during a game makes SDL_GetTicks jump, which the game's
   modular frame length already survives. No timer callbacks: they would need SIGALRM or a
   thread, and the game sets none. */
#include "SDL_config.h"

#include <errno.h>
#include <sys/time.h>
#include <time.h>

#include "SDL_systimer.h"
#include "SDL_timer.h"
#include "SDL_timer_c.h"

static struct timeval start;

void SDL_StartTicks(void) {
    gettimeofday(&start, NULL);
}

Uint32 SDL_GetTicks(void) {
    struct timeval now;
    gettimeofday(&now, NULL);
    const long long us =
        (long long)(now.tv_sec - start.tv_sec) * 1000000 + (now.tv_usec - start.tv_usec);
    return (Uint32)(us / 1000);
}

void SDL_Delay(Uint32 ms) {
    struct timespec left = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int SDL_SYS_TimerInit(void) {
    return 0;
}
void SDL_SYS_TimerQuit(void) {}
int SDL_SYS_StartTimer(void) {
    SDL_SetError("no timer callbacks on the GP2X");
    return -1;
}
void SDL_SYS_StopTimer(void) {}
