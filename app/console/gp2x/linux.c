/* The console's C library layer: newlib on the GP2X's Linux 2.4 kernel, which knows only the
   old ARM system-call convention, "swi 0x900000 + number". It takes the place of newlib's
   libgloss for Linux, whose open passes newlib's flag values to the kernel unchanged, whose
   rename is a link and an unlink, and whose start-up runs no static constructors. Only
   system calls that 2.4 has are made: no exit_group, openat, stat64 or getrandom. */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

/* newlib keeps two: the thread's (*__errno(), what errno reads) and a global one, which its
   _r wrappers (open, read, ...) copy into the thread's. Calls that are ours alone, such as
   rename or sigaction, have no wrapper, so every failure sets both. */
#undef errno
extern int errno;
static void setErrno(int number) {
    errno = number;
    *__errno() = number;
}
extern char **environ;

/* A system call with up to five arguments; the kernel returns -errno on failure. */
#define SYSCALL(number, a, b, c, d, e)                                                             \
    ({                                                                                             \
        register long r0 __asm__("r0") = (long)(a);                                                \
        register long r1 __asm__("r1") = (long)(b);                                                \
        register long r2 __asm__("r2") = (long)(c);                                                \
        register long r3 __asm__("r3") = (long)(d);                                                \
        register long r4 __asm__("r4") = (long)(e);                                                \
        __asm__ volatile("swi %[n]"                                                                \
                         : "+r"(r0)                                                                \
                         : [n] "i"(0x900000 + (number)), "r"(r1), "r"(r2), "r"(r3), "r"(r4)        \
                         : "memory");                                                              \
        r0;                                                                                        \
    })

static long result(long value) {
    if (value < 0 && value > -4096) {
        setErrno((int)-value); /* newlib's numbers agree with Linux's below 35, the ones used */
        return -1;
    }
    return value;
}

#define CALL(number, a, b, c, d, e) result(SYSCALL(number, a, b, c, d, e))

enum {
    NR_EXIT = 1,
    NR_READ = 3,
    NR_WRITE = 4,
    NR_OPEN = 5,
    NR_CLOSE = 6,
    NR_LINK = 9,
    NR_UNLINK = 10,
    NR_EXECVE = 11,
    NR_CHDIR = 12,
    NR_LSEEK = 19,
    NR_GETPID = 20,
    NR_KILL = 37,
    NR_RENAME = 38,
    NR_BRK = 45,
    NR_GETEUID = 49,
    NR_IOCTL = 54,
    NR_SIGACTION = 67,
    NR_GETTIMEOFDAY = 78,
    NR_READLINK = 85,
    NR_MMAP = 90,
    NR_MUNMAP = 91,
    NR_FTRUNCATE = 93,
    NR_FCHMOD = 94,
    NR_STAT = 106,
    NR_LSTAT = 107,
    NR_FSTAT = 108,
    NR_FSYNC = 118,
    NR_SIGRETURN = 119,
    NR_SIGPROCMASK = 126,
    NR_FLOCK = 143,
    NR_NANOSLEEP = 162,
    NR_PWRITE = 181,
};

/* newlib's open flags as the kernel numbers them on ARM. O_CLOEXEC came after 2.4 and is
   dropped: the game starts no program but the launcher, which it replaces itself by. */
static int linuxFlags(int flags) {
    static const int pairs[][2] = {
        {O_APPEND, 02000},   {O_CREAT, 0100},  {O_TRUNC, 01000},      {O_EXCL, 0200},
        {O_NONBLOCK, 04000}, {O_SYNC, 010000}, {O_NOFOLLOW, 0100000}, {O_DIRECTORY, 040000},
    };
    int out = flags & O_ACCMODE;
    for (size_t i = 0; i < sizeof pairs / sizeof pairs[0]; ++i) {
        if (flags & pairs[i][0]) {
            out |= pairs[i][1];
        }
    }
    return out;
}

/* The kernel's struct stat on little-endian ARM: the same layout under either ABI. */
struct kernelStat {
    unsigned long dev, ino;
    unsigned short mode, nlink, uid, gid;
    unsigned long rdev, size, blksize, blocks;
    unsigned long atime, atimeNs, mtime, mtimeNs, ctime, ctimeNs, unused4, unused5;
};

static int statResult(long value, const struct kernelStat *k, struct stat *info) {
    if (result(value) < 0) {
        return -1;
    }
    memset(info, 0, sizeof *info);
    info->st_dev = (dev_t)k->dev;
    info->st_ino = (ino_t)k->ino;
    info->st_mode = k->mode;
    info->st_nlink = k->nlink;
    info->st_uid = k->uid;
    info->st_gid = k->gid;
    info->st_rdev = (dev_t)k->rdev;
    info->st_size = (off_t)k->size;
    info->st_atim.tv_sec = (time_t)k->atime;
    info->st_mtim.tv_sec = (time_t)k->mtime;
    info->st_mtim.tv_nsec = (long)k->mtimeNs;
    info->st_ctim.tv_sec = (time_t)k->ctime;
    return 0;
}

/* ---- Signals ----
   newlib numbers the signals as BSD does (SIGBUS 10, SIGUSR1 30, SIGCHLD 20), Linux as
   System V (7, 10, 17). The game's numbers are newlib's, so every number and mask is
   translated, and handlers are called through one dispatcher that hands them newlib's
   number. Its return goes through our restorer, not a trampoline on the stack. */

static const signed char LINUX_SIGNAL[NSIG] = {
    0,  1,  2,  3,  4,  5,  6,  -1, 8,  9,  7,  11, 31, 13, 14, 15,
    23, 19, 20, 18, 17, 21, 22, 29, 24, 25, 26, 27, 28, -1, 10, 12,
};

static int linuxSignal(int number) {
    if (number <= 0 || number >= NSIG || LINUX_SIGNAL[number] < 0) {
        setErrno(EINVAL);
        return -1;
    }
    return LINUX_SIGNAL[number];
}

static int newlibSignal(int linux) {
    for (int number = 1; number < NSIG; ++number) {
        if (LINUX_SIGNAL[number] == linux) {
            return number;
        }
    }
    return 0;
}

/* newlib's set has bit n for signal n, the kernel's bit n - 1. */
static unsigned long linuxMask(sigset_t set) {
    unsigned long mask = 0;
    for (int number = 1; number < NSIG; ++number) {
        if ((set & (1ul << number)) && LINUX_SIGNAL[number] > 0) {
            mask |= 1ul << (LINUX_SIGNAL[number] - 1);
        }
    }
    return mask;
}

static sigset_t newlibMask(unsigned long mask) {
    sigset_t set = 0;
    for (int number = 1; number < NSIG; ++number) {
        if (LINUX_SIGNAL[number] > 0 && (mask & (1ul << (LINUX_SIGNAL[number] - 1)))) {
            set |= 1ul << number;
        }
    }
    return set;
}

struct kernelSigaction { /* the old ABI's struct old_sigaction */
    void (*handler)(int);
    unsigned long mask, flags;
    void (*restorer)(void);
};

#define KERNEL_SA_RESTORER 0x04000000ul

/* By newlib's number. Each is stored before the kernel hears of it: the system call clobbers
   memory, so the store is done by then. */
static _sig_func_ptr handlers[NSIG];

static void dispatch(int linux) {
    const int number = newlibSignal(linux);
    if (number > 0 && handlers[number] != SIG_DFL && handlers[number] != SIG_IGN) {
        handlers[number](number);
    }
}

extern void dromlinSignalReturn(void);
__asm__(".text\n"
        ".global dromlinSignalReturn\n"
        "dromlinSignalReturn:\n"
        "    swi 0x900077\n"); /* sigreturn, 119 */

int sigaction(int number, const struct sigaction *action, struct sigaction *old) {
    const int linux = linuxSignal(number);
    if (linux < 0) {
        return -1;
    }
    struct kernelSigaction wanted, previous;
    if (action != NULL) {
        const int own = action->sa_handler == SIG_DFL || action->sa_handler == SIG_IGN;
        wanted.handler = own ? action->sa_handler : dispatch;
        wanted.mask = linuxMask(action->sa_mask);
        wanted.flags = (action->sa_flags & SA_NOCLDSTOP ? 1ul : 0) | KERNEL_SA_RESTORER;
        wanted.restorer = dromlinSignalReturn;
    }
    const _sig_func_ptr before = handlers[number];
    if (action != NULL) {
        handlers[number] = action->sa_handler;
    }
    if (CALL(NR_SIGACTION, linux, action != NULL ? &wanted : NULL, &previous, 0, 0) < 0) {
        handlers[number] = before;
        return -1;
    }
    if (old != NULL) {
        memset(old, 0, sizeof *old);
        old->sa_handler = previous.handler == dispatch ? before : previous.handler;
        old->sa_mask = newlibMask(previous.mask);
        old->sa_flags = previous.flags & 1ul ? SA_NOCLDSTOP : 0;
    }
    return 0;
}

int sigprocmask(int how, const sigset_t *set, sigset_t *old) {
    static const int HOW[] = {[SIG_SETMASK] = 2, [SIG_BLOCK] = 0, [SIG_UNBLOCK] = 1};
    if (how < 0 || how > 2) {
        setErrno(EINVAL);
        return -1;
    }
    unsigned long mask = set != NULL ? linuxMask(*set) : 0, previous = 0;
    if (CALL(NR_SIGPROCMASK, HOW[how], set != NULL ? &mask : NULL, &previous, 0, 0) < 0) {
        return -1;
    }
    if (old != NULL) {
        *old = newlibMask(previous);
    }
    return 0;
}

/* newlib's own signal and raise keep a table that the kernel never hears of. */
_sig_func_ptr signal(int number, _sig_func_ptr handler) {
    struct sigaction action = {0}, old;
    action.sa_handler = handler;
    return sigaction(number, &action, &old) == 0 ? old.sa_handler : SIG_ERR;
}

int _kill(int pid, int signal);
int _getpid(void);

int raise(int number) {
    return _kill(_getpid(), number);
}

/* ---- Files, time and processes ---- */

void _exit(int status) {
    for (;;) {
        SYSCALL(NR_EXIT, status, 0, 0, 0, 0);
    }
}
int _open(const char *path, int flags, int mode) {
    return (int)CALL(NR_OPEN, path, linuxFlags(flags), mode, 0, 0);
}
int _close(int fd) {
    return (int)CALL(NR_CLOSE, fd, 0, 0, 0, 0);
}
int _read(int fd, void *buffer, size_t count) {
    return (int)CALL(NR_READ, fd, buffer, count, 0, 0);
}
int _write(int fd, const void *buffer, size_t count) {
    return (int)CALL(NR_WRITE, fd, buffer, count, 0, 0);
}
off_t _lseek(int fd, off_t offset, int whence) {
    return (off_t)CALL(NR_LSEEK, fd, offset, whence, 0, 0);
}
int _fstat(int fd, struct stat *info) {
    struct kernelStat k;
    return statResult(SYSCALL(NR_FSTAT, fd, &k, 0, 0, 0), &k, info);
}
int _stat(const char *path, struct stat *info) {
    struct kernelStat k;
    return statResult(SYSCALL(NR_STAT, path, &k, 0, 0, 0), &k, info);
}
int lstat(const char *path, struct stat *info) {
    struct kernelStat k;
    return statResult(SYSCALL(NR_LSTAT, path, &k, 0, 0, 0), &k, info);
}
int _isatty(int fd) {
    char termios[64]; /* TCGETS fills a struct termios of 60 bytes */
    return CALL(NR_IOCTL, fd, 0x5401, termios, 0, 0) == 0;
}
int _link(const char *from, const char *to) {
    return (int)CALL(NR_LINK, from, to, 0, 0, 0);
}
int _unlink(const char *path) {
    return (int)CALL(NR_UNLINK, path, 0, 0, 0, 0);
}
/* newlib's own rename links and unlinks: not atomic, and impossible on the SD card's FAT. */
int rename(const char *from, const char *to) {
    return (int)CALL(NR_RENAME, from, to, 0, 0, 0);
}
int _getpid(void) {
    return (int)CALL(NR_GETPID, 0, 0, 0, 0, 0);
}
int _kill(int pid, int signal) {
    const int number = linuxSignal(signal);
    if (number < 0) {
        return -1;
    }
    return (int)CALL(NR_KILL, pid, number, 0, 0, 0);
}
uid_t geteuid(void) {
    return (uid_t)CALL(NR_GETEUID, 0, 0, 0, 0, 0);
}
ssize_t readlink(const char *path, char *buffer, size_t size) {
    return (ssize_t)CALL(NR_READLINK, path, buffer, size, 0, 0);
}
int ftruncate(int fd, off_t length) {
    return (int)CALL(NR_FTRUNCATE, fd, length, 0, 0, 0);
}
int fchmod(int fd, mode_t mode) {
    return (int)CALL(NR_FCHMOD, fd, mode, 0, 0, 0);
}
int flock(int fd, int operation) {
    return (int)CALL(NR_FLOCK, fd, operation, 0, 0, 0);
}
int fsync(int fd) {
    return (int)CALL(NR_FSYNC, fd, 0, 0, 0, 0);
}
/* The 64-bit offset follows the count in r3 and r4 under the old convention; only offsets
   below 4 GiB are written. */
ssize_t pwrite(int fd, const void *buffer, size_t count, off_t offset) {
    return (ssize_t)CALL(NR_PWRITE, fd, buffer, count, offset, 0);
}

int chdir(const char *path) {
    return (int)CALL(NR_CHDIR, path, 0, 0, 0, 0);
}
int _execve(const char *path, char *const argv[], char *const envp[]) {
    return (int)CALL(NR_EXECVE, path, argv, envp, 0, 0);
}
/* newlib's execve comes with its fork and wait, which the game neither has nor needs. */
int execve(const char *path, char *const argv[], char *const envp[]) {
    return _execve(path, argv, envp);
}
/* newlib has no execl; the game's hand-over to the launcher takes a few arguments at most. */
int execl(const char *path, const char *first, ...) {
    enum { MOST = 16 };
    char *argv[MOST + 1];
    int count = 0;
    va_list arguments;
    va_start(arguments, first);
    for (const char *a = first; a != NULL; a = va_arg(arguments, const char *)) {
        if (count == MOST) {
            va_end(arguments);
            setErrno(E2BIG);
            return -1;
        }
        argv[count++] = (char *)a;
    }
    va_end(arguments);
    argv[count] = NULL;
    return _execve(path, argv, environ);
}
/* The kernel's timeval and timespec are two longs; newlib's time_t has 64 bits. */
struct kernelTime {
    long seconds, fraction;
};
int _gettimeofday(struct timeval *now, void *zone) {
    (void)zone;
    struct kernelTime k;
    if (CALL(NR_GETTIMEOFDAY, &k, 0, 0, 0, 0) < 0) {
        return -1;
    }
    now->tv_sec = k.seconds;
    now->tv_usec = k.fraction;
    return 0;
}
int nanosleep(const struct timespec *wanted, struct timespec *left) {
    const struct kernelTime k = {(long)wanted->tv_sec, wanted->tv_nsec};
    struct kernelTime rest = {0, 0};
    const int status = (int)CALL(NR_NANOSLEEP, &k, &rest, 0, 0, 0);
    if (left != NULL) {
        left->tv_sec = rest.seconds;
        left->tv_nsec = rest.fraction;
    }
    return status;
}
int ioctl(int fd, unsigned long request, ...) {
    va_list arguments;
    va_start(arguments, request);
    void *const argument = va_arg(arguments, void *);
    va_end(arguments);
    return (int)CALL(NR_IOCTL, fd, request, argument, 0, 0);
}
/* The old ABI's mmap takes its six arguments in memory. */
void *mmap(void *address, size_t length, int protection, int flags, int fd, off_t offset) {
    const unsigned long arguments[6] = {(unsigned long)address,    length,
                                        (unsigned long)protection, (unsigned long)flags,
                                        (unsigned long)fd,         (unsigned long)offset};
    const long mapped = result(SYSCALL(NR_MMAP, arguments, 0, 0, 0, 0));
    return mapped == -1 ? MAP_FAILED : (void *)mapped;
}
int munmap(void *address, size_t length) {
    return (int)CALL(NR_MUNMAP, address, length, 0, 0, 0);
}

void *_sbrk(ptrdiff_t increment) {
    static char *end;
    if (end == NULL) {
        end = (char *)SYSCALL(NR_BRK, 0, 0, 0, 0, 0);
    }
    char *const wanted = end + increment;
    if ((char *)SYSCALL(NR_BRK, wanted, 0, 0, 0, 0) < wanted) {
        setErrno(ENOMEM);
        return (void *)-1;
    }
    char *const previous = end;
    end = wanted;
    return previous;
}

/* 2.4 has no getrandom: newlib's mkstemp draws its names from the kernel's pool this way. */
int getentropy(void *buffer, size_t length) {
    const int fd = _open("/dev/urandom", O_RDONLY, 0);
    if (fd < 0) {
        return -1;
    }
    size_t got = 0;
    while (got < length) {
        const int n = _read(fd, (char *)buffer + got, length - got);
        if (n <= 0) {
            break;
        }
        got += (size_t)n;
    }
    _close(fd);
    return got == length ? 0 : -1;
}

/* ---- Start-up ---- */

void *__dso_handle = &__dso_handle;
extern void __libc_init_array(void);
extern int main(int argc, char **argv, char **envp);
void _init(void) {}
void _fini(void) {}

void dromlinStart(int argc, char **argv, char **envp) {
    environ = envp;
    __libc_init_array(); /* the static constructors, which libgloss's start-up never runs */
    exit(main(argc, argv, envp));
}

/* The kernel starts the process with argc, then argv, a null, envp and a null on the stack. */
__asm__(".text\n"
        ".global _start\n"
        "_start:\n"
        "    mov fp, #0\n"
        "    mov lr, #0\n"
        "    ldr r0, [sp]\n"
        "    add r1, sp, #4\n"
        "    add r2, r1, r0, lsl #2\n"
        "    add r2, r2, #4\n"
        "    bl dromlinStart\n");
