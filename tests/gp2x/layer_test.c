/* The console's C library layer (app/console/gp2x/linux.c) under qemu-arm, as the game uses it:
   files with newlib's flag values, the kernel's stat records, an atomic rename, signals by newlib's
   numbers, the clock, the mapping of a file, and at the end execl, which replaces the test by "sh
   -c 'exit 7'": status 7 says the arguments got through. Run in an empty directory; prints one line
   per failure and a count. */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

/* Runs four groups of checks in turn, on files, signals, time and a shared mapping, and hands over
   to a shell only if none failed. A failed check is counted and printed but stops nothing, so one
   run shows the failures of all the groups. Small files are written and read back by path through
   fresh descriptors, so a comparison sees what reached the file. The order matters: the groups
   share the counters and the working folder, and the last check opens a file the first group left. */
int getentropy(void *buffer, size_t length);

static int failures, checks;

/* The message arguments are evaluated only after a failure, so a call among them, such as get,
   runs again just for the report. */
#define CHECK(condition, ...)                                                                      \
    do {                                                                                           \
        ++checks;                                                                                  \
        if (!(condition)) {                                                                        \
            ++failures;                                                                            \
            printf("FAIL line %d: %s: ", __LINE__, #condition);                                    \
            printf(__VA_ARGS__);                                                                   \
            printf(" (errno %d)\n", errno);                                                        \
        }                                                                                          \
    } while (0)

/* An existing file is emptied in place and keeps its inode and mode; 0644, less the umask, applies
   only to a new one. */
static void put(const char *path, const char *text) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    write(fd, text, strlen(text));
    close(fd);
}

/* The text lives in one static buffer that the next call overwrites. At most 63 bytes are read
   into the zeroed 64, so it stays terminated, and a file that can't be opened reads as "". */
static const char *get(const char *path) {
    static char text[64];
    memset(text, 0, sizeof text);
    const int fd = open(path, O_RDONLY);
    if (fd >= 0) {
        read(fd, text, sizeof text - 1);
        close(fd);
    }
    return text;
}

static void files(void) {
    put("a", "12345");
    /* The rows build on each other: the refused exclusive open must leave "12345" for the second
       row to empty, and the fourth finds that same file still empty. */
    static const struct {
        const char *path;
        int flags;
        int error; /* 0: opens */
        const char *after;
    } opens[] = {
        {"a", O_WRONLY | O_CREAT | O_EXCL, EEXIST, "12345"},
        {"a", O_WRONLY | O_TRUNC, 0, ""},
        {"b", O_WRONLY | O_CREAT | O_EXCL, 0, ""},
        {"a", O_RDONLY | O_DIRECTORY, ENOTDIR, ""},
        {"missing", O_RDONLY, ENOENT, ""},
    };
    for (size_t i = 0; i < sizeof opens / sizeof opens[0]; ++i) {
        /* Cleared so that an error left by an earlier call can't pass for this row's. */
        errno = 0;
        const int fd = open(opens[i].path, opens[i].flags, 0600);
        CHECK(opens[i].error == 0 ? fd >= 0 : fd < 0 && errno == opens[i].error, "open row %u",
              (unsigned)i);
        if (fd >= 0) {
            close(fd);
        }
        CHECK(strcmp(get(opens[i].path), opens[i].after) == 0, "row %u left '%s'", (unsigned)i,
              get(opens[i].path));
    }
    put("a", "ab");
    int fd = open("a", O_WRONLY | O_APPEND);
    /* O_APPEND must override this seek: "ab" becomes "abcd", where a lost flag would give "cd". */
    lseek(fd, 0, SEEK_SET);
    write(fd, "cd", 2);
    close(fd);
    CHECK(strcmp(get("a"), "abcd") == 0, "appended: '%s'", get("a"));
    fd = open("a", O_WRONLY);
    /* "abcd" becomes "Xbcd", then "Xbc" once cut to 3 bytes; the stat check below expects that
       size and the mode set here. */
    CHECK(pwrite(fd, "X", 1, 0) == 1, "pwrite");
    CHECK(ftruncate(fd, 3) == 0, "ftruncate");
    CHECK(fchmod(fd, 0640) == 0, "fchmod");
    CHECK(fsync(fd) == 0, "fsync");
    close(fd);
    CHECK(strcmp(get("a"), "Xbc") == 0, "written at 0 and cut: '%s'", get("a"));

    struct stat info;
    CHECK(stat("a", &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 3 &&
              (info.st_mode & 0777) == 0640 && info.st_nlink == 1,
          "stat: mode %o size %ld", (unsigned)info.st_mode, (long)info.st_size);
    CHECK(info.st_mtime > time(NULL) - 60 && info.st_mtime <= time(NULL) + 1, "mtime %ld",
          (long)info.st_mtime);
    /* From here "c" is a second name for the inode; after the rename below it alone keeps the old
       contents, until unlinked. */
    CHECK(link("a", "c") == 0 && stat("a", &info) == 0 && info.st_nlink == 2, "link");
    CHECK(stat(".", &info) == 0 && S_ISDIR(info.st_mode), "a folder");
    CHECK(stat("missing", &info) < 0 && errno == ENOENT, "stat of nothing");

    /* rename replaces at once, keeping the renamed file's inode. */
    put("new", "fresh");
    struct stat before;
    stat("new", &before);
    CHECK(rename("new", "a") == 0, "rename over a file");
    CHECK(stat("a", &info) == 0 && info.st_ino == before.st_ino && strcmp(get("a"), "fresh") == 0,
          "renamed");
    CHECK(stat("new", &info) < 0, "the old name is gone");
    CHECK(unlink("c") == 0 && stat("c", &info) < 0, "unlink");
    /* info is only a buffer to fill here; nothing reads it afterwards. */
    CHECK(getentropy(&info, sizeof info) == 0, "getentropy");

    /* flock: a second open of the file waits for the first's lock, or says it would. */
    const int first = open("a", O_RDONLY), second = open("a", O_RDONLY);
    CHECK(flock(first, LOCK_EX) == 0, "flock");
    /* flock locks belong to each open, so two descriptors of one process compete. Without LOCK_NB
       this call would wait forever for a lock its own thread holds. */
    CHECK(flock(second, LOCK_EX | LOCK_NB) < 0 && errno == EWOULDBLOCK, "a held lock");
    CHECK(flock(first, LOCK_UN) == 0 && flock(second, LOCK_EX | LOCK_NB) == 0, "unlocked");
    close(first);
    close(second);
}

/* Deliveries by signal number, never reset: later checks count on from the loop's 1. Volatile
   because the handler changes it behind the compiler's back. */
static volatile int caught[NSIG];
static void onSignal(int number) {
    if (number > 0 && number < NSIG) {
        ++caught[number];
    }
}

static void signals(void) {
    /* newlib's numbers; the kernel's differ for all but SIGTERM and SIGINT. */
    static const int numbers[] = {SIGUSR1, SIGUSR2, SIGBUS, SIGCHLD, SIGTERM, SIGINT};
    for (size_t i = 0; i < sizeof numbers / sizeof numbers[0]; ++i) {
        const int n = numbers[i];
        /* Zeroed flags and mask leave the handler installed after a delivery, which the query
           below relies on. */
        struct sigaction action = {0}, old;
        action.sa_handler = onSignal;
        CHECK(sigaction(n, &action, NULL) == 0, "sigaction %d", n);
        CHECK(raise(n) == 0 && caught[n] == 1, "signal %d caught %d times", n, caught[n]);
        CHECK(sigaction(n, NULL, &old) == 0 && old.sa_handler == onSignal, "handler of %d", n);
    }
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    CHECK(sigprocmask(SIG_BLOCK, &set, NULL) == 0, "block");
    raise(SIGUSR1);
    CHECK(caught[SIGUSR1] == 1, "held back while blocked");
    /* old receives the mask from before the change, so SIGUSR1 is still in it. The pending signal
       arrives before the call returns, which takes the count from 1 to 2. */
    CHECK(sigprocmask(SIG_UNBLOCK, &set, &old) == 0 && sigismember(&old, SIGUSR1), "the old mask");
    CHECK(caught[SIGUSR1] == 2, "delivered on unblocking");

    CHECK(signal(SIGUSR2, SIG_IGN) == onSignal, "signal gives the old handler");
    raise(SIGUSR2);
    CHECK(caught[SIGUSR2] == 1, "ignored");
    struct sigaction seen;
    CHECK(sigaction(SIGUSR2, NULL, &seen) == 0 && seen.sa_handler == SIG_IGN, "SIG_IGN kept");
    struct sigaction action = {0};
    action.sa_handler = onSignal;
    /* newlib's SIGEMT is 7, which the ARM kernel takes for SIGBUS, so a number passed on unchanged
       would succeed on the wrong signal. */
    CHECK(sigaction(SIGEMT, &action, NULL) < 0 && errno == EINVAL, "no such signal on Linux");
}

static void timing(void) {
    struct timeval a, b;
    CHECK(gettimeofday(&a, NULL) == 0 && a.tv_sec > 1000000000 && a.tv_usec < 1000000, "now");
    const struct timespec pause = {0, 30 * 1000 * 1000};
    CHECK(nanosleep(&pause, NULL) == 0, "nanosleep");
    gettimeofday(&b, NULL);
    /* The microsecond part may be negative: from 10.990000 to 11.020000 s it is 1000000 - 970000 =
       30000. */
    const long us = (b.tv_sec - a.tv_sec) * 1000000L + (b.tv_usec - a.tv_usec);
    CHECK(us >= 30000 && us < 5000000, "slept %ld us", us);
    /* The second may turn between the two readings, hence the tolerance of one. */
    CHECK(labs((long)time(NULL) - (long)b.tv_sec) <= 1, "time agrees");
}

static void mapping(void) {
    put("m", "........");
    const int fd = open("m", O_RDWR);
    char *m = mmap(NULL, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    CHECK(m != MAP_FAILED, "mmap");
    if (m != MAP_FAILED) {
        memcpy(m + 2, "ok", 2);
        CHECK(munmap(m, 8) == 0, "munmap");
    }
    close(fd);
    CHECK(strcmp(get("m"), "..ok....") == 0, "written through the mapping: '%s'", get("m"));
    /* 99 stands for a descriptor that isn't open; the kernel's error must come back as MAP_FAILED
       with errno set. */
    CHECK(mmap(NULL, 8, PROT_READ, MAP_SHARED, 99, 0) == MAP_FAILED && errno == EBADF, "bad fd");
}

int main(void) {
    files();
    signals();
    timing();
    mapping();
    CHECK(!isatty(open("a", O_RDONLY)), "a file is no terminal");
    printf("layer: %d of %d checks passed\n", checks - failures, checks);
    /* execl discards whatever stdio still buffers, so the count must be written out first. */
    fflush(stdout);
    if (failures == 0) {
        execl("/bin/sh", "sh", "-c", "exit 7", (char *)NULL);
        printf("FAIL: execl: errno %d\n", errno);
    }
    return 1;
}
