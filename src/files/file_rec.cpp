// Buffered files (FI): reading and writing through the 256-byte buffer and its staging area, the search
// order, the backup file.
#include "files/file_rec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/check.h"
#include "base/options.h"
#include "base/pstring.h"
#include "files/error_words.h"
#include "files/file_lock.h"
#include "files/file_system.h"
#include "files/own_files.h"

namespace files {

namespace {

std::string trimmed(std::string_view name) { return std::string(text::trimRightView(name)); }

void startReading(FileRec& rec, int fd) {
    rec.handle = fd;
    rec.bufPos = 0;
    rec.atEnd = false;
    rec.stage.resize(size_t(TRANSFER_SIZE));
    rec.stagePos = rec.stageFill = 0;
    int n = readBlock(rec);
    rec.bufFill = uint16_t(n < 0 ? 0 : n);
    rec.failed = n < 0;
}

// Makes a byte available at bufPos; false at the end of the file or after an error. A read that
// finds nothing more sets atEnd, one that fails sets failed too.
bool fill(FileRec& rec) {
    PLEXO_ASSERT(rec.bufFill <= BUFFER_SIZE && rec.bufPos <= rec.bufFill);
    if (rec.bufPos < rec.bufFill) return true;
    if (rec.atEnd || rec.failed || rec.handle < 0) return false;
    int n = readBlock(rec);
    rec.bufPos = 0;
    rec.bufFill = uint16_t(n < 0 ? 0 : n);
    if (n > 0) return true;
    rec.atEnd = true;
    if (n < 0) rec.failed = true;
    return false;
}

// Creates the file the new contents are written to, in the directory of the file they replace, under a
// name of the program's own that no prompt lists (own_files.h), with the target's permissions. The
// handle, or -1 after the report (rec.backupPath empty).
int createBackup(FileRec& rec, unsigned mode) {
    rec.backupPath.clear();
    return createOwnFile(rec.targetPath, OwnKind::PARTIAL, rec.backupPath, mode);
}

void removeQuietly(const std::string& path) {
    QuietErrors quiet;
    if (!path.empty()) (void)removeFile(path);
}

// What openWrite learnt of the file a save replaces.
struct Target {
    bool exists = false;
    std::string path;  // where the file is (every link followed), or where the new file goes
    unsigned mode = 0666;
    bool otherLinks = false;  // the file has other names (hard links)
};

// Finds the file a save of target writes to. A symbolic link is followed to the file it names, which
// is then updated (its backup beside it). False after the message when the name is a link that leads
// to no file, or when the file may not be written ("disk write protected").
bool findTarget(const std::string& target, std::string_view shown, Target& t) {
    std::string existing;
    std::string place = findFile(target, existing) ? existing : target;
    struct stat st;
    struct stat ln;
    if (::lstat(place.c_str(), &ln) == 0 && S_ISLNK(ln.st_mode)) {
        // Made where the link points, a new file could land anywhere a planted link says.
        if (!resolvedPath(place, t.path) || ::stat(t.path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
            showMessage("link leads to no file: " + std::string(shown));
            return false;
        }
        // A link to a FIFO or a device (/dev/null): the save would put a file in its place.
        if (!S_ISREG(st.st_mode)) {
            showMessage("not a regular file: " + std::string(shown));
            return false;
        }
    } else if (::stat(place.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (!resolvedPath(place, t.path)) t.path = place;
    } else {
        t.exists = false;
        t.path = target;
        return true;
    }
    t.exists = true;
    // A file nobody may write (chmod 444) is the user's own decision, also for a user the system lets
    // write anything.
    if ((st.st_mode & 0222) == 0 || ::access(t.path.c_str(), W_OK) != 0) {
        reportError(EACCES);
        return false;
    }
    t.mode = st.st_mode & 07777;
    t.otherLinks = S_ISREG(st.st_mode) && st.st_nlink > 1;
    return true;
}

// The file at rec.targetPath takes the new contents written to rec.backupPath (complete, forced out)
// in place, so that every other name of it sees them: room for them is made first, so that only a
// failing medium can stop the copy half way, and then the complete new contents stay for the next start
// to offer. False after the report.
bool updateInPlace(FileRec& rec, std::string_view shown) {
    FileStamp written = stampOf(rec.handle);
    long size = written.valid ? written.size : -1;
    int t = size < 0 ? -1 : openFile(rec.targetPath, 1);
    if (t < 0) return false;
    if (!reserveSpace(t, size)) {
        (void)closeFile(t);
        return false;
    }
    std::vector<uint8_t> chunk(static_cast<size_t>(TRANSFER_SIZE));
    bool ok = true;
    for (long at = 0; ok && at < size; at += TRANSFER_SIZE) {
        int n = int(size - at < TRANSFER_SIZE ? size - at : TRANSFER_SIZE);
        ok = readAt(rec.handle, chunk.data(), n, at) && writeAt(t, chunk.data(), n, at);
    }
    ok = ok && truncateFile(t, size) && syncFile(t);
    if (!closeFile(t)) ok = false;
    if (!ok) {
        showMessage("the new " + std::string(shown) + " is kept for the next start to recover");
        rec.backupPath.clear();  // kept, not removed
        return false;
    }
    return true;
}

// Hands the buffer's bytes over: into the staging area, which goes to the system when they would not
// fit; straight to the system for a record without one.
void handOver(FileRec& rec) {
    PLEXO_ASSERT(rec.bufPos <= BUFFER_SIZE);
    if (rec.bufPos > 0 && !rec.failed && rec.handle >= 0) {
        if (rec.stage.empty()) {
            if (!writeFile(rec.handle, rec.buffer, rec.bufPos)) rec.failed = true;
        } else {
            if (rec.stageFill + rec.bufPos > rec.stage.size()) {
                bool written = writeFile(rec.handle, rec.stage.data(), int(rec.stageFill));
                rec.stageFill = 0;
                if (!written) {
                    rec.failed = true;
                    rec.bufPos = 0;
                    return;
                }
            }
            std::memcpy(rec.stage.data() + rec.stageFill, rec.buffer, rec.bufPos);
            rec.stageFill += rec.bufPos;
        }
    }
    rec.bufPos = 0;
}

void releaseStage(FileRec& rec) {
    std::vector<uint8_t>().swap(rec.stage);
    rec.stagePos = rec.stageFill = 0;
}

}  // namespace

int readBlock(FileRec& rec) {
    if (rec.stage.empty()) return readFile(rec.handle, rec.buffer, BUFFER_SIZE);
    int got = 0;
    while (got < BUFFER_SIZE) {
        if (rec.stagePos == rec.stageFill) {
            int n = readFile(rec.handle, rec.stage.data(), int(rec.stage.size()));
            if (n < 0) return -1;
            rec.stagePos = 0;
            rec.stageFill = uint32_t(n);
            if (n == 0) break;
        }
        uint32_t take = rec.stageFill - rec.stagePos;
        if (take > uint32_t(BUFFER_SIZE - got)) take = uint32_t(BUFFER_SIZE - got);
        std::memcpy(rec.buffer + got, rec.stage.data() + rec.stagePos, take);
        rec.stagePos += take;
        got += int(take);
    }
    return got;
}

OpenResult openRead(FileRec& rec, std::string_view name, std::string_view ext, bool report) {
    rec.fileName = name;
    rec.fileExt = ext;
    rec.handle = -1;
    rec.backupPath.clear();
    rec.targetPath.clear();
    std::string full = trimmed(name) + std::string(ext);
    std::string path = hostPath(full);
    OpenResult result;
    std::string opened;
    int fd = openFile(path, 0, &opened);
    if (fd < 0 && fd != NOT_REGULAR) {
        result.foundBySearch = true;
        std::string_view order = options::get().searchOrder.view();
        while (fd < 0 && !order.empty()) {
            size_t semi = order.find(';');
            std::string_view entry = trimBlanks(order.substr(0, semi));
            order = semi == std::string_view::npos ? std::string_view() : order.substr(semi + 1);
            std::string dir = hostPath(entry);
            if (dir.empty()) continue;  // a bare drive names no directory here
            if (dir.back() != '/') dir.push_back('/');
            fd = openFile(dir + path, 0, &opened);
            if (fd == NOT_REGULAR) break;
        }
    }
    if (fd == NOT_REGULAR) {
        // A FIFO or a device reads for ever, or never: only files are read.
        if (report) showMessage("not a regular file: " + full);
        return OpenResult();
    }
    if (fd < 0) {
        if (report) showMessage("file not found: " + full);
        return OpenResult();
    }
    std::string resolved;
    if (resolvedPath(opened, resolved)) rememberStamp(resolved, stampOf(fd));
    startReading(rec, fd);
    result.opened = true;
    result.path = opened;
    return result;
}

void closeRead(FileRec& rec) {
    // All that was read is in hand: an error closing a file read from changes nothing (and is shown).
    (void)closeFile(rec.handle);
    rec.handle = -1;
    releaseStage(rec);
}

namespace {
bool openWriteTarget(FileRec& rec, const std::string& hostTarget, std::string_view shown, bool confirm);
}

bool openWrite(FileRec& rec, std::string_view name, std::string_view ext, bool confirm) {
    rec.fileName = name;
    rec.fileExt = ext;
    rec.handle = -1;
    rec.failed = false;
    rec.inPlace = false;
    std::string full = trimmed(name) + std::string(ext);
    // Refused as the system refuses a name it cannot make a file of.
    if (!namesFile(name)) {
        reportError(EINVAL);
        rec.failed = true;
        return false;
    }
    return openWriteTarget(rec, hostPath(trimmed(name)) + text::lowerCase(ext), full, confirm);
}

bool openWritePath(FileRec& rec, const std::string& path, bool confirm) {
    rec.fileName = typedName(path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
    rec.fileExt.clear();
    rec.handle = -1;
    rec.failed = false;
    rec.inPlace = false;
    return openWriteTarget(rec, path, rec.fileName.view(), confirm);
}

OpenResult openReadPath(FileRec& rec, const std::string& path) {
    rec.fileName.clear();
    rec.fileExt.clear();
    rec.handle = -1;
    rec.backupPath.clear();
    rec.targetPath.clear();
    int fd = openFile(path, 0);
    if (fd < 0) return OpenResult();
    startReading(rec, fd);
    OpenResult result;
    result.opened = true;
    return result;
}

namespace {

bool openWriteTarget(FileRec& rec, const std::string& hostTarget, std::string_view shown, bool confirm) {
    std::string full(shown);
    Target t;
    if (!findTarget(hostTarget, full, t)) {
        rec.failed = true;
        return false;
    }
    // One question at most: a file changed by another program since this session read or wrote it, or
    // one open in another session, is asked about in words that say so, in place of the usual question.
    if (t.exists) {
        bool yes = true;
        if (changedSinceRemembered(t.path))
            yes = askYesNo("replace " + full + ", changed on disk since it was read");
        else if (lockedElsewhere(t.path)) yes = askYesNo("replace " + full + ", open in another session");
        else if (confirm) yes = askYesNo("update file: " + full);
        if (!yes) return false;
    }
    rec.targetPath = t.path;
    rec.inPlace = t.otherLinks;
    int fd = createBackup(rec, t.mode);
    if (fd < 0) {
        rec.failed = true;
        return false;
    }
    // The permissions the file had, whatever the umask says.
    if (t.exists) (void)setMode(fd, t.mode);
    rec.handle = fd;
    rec.bufPos = 0;
    rec.bufFill = BUFFER_SIZE;
    rec.atEnd = false;
    rec.failed = false;
    rec.stage.resize(size_t(TRANSFER_SIZE));
    rec.stagePos = rec.stageFill = 0;
    return true;
}

}  // namespace

bool commitWrite(FileRec& rec) {
    if (rec.handle < 0) return false;
    flush(rec);
    if (!rec.failed && !syncFile(rec.handle)) rec.failed = true;
    releaseStage(rec);
    // Complete: under the backup's name, a session that ends from here on leaves new contents that the
    // next start offers to put in place.
    if (!rec.failed) {
        std::string complete;
        for (int attempt = 0; complete.empty() && attempt < 100; ++attempt) {
            std::string candidate = ownFileName(rec.targetPath, OwnKind::BACKUP, attempt);
            if (stampOfPath(candidate).valid) continue;
            if (!moveFile(rec.backupPath, candidate)) break;
            complete = candidate;
        }
        if (complete.empty()) rec.failed = true;
        else rec.backupPath = complete;
    }
    std::string shown = trimmed(rec.fileName.view()) + std::string(rec.fileExt.view());
    bool ok = !rec.failed &&
              (rec.inPlace ? updateInPlace(rec, shown) : replaceFile(rec.backupPath, rec.targetPath));
    if (ok && rec.inPlace) removeQuietly(rec.backupPath);
    std::string resolved;
    if (ok && resolvedPath(rec.targetPath, resolved)) rememberStamp(resolved, stampOfPath(resolved));
    // Closed last: the lock on the new contents tells other sessions that this save is going on.
    if (!closeFile(rec.handle) && !ok) rec.failed = true;
    rec.handle = -1;
    if (!ok) removeQuietly(rec.backupPath);
    rec.backupPath.clear();
    return ok;
}

void abandonWrite(FileRec& rec) {
    if (rec.handle >= 0) ::close(rec.handle);
    rec.handle = -1;
    releaseStage(rec);
    removeQuietly(rec.backupPath);
    rec.backupPath.clear();
}

bool finishInterruptedSave(const std::string& backup, const std::string& target) {
    struct stat st;
    bool otherLinks = ::stat(target.c_str(), &st) == 0 && st.st_nlink > 1;
    if (!otherLinks) return replaceFile(backup, target);
    FileRec rec;
    rec.handle = openFile(backup, 0);
    if (rec.handle < 0) return false;
    rec.backupPath = backup;
    rec.targetPath = target;
    bool ok = updateInPlace(rec, typedName(target.substr(target.rfind('/') + 1)));
    (void)closeFile(rec.handle);
    if (ok) removeQuietly(backup);
    return ok;
}

bool copyRest(FileRec& source, FileRec& target) {
    // The first read was made by the open; go on until a read comes up short.
    for (;;) {
        writeBytes(target, source.buffer + source.bufPos, source.bufFill - source.bufPos);
        if (source.failed || source.bufFill < BUFFER_SIZE) break;
        int n = readBlock(source);
        source.bufPos = 0;
        if (n < 0) {
            source.failed = true;
            break;
        }
        source.bufFill = uint16_t(n);
    }
    closeRead(source);
    return !source.failed;
}

int readLarge(FileRec& rec, void* destination, int n) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    int got = rec.bufFill - rec.bufPos;
    if (got > n) got = n;
    if (got > 0) std::memcpy(out, rec.buffer + rec.bufPos, size_t(got));
    rec.bufPos = uint16_t(rec.bufPos + got);
    if (got < n && rec.stagePos < rec.stageFill) {
        uint32_t take = rec.stageFill - rec.stagePos;
        if (take > uint32_t(n - got)) take = uint32_t(n - got);
        std::memcpy(out + got, rec.stage.data() + rec.stagePos, take);
        rec.stagePos += take;
        got += int(take);
    }
    while (got < n && !rec.atEnd && !rec.failed && rec.handle >= 0) {
        int r = readFile(rec.handle, out + got, n - got);
        if (r < 0) {
            rec.atEnd = true;
            rec.failed = true;
            return -1;
        }
        if (r == 0) rec.atEnd = true;
        got += r;
    }
    return got;
}

bool readBytesFromNextBuffer(FileRec& rec, void* destination, int n) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (n > 0) {
        if (!fill(rec)) {
            rec.atEnd = true;
            rec.failed = true;
            std::memset(out, 0, size_t(n));
            return false;
        }
        int take = rec.bufFill - rec.bufPos;
        if (take > n) take = n;
        std::memcpy(out, rec.buffer + rec.bufPos, size_t(take));
        rec.bufPos = uint16_t(rec.bufPos + take);
        out += take;
        n -= take;
    }
    return true;
}

int readUpTo(FileRec& rec, void* destination, int n) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    int got = std::min(n, int(rec.bufFill - rec.bufPos));
    std::memcpy(out, rec.buffer + rec.bufPos, size_t(std::max(got, 0)));
    rec.bufPos = uint16_t(rec.bufPos + got);
    if (rec.failed) return -1;
    while (got < n && !rec.atEnd && rec.handle >= 0) {
        if (rec.stage.empty() || rec.stagePos == rec.stageFill) {
            // A large request skips the staging area; a record without one reads directly too.
            bool direct = rec.stage.empty() || n - got >= int(rec.stage.size());
            int r = direct ? readFile(rec.handle, out + got, n - got)
                           : readFile(rec.handle, rec.stage.data(), int(rec.stage.size()));
            if (r < 0) {
                rec.failed = true;
                return -1;
            }
            if (r == 0) {
                rec.atEnd = true;
                break;
            }
            if (direct) {
                got += r;
                continue;
            }
            rec.stagePos = 0;
            rec.stageFill = uint32_t(r);
        }
        int take = std::min(n - got, int(rec.stageFill - rec.stagePos));
        std::memcpy(out + got, rec.stage.data() + rec.stagePos, size_t(take));
        rec.stagePos += uint32_t(take);
        got += take;
    }
    return got;
}

double readReal(FileRec& rec) {
    uint8_t b[8];
    (void)readBytes(rec, b, 8);  // a failed read is kept on the record and gives zero bytes
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

void readCounted(FileRec& rec, uint8_t* destination, int cap, int len) {
    int keep = len > cap ? cap : len;
    // A failed read is kept on the record; the loop below then stops at once.
    (void)readBytes(rec, destination, keep);
    for (int i = keep; i < len; ++i) {
        uint8_t dropped;
        if (!readBytes(rec, &dropped, 1)) break;
    }
}

bool readTextLine(FileRec& rec, std::string& line) {
    if (rec.atEnd || !fill(rec) || rec.buffer[rec.bufPos] == 0x1A) {
        rec.atEnd = true;
        return false;
    }
    line.clear();
    for (;;) {
        if (!fill(rec)) {
            // The last line of the file has no line end; a closing 1A is the end-of-file mark.
            if (!line.empty() && line.back() == '\x1A') line.pop_back();
            rec.atEnd = false;
            return true;
        }
        uint8_t b = rec.buffer[rec.bufPos];
        if (b == '\r' || b == '\n') {
            ++rec.bufPos;
            if (b == '\r' && fill(rec) && rec.buffer[rec.bufPos] == '\n') ++rec.bufPos;
            rec.atEnd = false;
            return true;
        }
        if (int(line.size()) == LONG_LINE) {
            rec.atEnd = true;
            return true;
        }
        line.push_back(char(b));
        ++rec.bufPos;
    }
}

bool readShortLine(FileRec& rec, PString<255>& line) {
    std::string text;
    if (!readTextLine(rec, text)) return false;
    line = text;
    return true;
}

bool seekRead(FileRec& rec, long position) {
    rec.bufPos = rec.bufFill = 0;
    rec.stagePos = rec.stageFill = 0;
    rec.atEnd = false;
    if (!seekFile(rec.handle, position)) {
        rec.failed = true;
        return false;
    }
    return true;
}

void writeBytesThroughBuffer(FileRec& rec, const void* source, int n) {
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (n > 0 && !rec.failed) {
        PLEXO_ASSERT(rec.bufPos < BUFFER_SIZE);
        int room = BUFFER_SIZE - rec.bufPos;
        int take = n < room ? n : room;
        std::memcpy(rec.buffer + rec.bufPos, in, size_t(take));
        rec.bufPos = uint16_t(rec.bufPos + take);
        in += take;
        n -= take;
        if (rec.bufPos == BUFFER_SIZE) handOver(rec);
    }
}

void writeReal(FileRec& rec, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (8 * i));
    writeBytes(rec, b, 8);
}

void writeString(FileRec& rec, std::string_view s) {
    if (s.size() > 255) s = s.substr(0, 255);
    uint8_t len = uint8_t(s.size());
    writeBytes(rec, &len, 1);
    writeBytes(rec, s.data(), int(s.size()));
}

void writeChars(FileRec& rec, std::string_view s) { writeBytes(rec, s.data(), int(s.size())); }

void writeTextLine(FileRec& rec, std::string_view s) {
    writeChars(rec, s);
    writeBytes(rec, "\r\n", 2);
}

void writeLongLine(FileRec& rec, std::string_view s) {
    if (s.size() > size_t(LONG_LINE)) s = s.substr(0, size_t(LONG_LINE));
    writeTextLine(rec, s);
}

void writeEndOfFile(FileRec& rec) { writeBytes(rec, "\x1A", 1); }
void writeFormFeed(FileRec& rec) { writeBytes(rec, "\x0C", 1); }

void flush(FileRec& rec) {
    handOver(rec);
    if (rec.stageFill > 0 && !rec.failed && rec.handle >= 0 &&
        !writeFile(rec.handle, rec.stage.data(), int(rec.stageFill)))
        rec.failed = true;
    rec.stageFill = 0;
}

}  // namespace files
