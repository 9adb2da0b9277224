// Included before every source of the console's static build. newlib's headers leave out a
// few POSIX calls that the game makes; the console's own layer (app/gp2x/linux.c) provides
// them on the kernel's system calls.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif
int lstat(const char *path, struct stat *info);
int fchmod(int fd, mode_t mode);
#ifdef __cplusplus
}
#endif
