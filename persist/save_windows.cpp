// The crash-safe save of a number file on Windows, the same protocol in Windows's terms: the
// new bytes written through to the disk in a temporary beside the file, held open so that no
// clean-up takes it, and moved over the file in one step (or written in place where the move
// is refused); the folder's lock is a byte range of the lock file. Names are UTF-8 here and
// UTF-16 to the system, so that a user name of any characters is a folder like any other.
#include "persist/persist.h"
#include "persist/system.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace dromlin {

namespace {

constexpr int TEMPORARIES = 8;
std::string temporaryName(const char *target, int n) {
    return std::string(target) + TEMPORARY_SUFFIX + (n < 0 ? "" : "." + std::to_string(n));
}

bool putBytes(HANDLE file, float value) {
    const std::string bytes = formatNumber(value);
    DWORD written = 0;
    LARGE_INTEGER start = {};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
           WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && SetEndOfFile(file) && FlushFileBuffers(file);
}

// A new temporary beside target, written through, shared with nobody but a move (which the
// clean-up's own open, wanting it whole, is refused for as long as it stays open).
HANDLE writeSynced(const char *target, float value, std::string &temporary) {
    for (int n = 0; n < TEMPORARIES; ++n) {
        temporary = temporaryName(target, n);
        const HANDLE file = CreateFileW(wideName(temporary.c_str()).c_str(), GENERIC_WRITE | DELETE,
                                        FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) {
                continue; // another save's, or a stale one for the next start-up
            }
            return INVALID_HANDLE_VALUE;
        }
        if (putBytes(file, value)) {
            return file;
        }
        FILE_DISPOSITION_INFO gone = {TRUE};
        SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// Whether the open file holds exactly what a save writes, or nothing yet.
bool holdsASavedNumber(HANDLE file) {
    char bytes[32];
    DWORD n = 0;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size) || size.QuadPart >= static_cast<LONGLONG>(sizeof bytes)) {
        return false;
    }
    if (size.QuadPart == 0) {
        return true;
    }
    float value = 0.0f;
    return ReadFile(file, bytes, sizeof bytes, &n, nullptr) && n == size.QuadPart &&
           parseNumber(bytes, n, value) && formatNumber(value) == std::string(bytes, n);
}

} // namespace

std::wstring wideName(const char *utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (n <= 0) {
        return std::wstring();
    }
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &out[0], n);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::string utf8Name(const wchar_t *wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        return std::string();
    }
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

int openFile(const char *name, int flags, int mode) {
    const std::wstring path = wideName(name);
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    return _wopen(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, mode);
}

void pauseBriefly() {
    Sleep(20);
}

bool writeTemporary(const char *name, float value, std::string &path) {
    std::string temporary;
    const HANDLE file = writeSynced(name, value, temporary);
    if (file == INVALID_HANDLE_VALUE || !CloseHandle(file)) {
        return false;
    }
    path = temporary;
    return true;
}

// Only a regular file of a temporary's name that nobody holds open and that holds a saved
// number or nothing: anything else of that name is left alone.
void removeStaleTemporaries(const char *name) {
    for (int n = -1; n < TEMPORARIES; ++n) {
        const HANDLE file =
            CreateFileW(wideName(temporaryName(name, n).c_str()).c_str(), GENERIC_READ | DELETE, 0,
                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            continue;
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(file, &info) &&
            !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            info.nNumberOfLinks == 1 && holdsASavedNumber(file)) {
            FILE_DISPOSITION_INFO gone = {TRUE};
            SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
        }
        CloseHandle(file);
    }
}

// As on every system: never a truncated file. A file the game may not replace (read-only, a
// directory, a link) is not written at all; one it may write but not replace (held open by
// a program that did not share its deletion) is rewritten in place.
bool writeNumberFile(const char *name, float value) {
    const std::wstring target = wideName(name);
    if (target.empty()) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY |
                       FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))) {
        return false;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    std::string temporary;
    const HANDLE file = writeSynced(name, value, temporary);
    if (file != INVALID_HANDLE_VALUE) {
        const bool moved = MoveFileExW(wideName(temporary.c_str()).c_str(), target.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!moved) {
            FILE_DISPOSITION_INFO gone = {TRUE};
            SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
        }
        if (CloseHandle(file) && moved) {
            return true;
        }
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    const HANDLE existing = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_WRITE_THROUGH, nullptr);
    if (existing == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool written = putBytes(existing, value);
    return CloseHandle(existing) && written;
}

// The lock file's first byte, taken without waiting; closing fd lets it go.
Lock lockFolderOf(const char *, const char *lockfile, int &fd) {
    fd = -1;
    const HANDLE file = CreateFileW(wideName(lockfile).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Lock::NONE;
    }
    OVERLAPPED whole = {};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        const bool busy = GetLastError() == ERROR_LOCK_VIOLATION;
        CloseHandle(file);
        return busy ? Lock::BUSY : Lock::NONE;
    }
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    if (fd < 0) {
        CloseHandle(file);
        return Lock::NONE;
    }
    return Lock::TAKEN;
}

} // namespace dromlin
