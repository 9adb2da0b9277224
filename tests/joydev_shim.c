/* Preloaded by the pad test: a FIFO of the kernel's js_event records, named by
   DROMLIN_FAKE_JOYDEV, answers the joystick driver's ioctls as a real pad does (its name,
   4 axes and 16 buttons, or as many as DROMLIN_FAKE_AXES and DROMLIN_FAKE_BUTTONS say), so
   that SDL 1.2's Linux joystick driver takes it for one. Every other file and request goes to the
   real ioctl. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <linux/joystick.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

static int isPad(int fd) {
    const char *pad = getenv("DROMLIN_FAKE_JOYDEV");
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (pad == NULL || n <= 0) {
        return 0;
    }
    path[n] = '\0';
    return strcmp(path, pad) == 0;
}

int ioctl(int fd, unsigned long request, ...) {
    va_list rest;
    va_start(rest, request);
    void *argument = va_arg(rest, void *);
    va_end(rest);
    if (isPad(fd)) {
        if (request == JSIOCGAXES) {
            const char *axes = getenv("DROMLIN_FAKE_AXES");
            *(unsigned char *)argument = (unsigned char)(axes != NULL ? atoi(axes) : 4);
            return 0;
        }
        if (request == JSIOCGBUTTONS) {
            const char *buttons = getenv("DROMLIN_FAKE_BUTTONS");
            *(unsigned char *)argument = (unsigned char)(buttons != NULL ? atoi(buttons) : 16);
            return 0;
        }
        if (_IOC_TYPE(request) == 'j' && _IOC_NR(request) == _IOC_NR(JSIOCGNAME(0))) {
            const char name[] = "dromlin test pad";
            const size_t size = _IOC_SIZE(request);
            snprintf(argument, size, "%s", name);
            return (int)(strlen(name) < size ? strlen(name) + 1 : size);
        }
    }
    int (*next)(int, unsigned long, ...) = dlsym(RTLD_NEXT, "ioctl");
    return next(fd, request, argument);
}
