// The media files: the font strip and the music, opened from the media folder for whichever
// layer loads them, without ever waiting on one.
#include "persist/persist.h"
#include "persist/system.h"

#include <cstring>

namespace dromlin {

std::string mediafolder = "Media";
std::FILE *(*builtinmedia)(const char *name);

namespace {

// A PNG's first 24 bytes: the signature, then the header chunk with the size.
bool smallPng(int fd) {
    unsigned char head[24];
    if (read(fd, head, sizeof head) != static_cast<ssize_t>(sizeof head) ||
        std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) {
        return false;
    }
    const auto side = [&head](int at) {
        return static_cast<unsigned long>(head[at]) << 24 |
               static_cast<unsigned long>(head[at + 1]) << 16 |
               static_cast<unsigned long>(head[at + 2]) << 8 | head[at + 3];
    };
    const unsigned long width = side(16), height = side(20);
    return width >= 1 && width <= MAX_IMAGE_SIDE && height >= 1 && height <= MAX_IMAGE_SIDE &&
           lseek(fd, 0, SEEK_SET) == 0;
}

} // namespace

std::FILE *openMediaFile(const char *name, bool png) {
    if (builtinmedia != nullptr) {
        return builtinmedia(name); // the program's own: nothing to wait on or to check
    }
    const std::string path = mediafolder + SEPARATOR + name;
    const int fd = openFile(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info;
    std::FILE *file = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (!png || smallPng(fd))) {
        file = fdopen(fd, "rb");
    }
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

} // namespace dromlin
