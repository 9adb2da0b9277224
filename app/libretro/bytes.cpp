// The built-in media as files to read, as the game opens its media: the bytes themselves, or
// where the C library reads no memory as a file (Windows's), a temporary file that the system
// deletes when it is closed.
#include "app/libretro/core.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace dromlin {

std::FILE *openBytes(const void *bytes, std::size_t size) {
#ifdef _WIN32
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"drm", 0, path) == 0) {
        return nullptr;
    }
    const HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(path);
        return nullptr;
    }
    DWORD written = 0;
    const int fd = WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) &&
                           written == size && SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0
                       ? _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY)
                       : -1;
    std::FILE *stream = fd >= 0 ? _fdopen(fd, "rb") : nullptr;
    if (stream == nullptr) {
        if (fd >= 0) {
            _close(fd);
        } else {
            CloseHandle(file);
        }
    }
    return stream;
#else
    return fmemopen(const_cast<void *>(bytes), size, "rb");
#endif
}

} // namespace dromlin
