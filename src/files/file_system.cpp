// Operating-system file services (FI): POSIX calls with the error words, and typed names as paths.
#include "files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unordered_map>

#include "base/cp437.h"
#include "files/error_words.h"

namespace files {

namespace {

struct FileSystemState {
    int lastError = 0;        // errno of the last call, 0 after a success
    bool callFailed = false;  // the last call reported an error
    // Failure injection: the next injectedWrites writes fail with injectedWriteErrno (0: short writes);
    // the next replace fails with injectedReplaceErrno while replaceFailurePending.
    int injectedWrites = 0;
    int injectedWriteErrno = 0;
    bool replaceFailurePending = false;
    int injectedReplaceErrno = 0;
    bool createFailurePending = false;
    int injectedCreateErrno = 0;
    // Calls that changed a file or directory, and the one the process is killed in place of (0: none).
    int changingCalls = 0;
    int killAt = 0;
    std::unordered_map<std::string, FileStamp> known;

    void reset() { *this = FileSystemState(); }
};

FileSystemState state;

void succeed() {
    state.lastError = 0;
    state.callFailed = false;
}

void fail(int errnum) {
    state.lastError = errnum;
    state.callFailed = true;
    reportError(errnum);
}

// Every call that changes a file or a directory passes here first, so that a test can kill the process
// in place of any one of them.
void step() {
    ++state.changingCalls;
    if (state.killAt != 0 && state.changingCalls == state.killAt) ::kill(::getpid(), SIGKILL);
}

// A missing file is silent: remembered, not reported.
void missSilently() {
    state.lastError = ENOENT;
    state.callFailed = false;
}

// The last part of a path (after its last "/").
std::string_view lastPart(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT means "path not found" only when the directory part is missing; a missing file is silent.
bool directoryMissing(const std::string& path) {
    std::string dir = directoryPart(path);
    return !isDirectory(dir);
}

// A file of the directory whose name equals name, letter case ignored; the first in byte order when
// several do, so that the choice does not depend on the order the directory lists them.
bool findCaseless(const std::string& dir, std::string_view name, std::string& found) {
    if (name.empty()) return false;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    std::string best;
    bool any = false;
    std::string wanted(name);
    while (struct dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, wanted.c_str()) != 0) continue;
        std::string candidate = dir + e->d_name;
        if (e->d_type == DT_DIR || (e->d_type == DT_UNKNOWN && isDirectory(candidate))) continue;
        if (!any || candidate < best) best = candidate;
        any = true;
    }
    ::closedir(d);
    if (any) found = best;
    return any;
}

}  // namespace

std::string hostPath(std::string_view typed) {
    if (typed.size() >= 2 && typed[1] == ':' &&
        ((typed[0] >= 'a' && typed[0] <= 'z') || (typed[0] >= 'A' && typed[0] <= 'Z')))
        typed.remove_prefix(2);
    // The file system keeps names in UTF-8, as every other program here reads them.
    std::string path = text::cp437ToUtf8(typed);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string typedName(std::string_view hostName) {
    std::string typed;
    if (!text::utf8ToCp437(hostName, typed)) typed.assign(hostName);
    return typed;
}

bool namesFile(std::string_view typed) {
    while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
    std::string path = hostPath(typed);
    return !path.empty() && path.back() != '/';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string directoryPart(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool findFile(const std::string& path, std::string& found) {
    struct stat st;
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        found = path;
        return true;
    }
    return findCaseless(directoryPart(path), lastPart(path), found);
}

namespace {

// Opens for openFile. Reading opens without waiting (a FIFO with no writer would block the open) and
// keeps only a regular file, which then reads as usual.
int openOne(const std::string& path, int mode) {
    int flags = (mode == 0 ? O_RDONLY | O_NONBLOCK : O_WRONLY) | O_CLOEXEC;
    int fd;
    do fd = ::open(path.c_str(), flags); while (fd < 0 && errno == EINTR);
    if (fd < 0 || mode != 0) return fd;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return NOT_REGULAR;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

int openFile(const std::string& path, int mode, std::string* opened) {
    int fd = openOne(path, mode);
    if (fd == NOT_REGULAR) {
        succeed();
        return NOT_REGULAR;
    }
    if (fd >= 0) {
        if (opened) *opened = path;
        succeed();
        return fd;
    }
    int err = errno;
    if (err == ENOENT) {
        std::string other;
        if (findCaseless(directoryPart(path), lastPart(path), other)) {
            fd = openOne(other, mode);
            if (fd == NOT_REGULAR) {
                succeed();
                return NOT_REGULAR;
            }
            if (fd >= 0) {
                if (opened) *opened = other;
                succeed();
                return fd;
            }
            err = errno;
        }
        if (err == ENOENT && !directoryMissing(path)) {
            missSilently();
            return -1;
        }
    }
    fail(err);
    return -1;
}

int createUnnamedFile(const std::string& directory) {
    step();
    const char* dir = directory.empty() ? "." : directory.c_str();
    int fd;
    // O_EXCL: the file can never be given a name afterwards.
    do fd = ::open(dir, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600); while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        succeed();
        return fd;
    }
    int err = errno;
    if (err != EOPNOTSUPP && err != EISDIR && err != EINVAL) {
        fail(err);
        return -1;
    }
    // A file system without unnamed files: a fresh name of our own, made only where nothing is (never
    // through a link), and taken away at once.
    std::string base = directory.empty() ? std::string() : directory;
    if (!base.empty() && base.back() != '/') base.push_back('/');
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name =
            base + ".plexo-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        do fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            ::unlink(name.c_str());
            succeed();
            return fd;
        }
        if (errno != EEXIST) break;
    }
    fail(errno);
    return -1;
}

int createFile(const std::string& path) {
    step();
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        fail(errno);
        return -1;
    }
    succeed();
    return fd;
}

int createNewFile(const std::string& path, bool& taken, unsigned mode) {
    taken = false;
    if (state.createFailurePending) {
        state.createFailurePending = false;
        fail(state.injectedCreateErrno);
        return -1;
    }
    step();
    int fd;
    do fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EEXIST) {
            taken = true;
            missSilently();
            return -1;
        }
        fail(errno);
        return -1;
    }
    succeed();
    return fd;
}

bool closeFile(int handle) {
    if (handle < 0) return true;
    step();
    // The handle is gone whatever close says; an error here (a late write-back) is still worth telling.
    if (::close(handle) != 0 && errno != EINTR) {
        fail(errno);
        return false;
    }
    succeed();
    return true;
}

int readFile(int handle, void* destination, int n) {
    ssize_t r;
    do r = ::read(handle, destination, size_t(n)); while (r < 0 && errno == EINTR);
    if (r < 0) {
        fail(errno);
        return -1;
    }
    succeed();
    return int(r);
}

bool writeFile(int handle, const void* source, int n) {
    const char* p = static_cast<const char*>(source);
    step();
    if (state.injectedWrites > 0) {
        --state.injectedWrites;
        if (state.injectedWriteErrno != 0) {
            fail(state.injectedWriteErrno);
            return false;
        }
        // A short write: half of it lands, as on a medium that fills up.
        if (n / 2 > 0 && ::write(handle, p, size_t(n / 2)) < 0) {}
        fail(ENOSPC);
        return false;
    }
    while (n > 0) {
        ssize_t r = ::write(handle, p, size_t(n));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            fail(errno);
            return false;
        }
        if (r == 0) {
            fail(ENOSPC);
            return false;
        }
        // A pipe may take less at a time; a regular file that takes less is full, and says so (ENOSPC)
        // on the next call.
        p += r;
        n -= int(r);
    }
    succeed();
    return true;
}

bool syncFile(int handle) {
    step();
    if (::fsync(handle) != 0 && errno != EINVAL && errno != EROFS) {
        // EINVAL/EROFS: the handle is a pipe or a device that keeps nothing to force out
        fail(errno);
        return false;
    }
    succeed();
    return true;
}

bool seekFile(int handle, long position) {
    if (::lseek(handle, off_t(position), SEEK_SET) < 0) {
        fail(errno);
        return false;
    }
    succeed();
    return true;
}

bool deleteFile(const std::string& path) {
    std::string found;
    if (!findFile(path, found)) {
        if (directoryMissing(path)) fail(ENOENT);
        else missSilently();
        return false;
    }
    step();
    if (::unlink(found.c_str()) != 0) {
        fail(errno);
        return false;
    }
    succeed();
    return true;
}

bool renameFile(const std::string& from, const std::string& to) {
    std::string source;
    if (!findFile(from, source)) {
        if (directoryMissing(from)) fail(ENOENT);
        else missSilently();
        return false;
    }
    std::string existing;
    if (findFile(to, existing)) {
        struct stat a, b;
        bool same = ::stat(source.c_str(), &a) == 0 && ::stat(existing.c_str(), &b) == 0 &&
                    a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        if (!same) {
            fail(EEXIST);
            return false;
        }
        step();
        if (::rename(source.c_str(), to.c_str()) != 0) {
            fail(errno);
            return false;
        }
        succeed();
        return true;
    }
    step();
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        if (err != EINVAL && err != ENOSYS) {
            fail(err);
            return false;
        }
        // A file system without the no-replace flag: a hard link fails on an existing name.
        if (::link(source.c_str(), to.c_str()) != 0) {
            fail(errno);
            return false;
        }
        ::unlink(source.c_str());
    }
    succeed();
    return true;
}

bool replaceFile(const std::string& from, const std::string& to) {
    if (state.replaceFailurePending) {
        state.replaceFailurePending = false;
        fail(state.injectedReplaceErrno);
        return false;
    }
    if (!moveFile(from, to)) return false;
    // The new directory entry should outlive a crash as the data before it does.
    std::string dir = directoryPart(to);
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        step();
        ::fsync(dfd);
        ::close(dfd);
    }
    succeed();
    return true;
}

bool moveFile(const std::string& from, const std::string& to) {
    step();
    if (::rename(from.c_str(), to.c_str()) != 0) {
        fail(errno);
        return false;
    }
    succeed();
    return true;
}

bool removeFile(const std::string& path) {
    step();
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) {
            missSilently();
            return false;
        }
        fail(errno);
        return false;
    }
    succeed();
    return true;
}

namespace {
// All n bytes at the position, read or written; a read that finds the end first is "i/o error", a write
// that the medium takes none of "disk full".
bool transferAt(bool write, int handle, char* bytes, int n, long position) {
    while (n > 0) {
        ssize_t r = write ? ::pwrite(handle, bytes, size_t(n), off_t(position))
                          : ::pread(handle, bytes, size_t(n), off_t(position));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            fail(r < 0 ? errno : write ? ENOSPC : EIO);
            return false;
        }
        bytes += r;
        n -= int(r);
        position += r;
    }
    succeed();
    return true;
}
}  // namespace

bool readAt(int handle, void* destination, int n, long position) {
    return transferAt(false, handle, static_cast<char*>(destination), n, position);
}

bool writeAt(int handle, const void* source, int n, long position) {
    step();
    if (state.injectedWrites > 0) {
        --state.injectedWrites;
        fail(state.injectedWriteErrno != 0 ? state.injectedWriteErrno : ENOSPC);
        return false;
    }
    return transferAt(true, handle, const_cast<char*>(static_cast<const char*>(source)), n, position);
}

bool truncateFile(int handle, long size) {
    step();
    if (::ftruncate(handle, off_t(size)) != 0) {
        fail(errno);
        return false;
    }
    succeed();
    return true;
}

bool reserveSpace(int handle, long size) {
    step();
    int r;
    do r = ::posix_fallocate(handle, 0, off_t(size)); while (r == EINTR);
    if (r != 0 && r != EOPNOTSUPP && r != EINVAL) {
        fail(r);
        return false;
    }
    succeed();
    return true;
}

bool setMode(int handle, unsigned mode) {
    step();
    if (::fchmod(handle, mode_t(mode)) != 0) {
        fail(errno);
        return false;
    }
    succeed();
    return true;
}

namespace {
FileStamp stampFrom(const struct stat& st) {
    FileStamp s;
    s.valid = true;
    s.device = (unsigned long)st.st_dev;
    s.inode = (unsigned long)st.st_ino;
    s.size = long(st.st_size);
    s.modified = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}
}  // namespace

FileStamp stampOf(int handle) {
    struct stat st;
    if (::fstat(handle, &st) != 0) return FileStamp();
    return stampFrom(st);
}

std::string stampText(const FileStamp& stamp) {
    if (!stamp.valid) return "none";
    return std::to_string(stamp.device) + " " + std::to_string(stamp.inode) + " " +
           std::to_string(stamp.size) + " " + std::to_string(stamp.modified);
}

bool parseStamp(std::string_view text, FileStamp& stamp) {
    if (text == "none") {
        stamp = FileStamp();
        return true;
    }
    FileStamp s;
    std::string t(text);
    if (std::sscanf(t.c_str(), "%lu %lu %ld %lld", &s.device, &s.inode, &s.size, &s.modified) != 4)
        return false;
    s.valid = true;
    stamp = s;
    return true;
}

FileStamp stampOfPath(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return FileStamp();
    return stampFrom(st);
}

void rememberStamp(const std::string& resolved, const FileStamp& stamp) {
    if (stamp.valid) state.known[resolved] = stamp;
}

bool changedSinceRemembered(const std::string& resolved) {
    auto it = state.known.find(resolved);
    if (it == state.known.end()) return false;
    struct stat st;
    if (::stat(resolved.c_str(), &st) != 0) return false;  // gone: nothing to lose
    return !(stampFrom(st) == it->second);
}

bool resolvedPath(const std::string& path, std::string& resolved) {
    char* r = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
    if (r == nullptr) return false;
    resolved = r;
    std::free(r);
    return true;
}

bool tryLock(int handle, bool exclusive) {
    int r;
    do r = ::flock(handle, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB); while (r != 0 && errno == EINTR);
    return r == 0;
}

bool changeDirectory(const std::string& path) {
    if (path.empty()) {
        succeed();
        return true;
    }
    if (::chdir(path.c_str()) != 0) {
        fail(errno);
        return false;
    }
    succeed();
    return true;
}

bool currentDirectory(std::string& path) {
    std::string buf(256, '\0');
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) {
            path.assign(buf.c_str());
            succeed();
            return true;
        }
        if (errno != ERANGE || buf.size() > 65536) {
            fail(errno);
            return false;
        }
        buf.resize(buf.size() * 2);
    }
}

void injectWriteFailures(int count, int errnum) {
    state.injectedWrites = count;
    state.injectedWriteErrno = errnum;
}

void injectReplaceFailure(int errnum) {
    state.replaceFailurePending = true;
    state.injectedReplaceErrno = errnum;
}

void injectCreateFailure(int errnum) {
    state.createFailurePending = true;
    state.injectedCreateErrno = errnum;
}

void injectKillAt(int n) { state.killAt = n == 0 ? 0 : state.changingCalls + n; }

int callsMade() { return state.changingCalls; }

void clearInjectedFailures() {
    state.killAt = 0;
    state.injectedWrites = 0;
    state.replaceFailurePending = false;
    state.createFailurePending = false;
}

void resetFileSystem() {
    state.reset();
    // Over the process's file-size limit the system ends the process unless the signal is ignored; with
    // it ignored the write fails with EFBIG, and the save fails as on a full disk, keeping the work.
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace files
