// The program's own files beside the user's (FI): their names, their creation and the look at a
// directory for those that sessions left behind.
#include "files/own_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include <cerrno>

#include "files/error_words.h"
#include "files/file_system.h"

namespace files {

namespace {

struct KindName {
    OwnKind kind;
    std::string_view suffix;
};
constexpr KindName KINDS[] = {
    {OwnKind::PARTIAL, ".$partial$"},
    {OwnKind::BACKUP, ".$backup$"},
    {OwnKind::PENDING, ".$pending$"},
    {OwnKind::RECOVERY, ".$recover$"},
};

std::string_view suffixOf(OwnKind kind) {
    for (const KindName& k : KINDS)
        if (k.kind == kind) return k.suffix;
    return {};
}

std::string lastPartOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string idText(int attempt) {
    std::string id = std::to_string(long(::getpid()));
    if (attempt > 0) id += "-" + std::to_string(attempt);
    return id;
}

// An ID as ownFileName writes it: digits, then perhaps "-" and digits.
bool isId(std::string_view s) {
    size_t dash = s.find('-');
    std::string_view pid = s.substr(0, dash);
    auto digits = [](std::string_view d) {
        return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(pid) && (dash == std::string_view::npos || digits(s.substr(dash + 1)));
}

}  // namespace

std::string ownFileName(const std::string& target, OwnKind kind, int attempt) {
    if (kind == OwnKind::RECOVERY)
        return directoryPart(target) + ".plexo." + idText(attempt) + std::string(suffixOf(kind));
    return directoryPart(target) + "." + lastPartOf(target) + "." + idText(attempt) +
           std::string(suffixOf(kind));
}

std::string lockFileName(const std::string& target) {
    return directoryPart(target) + "." + lastPartOf(target) + ".lock";
}

std::vector<OwnFile> listOwnFiles(const std::string& directory) {
    std::vector<OwnFile> found;
    std::string dir = directory;
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return found;
    while (struct dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name.size() < 2 || name[0] != '.') continue;
        for (const KindName& k : KINDS) {
            if (name.size() <= k.suffix.size() + 1 || name.substr(name.size() - k.suffix.size()) != k.suffix)
                continue;
            std::string_view rest = name.substr(1, name.size() - k.suffix.size() - 1);
            size_t dot = rest.rfind('.');
            if (dot == std::string_view::npos || !isId(rest.substr(dot + 1))) break;
            std::string_view owner = rest.substr(0, dot);
            if (k.kind == OwnKind::RECOVERY ? owner != "plexo" : owner.empty()) break;
            // Only what a session of this user made: a file (a directory for a recovery) of this user,
            // never a link. Whatever someone else put there under such a name is not the user's work,
            // and acting on it would put their contents into the user's files.
            struct stat st;
            if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid() ||
                !(k.kind == OwnKind::RECOVERY ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)))
                break;
            OwnFile f;
            f.kind = k.kind;
            f.path = dir + std::string(name);
            if (k.kind != OwnKind::RECOVERY) f.target = dir + std::string(owner);
            found.push_back(f);
            break;
        }
    }
    ::closedir(d);
    std::sort(found.begin(), found.end(), [](const OwnFile& a, const OwnFile& b) { return a.path < b.path; });
    return found;
}

int createOwnFile(const std::string& target, OwnKind kind, std::string& path, unsigned mode) {
    // A name of this process can only be taken by an ended session whose number came round again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = ownFileName(target, kind, attempt);
        bool taken = false;
        int fd = createNewFile(candidate, taken, mode);
        if (fd >= 0) {
            (void)tryLock(fd, true);  // a file no one else has opened yet
            path = candidate;
            return fd;
        }
        if (!taken) return -1;  // reported
    }
    reportError(EEXIST);
    return -1;
}

bool ownerEnded(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool ended = tryLock(fd, true);
    ::close(fd);
    return ended;
}

}  // namespace files
