// Operating-system file services (FI): POSIX calls with the error words, and typed names as paths.
#include "files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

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

int openFile(const std::string& path, int mode, std::string* opened) {
    int flags = (mode == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC;
    int fd;
    do fd = ::open(path.c_str(), flags); while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        if (opened) *opened = path;
        succeed();
        return fd;
    }
    int err = errno;
    if (err == ENOENT) {
        std::string other;
        if (findCaseless(directoryPart(path), lastPart(path), other)) {
            do fd = ::open(other.c_str(), flags); while (fd < 0 && errno == EINTR);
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

int createFile(const std::string& path) {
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

int createNewFile(const std::string& path, bool& taken) {
    taken = false;
    if (state.createFailurePending) {
        state.createFailurePending = false;
        fail(state.injectedCreateErrno);
        return -1;
    }
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
        if (::rename(source.c_str(), to.c_str()) != 0) {
            fail(errno);
            return false;
        }
        succeed();
        return true;
    }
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
    if (::rename(from.c_str(), to.c_str()) != 0) {
        fail(errno);
        return false;
    }
    // The new directory entry should outlive a crash as the data before it does.
    std::string dir = directoryPart(to);
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    succeed();
    return true;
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

void clearInjectedFailures() {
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
