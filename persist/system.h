// The few system calls the files make beyond standard C++, under POSIX's names on every
// system: on Windows over its C library, with names in UTF-8 and files in binary.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <string>
// Windows has no FIFOs to block on and no links that an open follows unasked; a handle is
// never inherited (openFile).
#define O_NONBLOCK 0
#define O_NOFOLLOW 0
#define O_CLOEXEC 0
#else
#include <ctime>
#include <unistd.h>
#endif

namespace dromlin {

// What joins a folder and a name, in the names the game opens and shows.
#ifdef _WIN32
constexpr char SEPARATOR[] = "\\";
#else
constexpr char SEPARATOR[] = "/";
#endif

// openFile is open; pauseBriefly waits a fiftieth of a second.
#ifdef _WIN32
// A UTF-8 name as the system's UTF-16 (empty where it is not UTF-8), and back.
std::wstring wideName(const char *utf8);
std::string utf8Name(const wchar_t *wide);
int openFile(const char *name, int flags, int mode = 0);
inline int syncFile(int fd) {
    return _commit(fd);
}
void pauseBriefly();
#else
inline int openFile(const char *name, int flags, int mode = 0) {
    return open(name, flags, mode);
}
inline int syncFile(int fd) {
    return fsync(fd);
}
inline void pauseBriefly() {
    const timespec moment = {0, 20000000};
    nanosleep(&moment, nullptr);
}
#endif

} // namespace dromlin
