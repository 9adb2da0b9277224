// Included before every source of the console's static build. newlib's headers leave out a
// few POSIX calls that the game and its SDL make; the console's own layer
// (app/console/gp2x/linux.c) provides them on the kernel's system calls.
#pragma once

#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif
int lstat(const char *path, struct stat *info);
int fchmod(int fd, mode_t mode);
#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8
int flock(int fd, int operation);
int nanosleep(const struct timespec *wanted, struct timespec *left);
int ioctl(int fd, unsigned long request, ...);

#define PROT_READ 1
#define PROT_WRITE 2
#define MAP_SHARED 1
#define MAP_FAILED ((void *)-1)
void *mmap(void *address, size_t length, int protection, int flags, int fd, off_t offset);
int munmap(void *address, size_t length);
#ifdef __cplusplus
}
#endif
