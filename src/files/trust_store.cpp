// Trusted start pages (FI): the store of agreed start pages, the hash of a file, and whether others can
// change it. The store is read and written with plain system calls: its failures are the caller's to
// tell, in words of its own, not file-layer messages about a file the user never named.
#include "files/trust_store.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/shared_library.h"

namespace files {

namespace {

const char* const STORE_NAME = "trusted-start-pages";
constexpr size_t HASH_DIGITS = 2 * SHA256_DIGEST_SIZE;

// The absolute path of the file with every link and "." or ".." resolved; empty when there is none.
std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return {};
    return resolved;
}

// Another user can write what the status describes: its group or others may, or it is another user's
// (root's counts as the system's own). A directory with the sticky bit lets others write into it but
// not replace what is not theirs.
bool othersCanWrite(const struct stat& st, bool directory) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return true;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return false;
    return !directory || (st.st_mode & S_ISVTX) == 0;
}

// The file, or one of the directories above it, can be changed or replaced by another user.
bool othersCanChange(const std::string& real) {
    struct stat st;
    if (::stat(real.c_str(), &st) != 0 || othersCanWrite(st, false)) return true;
    for (std::string dir = real; dir.size() > 1;) {
        size_t slash = dir.find_last_of('/');
        dir.resize(slash == 0 ? 1 : slash);
        if (::stat(dir.c_str(), &st) != 0 || othersCanWrite(st, true)) return true;
    }
    return false;
}

struct Entry {
    std::string hash;
    std::string path;
};

// The store's entries; none when it is missing, cannot be read or is no plain file (a device or a FIFO
// would never end, or never begin). Lines that are not entries are dropped.
std::vector<Entry> readStore(const std::string& store) {
    std::vector<Entry> entries;
    int fd = ::open(store.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return entries;
    struct stat st;
    FILE* f = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "rb") : nullptr;
    if (f == nullptr) {
        ::close(fd);
        return entries;
    }
    std::string line;
    for (int c = 0; c != EOF;) {
        c = std::fgetc(f);
        if (c != '\n' && c != EOF) {
            line.push_back(char(c));
            continue;
        }
        if (line.size() > HASH_DIGITS + 1 && line[HASH_DIGITS] == ' ' && line[HASH_DIGITS + 1] == '/')
            entries.push_back(Entry{line.substr(0, HASH_DIGITS), line.substr(HASH_DIGITS + 1)});
        line.clear();
    }
    std::fclose(f);
    return entries;
}

// Makes the directory and those above it that are missing, each for the user alone.
bool makeDirectories(const std::string& dir) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes the entries through a temporary file renamed over the store.
bool writeStore(const std::string& store, const std::vector<Entry>& entries) {
    std::string dir = store.substr(0, store.find_last_of('/'));
    if (!makeDirectories(dir)) return false;
    // In a directory that another user can write, the new copy's name could be a link of theirs to any
    // file of the user's; and a store there would not be believed anyway.
    std::string realDir = realPath(dir);
    if (realDir.empty() || othersCanChange(realDir)) return false;
    std::string temp = store + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::string text;
    for (const Entry& e : entries) text += e.hash + " " + e.path + "\n";
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), store.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

std::string trustStorePath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string dir;
    if (data != nullptr && data[0] == '/') {
        dir = data;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return {};
        dir = std::string(home) + "/.local/share";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + "/plexo/" + STORE_NAME;
}

namespace {

// nettle's SHA-256, from the library loaded at the first hash (base/shared_library.h); nullptr when it
// cannot be loaded.
struct Sha256 {
    decltype(&::nettle_sha256_init) init;
    decltype(&::nettle_sha256_update) update;
    decltype(&::nettle_sha256_digest) digest;
};

const Sha256* sha256() {
    static const Sha256* loaded = []() -> const Sha256* {
        void* lib = shared_library::open("libnettle.so.8");
        static Sha256 h;
        using shared_library::find;
        bool ok = find(lib, "nettle_sha256_init", h.init) && find(lib, "nettle_sha256_update", h.update) &&
                  find(lib, "nettle_sha256_digest", h.digest);
        return ok ? &h : nullptr;
    }();
    return loaded;
}

}  // namespace

std::string fileHash(const std::string& path) {
    const Sha256* hash = sha256();
    if (hash == nullptr) return {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    sha256_ctx ctx;
    hash->init(&ctx);
    uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        hash->update(&ctx, size_t(n), buffer);
    }
    ::close(fd);
    if (!ok) return {};
    uint8_t digest[SHA256_DIGEST_SIZE];
    hash->digest(&ctx, SHA256_DIGEST_SIZE, digest);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : digest) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

StartPageTrust startPageTrust(const std::string& path, std::string& hash) {
    hash.clear();
    std::string real = realPath(path);
    if (real.empty()) return StartPageTrust::NEW;
    if (othersCanChange(real)) return StartPageTrust::OTHERS_CAN_WRITE;
    std::string store = trustStorePath();
    hash = fileHash(real);
    if (store.empty() || hash.empty()) return StartPageTrust::NEW;
    // A store that another user could have written says nothing.
    std::string realStore = realPath(store);
    if (realStore.empty() || othersCanChange(realStore)) return StartPageTrust::NEW;
    for (const Entry& e : readStore(realStore)) {
        if (e.path == real) return e.hash == hash ? StartPageTrust::TRUSTED : StartPageTrust::CHANGED;
    }
    return StartPageTrust::NEW;
}

bool trustStartPage(const std::string& path, const std::string& hash) {
    std::string real = realPath(path);
    std::string store = trustStorePath();
    // A line end in the path would end its line of the store.
    if (store.empty() || real.empty() || hash.size() != HASH_DIGITS || real.find('\n') != std::string::npos)
        return false;
    // The entries of a store that another user could have written are not taken over: the store is
    // made anew with this page alone.
    std::string realStore = realPath(store);
    std::vector<Entry> entries;
    if (!realStore.empty() && !othersCanChange(realStore)) entries = readStore(realStore);
    bool replaced = false;
    for (Entry& e : entries) {
        if (e.path != real) continue;
        e.hash = hash;
        replaced = true;
    }
    if (!replaced) entries.push_back(Entry{hash, real});
    return writeStore(store, entries);
}

}  // namespace files
