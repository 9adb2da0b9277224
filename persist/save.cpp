// The crash-safe save of a number file: the new bytes synced in a temporary beside the file
// and renamed over it (or written in place where only that is allowed), following links to
// the file itself, and the lock that games saving into one folder share.
#include "persist/persist.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dromlin {

namespace {

// Paths are built in stack buffers: a save happens inside a frame, which touches no heap.
// Linux's PATH_MAX, which not every C library's headers give.
constexpr int PATH_LIMIT = 4096;
using Path = char[PATH_LIMIT];

bool join(Path out, const char *a, const char *b) {
    const int n = std::snprintf(out, PATH_LIMIT, "%s%s", a, b);
    return n > 0 && n < PATH_LIMIT;
}

// The file that name finally stands for, following symbolic links (which may dangle).
bool resolveLinks(const char *name, Path out) {
    if (!join(out, name, "")) {
        return false;
    }
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (lstat(out, &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        Path link;
        const ssize_t n = readlink(out, link, sizeof link - 1);
        if (n < 0) {
            return false;
        }
        link[n] = '\0';
        Path next;
        const char *slash = std::strrchr(out, '/');
        if (link[0] == '/' || slash == nullptr) {
            if (!join(next, link, "")) {
                return false;
            }
        } else {
            const int dir = static_cast<int>(slash - out) + 1;
            const int m = std::snprintf(next, PATH_LIMIT, "%.*s%s", dir, out, link);
            if (m <= 0 || m >= PATH_LIMIT) {
                return false;
            }
        }
        std::memcpy(out, next, PATH_LIMIT);
    }
    return false; // a loop of links
}

// The folder that holds path.
void folderOf(const char *path, Path dir) {
    const char *slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        join(dir, ".", "");
    } else {
        std::snprintf(dir, PATH_LIMIT, "%.*s", static_cast<int>(slash - path) + 1, path);
    }
}

void syncDirectoryOf(const char *path) {
    Path dir;
    folderOf(path, dir);
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The bytes of value on disk through fd; a file system that cannot sync at all is no reason
// to drop the save, but one that failed to take the bytes is.
bool putBytes(int fd, float value) {
    const std::string bytes = formatNumber(value); // at most 14 bytes: kept in the string itself
    const ssize_t n = static_cast<ssize_t>(bytes.size());
    return pwrite(fd, bytes.data(), bytes.size(), 0) == n && ftruncate(fd, n) == 0 &&
           (fsync(fd) == 0 || errno == EINVAL);
}

// Another game of the same player may save at the same moment: the lock keeps the two
// writes from interleaving. Readers take no lock; they stop at the first line feed.
bool rewriteInPlace(int fd, float value) {
    flock(fd, LOCK_EX);
    const bool written = putBytes(fd, value);
    flock(fd, LOCK_UN);
    return written;
}

// The temporaries of one target: target.new.0 to target.new.7, so that saves of several
// games at once each have their own, and the clean-up finds them without reading the folder.
constexpr int TEMPORARIES = 8;
bool temporaryName(const char *target, int n, Path out) {
    const int m = std::snprintf(out, PATH_LIMIT, "%s%s.%d", target, TEMPORARY_SUFFIX, n);
    return m > 0 && m < PATH_LIMIT;
}

// Whether the open file holds exactly what a save writes, a number in the file's format, or
// nothing yet (a save killed between making its temporary and writing it).
bool holdsASavedNumber(int fd, const struct stat &info) {
    char bytes[32];
    if (info.st_size == 0) {
        return true;
    }
    if (info.st_size < 0 || info.st_size >= static_cast<off_t>(sizeof bytes)) {
        return false;
    }
    const ssize_t n = read(fd, bytes, sizeof bytes); // just opened: from its start
    float value = 0.0f;
    return n == info.st_size && parseNumber(bytes, static_cast<std::size_t>(n), value) &&
           formatNumber(value) == std::string(bytes, static_cast<std::size_t>(n));
}

// A temporary that nobody holds locked was left by a save that never ended (the game was
// killed): removed, but only where it is unmistakably one the game made: a regular file of the
// player's, holding a saved number or nothing, under a temporary's name. Anything else of that name
// (a file of somebody else's beside a linked target) is left alone. Another save's, still locked,
// is passed by; so is a name that no longer stands for the file locked here (its save has renamed
// it, and another has taken the name). Only at start-up: a save that removed stale ones in its way
// could take a name from under a save about to rename it.
void removeIfStale(const char *temporary) {
    const int fd = open(temporary, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat locked, named;
    if (fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && locked.st_uid == geteuid() &&
        holdsASavedNumber(fd, locked) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(temporary, &named) == 0 && named.st_ino == locked.st_ino &&
        named.st_dev == locked.st_dev) {
        unlink(temporary);
    }
    close(fd);
}

// A new file beside target that no other save is using, with the given mode (the umask
// applies, as to a plain open); its name goes into temporary. It stays locked until it is
// closed, so that the clean-up at start-up passes it by.
int createTemporary(const char *target, mode_t mode, Path temporary) {
    for (int n = 0; n < TEMPORARIES; ++n) {
        if (!temporaryName(target, n, temporary)) {
            return -1;
        }
        const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue; // another save's, or a stale one for the next start-up
            }
            return -1;
        }
        flock(fd, LOCK_EX);
        // A clean-up that came between the open and the lock has removed it: the next name.
        struct stat mine, there;
        if (fstat(fd, &mine) == 0 && stat(temporary, &there) == 0 && mine.st_ino == there.st_ino &&
            mine.st_dev == there.st_dev) {
            return fd;
        }
        close(fd);
    }
    return -1;
}

// The new bytes synced in a new temporary beside target: its descriptor, still locked, or -1
// (leaving no temporary) on failure.
int writeSynced(const char *target, mode_t mode, bool keepMode, float value, Path temporary) {
    const int fd = createTemporary(target, mode, temporary);
    if (fd < 0) {
        return -1;
    }
    // The new file keeps the old one's permissions.
    if ((!keepMode || fchmod(fd, mode) == 0) && putBytes(fd, value)) {
        return fd;
    }
    unlink(temporary); // while it is still locked: no other save can have taken the name
    close(fd);
    return -1;
}

} // namespace

bool writeTemporary(const char *name, float value, std::string &path) {
    Path temporary;
    const int fd = writeSynced(name, 0666, false, value, temporary);
    if (fd < 0 || close(fd) != 0) {
        return false;
    }
    path = temporary;
    return true;
}

void removeStaleTemporaries(const char *name) {
    Path target, folder, targetfolder;
    if (!resolveLinks(name, target)) {
        return;
    }
    // Only in the game's own folder: beside a linked file elsewhere, files of those names may
    // be somebody else's.
    folderOf(name, folder);
    folderOf(target, targetfolder);
    struct stat own, there;
    if (stat(folder, &own) != 0 || stat(targetfolder, &there) != 0 || own.st_dev != there.st_dev ||
        own.st_ino != there.st_ino) {
        return;
    }
    for (int n = -1; n < TEMPORARIES; ++n) {
        Path temporary;
        // -1: the one name that earlier versions gave their temporary, target.new.
        if (n < 0 ? join(temporary, target, TEMPORARY_SUFFIX)
                  : temporaryName(target, n, temporary)) {
            removeIfStale(temporary);
        }
    }
}

// Truncating the file and then writing it would leave an empty file, and the best score
// lost, if the console were switched off in between; a rename replaces it in one step. A
// file that only the game's own open could write (a read-only directory, another owner, more
// than one name) is rewritten in place instead: the new bytes over the old, then the length
// cut, so that a reader stopping at the line feed sees the old value or the new at any time.
bool writeNumberFile(const char *name, float value) {
    Path target;
    if (!resolveLinks(name, target)) {
        return false;
    }
    // The open that a plain save would make decides, without truncating anything yet. Another
    // game's save may rename a new file over the one just opened: one that no name stands for
    // any more is let go for the file that replaced it.
    int existing = -1;
    struct stat info;
    for (int tries = 0;; ++tries) {
        existing = open(target, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (existing < 0) {
            if (errno != ENOENT) {
                return false; // read-only, another user's, a directory, a FIFO without a reader...
            }
            info.st_mode = 0666; // a new file, as a plain open would create it
            break;
        }
        if (fstat(existing, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(existing);
            return false;
        }
        if (info.st_nlink > 0 || tries == 8) {
            break;
        }
        close(existing);
    }
    const bool replaceable = existing < 0 || (info.st_uid == geteuid() && info.st_nlink == 1);
    bool replaced = false;
    Path temporary;
    const int fd = replaceable
                       ? writeSynced(target, info.st_mode & 07777, existing >= 0, value, temporary)
                       : -1;
    if (fd >= 0) {
        // Renamed while still locked, so that no clean-up can take it away in between.
        replaced = rename(temporary, target) == 0;
        if (!replaced) {
            unlink(temporary);
        }
        replaced = close(fd) == 0 && replaced; // a close that fails may have lost the bytes
        if (replaced) {
            syncDirectoryOf(target);
        }
    }
    if (!replaced && existing >= 0) {
        replaced = rewriteInPlace(existing, value);
    }
    if (existing >= 0) {
        close(existing);
    }
    return replaced;
}

Lock lockFolderOf(const char *name, const char *lockfile, int &fd) {
    Path folder;
    folderOf(name, folder);
    fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return Lock::TAKEN;
        }
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        if (busy) {
            return Lock::BUSY;
        }
    }
    fd = open(lockfile, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &whole) == 0) {
            return Lock::TAKEN;
        }
        const bool busy = errno == EAGAIN || errno == EACCES;
        close(fd);
        if (busy) {
            return Lock::BUSY;
        }
    }
    fd = -1;
    return Lock::NONE;
}

} // namespace dromlin
