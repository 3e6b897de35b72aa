// The session's recovery (MN): when it is written, what goes into it, and reading it back.
#include "shell/session_recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/file_kinds.h"
#include "base/work_mode.h"
#include "console/keyboard.h"
#include "files/error_words.h"
#include "files/file_rec.h"
#include "files/file_system.h"
#include "files/own_files.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"

namespace shell {

namespace {

// writeInfo puts this first and readRecovery demands exactly the same text. If it is changed,
// recoveries already on disk no longer read, and the next start removes them as unfinished.
constexpr std::string_view FIRST_LINE = "plexo recovery";

// path and handle belong together: makeDirectory sets both only when the directory is made and
// locked, and dropRecovery clears both. An empty path therefore means there is no recovery and
// handle is -1.
struct RecoveryState {
    bool enabled = false;
    std::string path;       // the recovery, once made
    int handle = -1;        // held locked while the recovery exists
    size_t tableImages = 0;  // table images the last write left
    bool sheetKept = false;  // the last write kept the worksheet
    std::chrono::steady_clock::time_point lastWrite{};
    uint32_t keysAtWrite = 0;
    std::chrono::milliseconds interval = RECOVERY_INTERVAL;
};
RecoveryState state;

// The changed flag counts only in these two modes; in others, such as a menu, it does not make
// work unsaved. Changed tables count in every mode.
bool worksheetShown() { return workMode() == WORKSHEET || workMode() == DIMENSION; }

bool worksheetUnsaved() { return worksheetShown() && sheet::header().changed; }

bool anythingUnsaved() { return worksheetUnsaved() || tables::tablesModified(); }

// The recovery's directory, made and locked on its first write, in the directory the session works in
// then (a worksheet named with its directory on the command line has the session work there).
bool makeDirectory() {
    // Once made, the directory stays where it is, even if the session changes to another directory
    // later.
    if (!state.path.empty()) return true;
    std::string directory;
    if (!files::currentDirectory(directory)) return false;
    // Each attempt gives another name: if those of attempts 0 and 1 exist, attempt 2 is tried. An
    // error other than EEXIST ends the search, as another name would not cure it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = files::ownFileName(directory + "/x", files::OwnKind::RECOVERY, attempt);
        if (::mkdir(candidate.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        int fd = ::open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A directory that cannot be locked is taken away again and the state stays empty, so a
        // later write starts afresh.
        if (fd < 0 || !files::tryLock(fd, true)) {
            if (fd >= 0) ::close(fd);
            ::rmdir(candidate.c_str());
            return false;
        }
        state.path = candidate;
        state.handle = fd;
        return true;
    }
    return false;
}

// The error code keeps remove_all from throwing. A missing path is no error, and a failed removal
// is passed over in silence.
void removeFiles(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void dropRecovery() {
    if (state.path.empty()) return;
    // The files go while the lock is still held; closing the handle first would let another start
    // take the directory for that of an ended session.
    removeFiles(state.path);
    ::close(state.handle);
    state.path.clear();
    state.handle = -1;
    state.tableImages = 0;
    state.sheetKept = false;
}

// The worksheet's file as the file system names it: where a save under its name goes.
std::string worksheetFile(std::string_view ext) {
    if (sheet::header().fileName.empty()) return "";
    std::string file =
        files::hostPath(text::trimRightView(sheet::header().fileName.view())) + std::string(ext);
    std::string found, resolved;
    // An existing file gives its resolved path. For one not yet saved, a relative name is joined
    // to the current directory: "budget.wrk" in "/data" gives "/data/budget.wrk". The next start
    // compares this text with the file named on its command line.
    if (files::findFile(file, found) && files::resolvedPath(found, resolved)) return resolved;
    std::string cwd;
    if (!file.empty() && file[0] != '/' && files::currentDirectory(cwd)) return cwd + "/" + file;
    return file;
}

bool writeInfo(std::string_view mode, std::string_view ext,
               const std::vector<tables::ChangedTable>& written) {
    files::FileRec rec;
    if (!files::openWritePath(rec, state.path + "/info")) return false;
    files::writeTextLine(rec, FIRST_LINE);
    files::writeTextLine(rec, "mode " + std::string(mode));
    files::writeTextLine(rec, "name " + std::string(text::trimRightView(sheet::header().fileName.view())));
    // The line is written even when it has no path, because readRecovery expects mode, name and
    // file in this order.
    files::writeTextLine(rec, "file " + (mode == "tables" ? std::string() : worksheetFile(ext)));
    for (const tables::ChangedTable& t : written) {
        // Only the last part is kept: "/d/r/table2.tab" becomes "table2.tab". readRecovery puts
        // its own path in front again.
        std::string image = t.image.substr(t.image.rfind('/') + 1);
        files::writeTextLine(rec, "table " + t.name + "\t" + t.file + "\t" + image);
    }
    return files::commitWrite(rec);
}

void write() {
    files::QuietErrors quiet;
    // Noted before anything can fail, so that after a failed attempt the ordinary write waits for
    // new keys and the interval again.
    state.lastWrite = std::chrono::steady_clock::now();
    state.keysAtWrite = console::keyboard().keysRead;
    if (!makeDirectory()) return;
    bool dimension = workMode() == DIMENSION;
    std::string_view ext = dimension ? file_kinds::DIMENSION_WORKSHEET.ext : file_kinds::WORKSHEET.ext;
    // A worksheet without changes is left out even when it is shown: with only tables changed the
    // mode is "tables" and no sheet is written.
    std::string_view mode = !worksheetUnsaved() ? "tables" : dimension ? "dimension" : "worksheet";
    if (mode != "tables" && !sheet::snapshotWorksheet(state.path + "/sheet" + std::string(ext))) return;
    std::vector<tables::ChangedTable> written = tables::snapshotChangedTables(
        state.path, {sheet::header().defaultFormatKind, sheet::header().defaultDecimals});
    // The info is written after the images it names. If this fails, the old images and counts are
    // left as they were.
    if (!writeInfo(mode, ext, written)) return;
    // What the info no longer names goes.
    for (size_t k = written.size() + 1; k <= state.tableImages; ++k)
        (void)files::removeFile(state.path + "/table" + std::to_string(k) + ".tab");
    // Set only after the loop, which needs the old count: with 5 images before and 2 now, it
    // removes table3.tab to table5.tab.
    state.tableImages = written.size();
    state.sheetKept = mode != "tables";
    // A worksheet leaves only its own kind of sheet file behind, and "tables" leaves neither.
    for (std::string_view other : {file_kinds::WORKSHEET.ext, file_kinds::DIMENSION_WORKSHEET.ext})
        if (mode == "tables" || other != ext)
            (void)files::removeFile(state.path + "/sheet" + std::string(other));
}

}  // namespace

void startRecovery() {
    // The reset also puts the interval back to RECOVERY_INTERVAL, so setRecoveryInterval has an
    // effect only when called after this.
    resetRecovery();
    state.enabled = true;
    state.lastWrite = std::chrono::steady_clock::now();
    state.keysAtWrite = console::keyboard().keysRead;
}

void endRecovery() {
    dropRecovery();
    state.enabled = false;
}

void recoveryIdle() {
    if (!state.enabled) return;
    if (!anythingUnsaved()) {
        dropRecovery();
        return;
    }
    // What was saved since the last write must not come back from the recovery as unsaved work (in
    // place of what was saved): the recovery is written again at once.
    bool saved =
        (state.sheetKept && !worksheetUnsaved()) || (state.tableImages > 0 && !tables::tablesModified());
    // An unchanged key count means the user did nothing since the last write, so there is nothing
    // new to keep.
    if (!saved && console::keyboard().keysRead == state.keysAtWrite) return;
    // With 30 seconds, a write at 0 and a key at 10, idle calls write nothing until 30. The steady
    // clock is not moved by changes of the system time.
    if (!saved && std::chrono::steady_clock::now() - state.lastWrite < state.interval) return;
    write();
}

void recoveryTurnEnded() {
    dropRecovery();
    // The keys that led out of the worksheet are counted as seen, so they alone do not make a new
    // write due.
    state.keysAtWrite = console::keyboard().keysRead;
}

void writeRecoveryNow() {
    if (state.enabled && anythingUnsaved()) write();
}

const std::string& recoveryPath() { return state.path; }

void setRecoveryInterval(std::chrono::milliseconds interval) { state.interval = interval; }

void resetRecovery() {
    // Dropped before the state is overwritten, otherwise the path and the open handle would be
    // lost and the directory would stay on disk.
    dropRecovery();
    state = RecoveryState{};
}

bool readRecovery(const std::string& path, Recovery& recovery) {
    files::FileRec rec;
    if (!files::openReadPath(rec, path + "/info")) return false;
    // At most 1000 lines are taken: the four fixed ones and up to 996 tables.
    std::vector<std::string> lines;
    std::string line;
    while (lines.size() < 1000 && files::readTextLine(rec, line)) lines.push_back(line);
    files::closeRead(rec);
    size_t at = 0;
    // Takes the current line only if it starts with the key and a blank, and otherwise stays on
    // it. For "mode tables" five characters are compared and the value is "tables".
    auto next = [&](std::string_view key, std::string& value) {
        if (at >= lines.size()) return false;
        const std::string& l = lines[at];
        if (l.compare(0, key.size() + 1, std::string(key) + " ") != 0) return false;
        value = l.substr(key.size() + 1);
        ++at;
        return true;
    };
    Recovery r;
    r.path = path;
    if (lines.empty() || lines[at++] != FIRST_LINE) return false;
    if (!next("mode", r.mode) || !next("name", r.name) || !next("file", r.file)) return false;
    if (r.mode == "worksheet") r.sheet = path + "/sheet" + std::string(file_kinds::WORKSHEET.ext);
    else if (r.mode == "dimension")
        r.sheet = path + "/sheet" + std::string(file_kinds::DIMENSION_WORKSHEET.ext);
    else if (r.mode != "tables") return false;
    std::string table;
    while (next("table", table)) {
        size_t tab1 = table.find('\t');
        // In "PRICES", tab, "/d/prices.tab", tab, "table1.tab" the tabs are at 6 and 20, so the
        // file is the 13 characters from 7 on. A line without two tabs makes the whole recovery
        // unreadable.
        size_t tab2 = tab1 == std::string::npos ? tab1 : table.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) return false;
        tables::ChangedTable t;
        t.name = table.substr(0, tab1);
        t.file = table.substr(tab1 + 1, tab2 - tab1 - 1);
        std::string image = table.substr(tab2 + 1);
        if (t.name.empty() || t.file.empty() || image.empty() || image.find('/') != std::string::npos)
            return false;
        t.image = path + "/" + image;
        r.tables.push_back(t);
    }
    // Every line must have been used, and there must be a worksheet or at least one table. The
    // caller's recovery is filled only after this check.
    if (at != lines.size() || (r.sheet.empty() && r.tables.empty())) return false;
    recovery = r;
    return true;
}

// For recoveries of other sessions: neither the lock nor this session's state is looked at, so the
// caller must know that the owner has ended.
void removeRecovery(const std::string& path) { removeFiles(path); }

}  // namespace shell
