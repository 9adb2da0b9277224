/* Preloaded into the game by the end-to-end test: records the exit hand-over's chdir and
   execl in the file named by DROMLIN_HANDOVER_LOG, with every signal that the launcher would
   inherit ignored or held back (those caught are reset by the exec itself), then lets execl fail as
   it does on a machine without the console's launcher. Nothing under /usr is touched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void record(const char *format, ...) {
    const char *path = getenv("DROMLIN_HANDOVER_LOG");
    if (path == NULL) {
        return;
    }
    FILE *log = fopen(path, "a");
    if (log == NULL) {
        return;
    }
    va_list args;
    va_start(args, format);
    vfprintf(log, format, args);
    va_end(args);
    fclose(log);
}

/* Only the hand-over's change of folder: the desktop's move to the player's folder at
   start-up goes through. */
int chdir(const char *path) {
    if (strcmp(path, "/usr/gp2x") != 0) {
        int (*real)(const char *) = (int (*)(const char *))dlsym(RTLD_NEXT, "chdir");
        return real(path);
    }
    record("chdir %s\n", path);
    errno = ENOENT;
    return -1;
}

int execl(const char *path, const char *arg, ...) {
    record("execl %s", path);
    va_list args;
    va_start(args, arg);
    for (const char *a = arg; a != NULL; a = va_arg(args, const char *)) {
        record(" [%s]", a);
    }
    va_end(args);
    record("\n");
    sigset_t held;
    sigprocmask(SIG_SETMASK, NULL, &held);
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction action;
        if (sigaction(number, NULL, &action) == 0 && action.sa_handler == SIG_IGN) {
            record("signal %d ignored\n", number);
        }
        if (sigismember(&held, number) == 1) {
            record("signal %d held\n", number);
        }
    }
    errno = ENOENT;
    return -1;
}
