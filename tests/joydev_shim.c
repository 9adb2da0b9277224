/* Preloaded by the pad test: a FIFO of the kernel's js_event records, named by
   DROMLIN_FAKE_JOYDEV, answers the joystick driver's ioctls as a real pad's device does: its
   name (DROMLIN_FAKE_NAME), and its axis and button maps, the kernel's ABS_ and BTN_ codes of
   each (DROMLIN_FAKE_AXIS_CODES, DROMLIN_FAKE_BUTTON_CODES: numbers separated by spaces), whose
   lengths are its counts of axes and buttons; so that SDL 1.2's Linux joystick driver, and the
   game asking what each button is, take it for that pad. Every other file and request goes to
   the real ioctl. */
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

/* The numbers of the variable name, at most most of them, into codes: their count. */
static int codes(const char *name, unsigned *into, int most) {
    const char *text = getenv(name);
    int n = 0;
    for (char *end; text != NULL && n < most; text = end) {
        const unsigned long code = strtoul(text, &end, 0);
        if (end == text) {
            break;
        }
        into[n++] = (unsigned)code;
    }
    return n;
}

int ioctl(int fd, unsigned long request, ...) {
    va_list rest;
    va_start(rest, request);
    void *argument = va_arg(rest, void *);
    va_end(rest);
    if (isPad(fd) && _IOC_TYPE(request) == 'j') {
        unsigned axes[64], buttons[512];
        const int axiscount = codes("DROMLIN_FAKE_AXIS_CODES", axes, 64);
        const int buttoncount = codes("DROMLIN_FAKE_BUTTON_CODES", buttons, 512);
        const size_t size = _IOC_SIZE(request);
        if (request == JSIOCGAXES) {
            *(unsigned char *)argument = (unsigned char)axiscount;
            return 0;
        }
        if (request == JSIOCGBUTTONS) {
            *(unsigned char *)argument = (unsigned char)buttoncount;
            return 0;
        }
        if (_IOC_NR(request) == _IOC_NR(JSIOCGAXMAP)) {
            memset(argument, 0, size);
            for (int i = 0; i < axiscount && (size_t)i < size; ++i) {
                ((unsigned char *)argument)[i] = (unsigned char)axes[i];
            }
            return 0;
        }
        if (_IOC_NR(request) == _IOC_NR(JSIOCGBTNMAP)) {
            memset(argument, 0, size);
            for (int i = 0; i < buttoncount && (size_t)(2 * i + 1) < size; ++i) {
                ((unsigned short *)argument)[i] = (unsigned short)buttons[i];
            }
            return 0;
        }
        if (_IOC_NR(request) == _IOC_NR(JSIOCGNAME(0))) {
            const char *name = getenv("DROMLIN_FAKE_NAME");
            name = name != NULL ? name : "dromlin test pad";
            snprintf(argument, size, "%s", name);
            return (int)(strlen(name) < size ? strlen(name) + 1 : size);
        }
    }
    int (*next)(int, unsigned long, ...) = dlsym(RTLD_NEXT, "ioctl");
    return next(fd, request, argument);
}
