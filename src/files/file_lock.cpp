// Locks of the files a session has open (FI): the lock files and the locks held on them.
#include "files/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "files/file_system.h"
#include "files/own_files.h"

namespace files {

namespace {

// The locks this session holds: the lock file's handle under the file's resolved path.
std::map<std::string, int> held;

// The resolved path of a file that may not exist yet: its directory resolved, its own name kept.
std::string keyOf(const std::string& path) {
    std::string resolved;
    if (resolvedPath(path, resolved)) return resolved;
    std::string dir = directoryPart(path);
    if (!resolvedPath(dir.empty() ? "." : dir, resolved)) return path;
    size_t slash = path.rfind('/');
    return resolved + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

bool sameFile(int fd, const std::string& path) {
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace

bool takeLock(const std::string& path) {
    std::string key = keyOf(path);
    if (held.count(key)) return true;
    std::string lockPath = lockFileName(key);
    // The lock file of a session that let the file go may vanish between the open and the lock: the
    // lock must be on the file that is there.
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return true;  // no lock can be made here
        if (!tryLock(fd, true)) {
            ::close(fd);
            return false;
        }
        if (!sameFile(fd, lockPath)) {
            ::close(fd);
            continue;
        }
        // Who holds it, for a person who looks; the lock itself is what counts.
        std::string who = std::to_string(long(::getpid())) + "\n";
        if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, who.data(), who.size(), 0);
        held[key] = fd;
        return true;
    }
    return true;
}

void dropLock(const std::string& path) {
    auto it = held.find(keyOf(path));
    if (it == held.end()) return;
    ::unlink(lockFileName(it->first).c_str());
    ::close(it->second);
    held.erase(it);
}

void dropAllLocks() {
    for (auto& [key, fd] : held) {
        ::unlink(lockFileName(key).c_str());
        ::close(fd);
    }
    held.clear();
}

bool lockedElsewhere(const std::string& path) {
    std::string key = keyOf(path);
    if (held.count(key)) return false;
    int fd = ::open(lockFileName(key).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool free = tryLock(fd, false);
    ::close(fd);
    return !free;
}

}  // namespace files
