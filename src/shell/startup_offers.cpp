// What the start offers about work that ended sessions left behind (MN): interrupted saves, dimension
// files that may not match their worksheets, recoveries.
#include "shell/startup_offers.h"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "base/arena.h"
#include "base/file_kinds.h"
#include "base/work_mode.h"
#include "commands/dimension_compile_commands.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/screen.h"
#include "files/error_words.h"
#include "files/file_rec.h"
#include "files/file_system.h"
#include "files/own_files.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "sheet/worksheet_state.h"
#include "shell/program_state.h"

namespace shell {

namespace {

constexpr std::string_view SAVE_BAR = "..older ..newer ..both  ";
constexpr std::string_view RECOVERY_BAR = "..recovr..delete..later ";
// A title leaves the RECALC indicator and the free memory their places.
constexpr size_t TITLE_ROOM = 68;

std::string lastPart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A file's name as the screen shows it.
std::string shown(const std::string& path) { return files::typedName(lastPart(path)); }

std::string title(std::string text) {
    if (text.size() > TITLE_ROOM) text.resize(TITLE_ROOM);
    return text;
}

// NAME~N.EXT beside the target, the first that is free; NAME is cut so that the prompts still list it.
bool keepBeside(const files::OwnFile& backup, std::string& kept) {
    std::string dir = files::directoryPart(backup.target);
    std::string name = lastPart(backup.target);
    size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 1; n < 100; ++n) {
        std::string suffix = "~" + std::to_string(n);
        std::string cut = base;
        if (cut.size() <= 8 && cut.size() + suffix.size() > 8) cut.resize(8 - suffix.size());
        std::string candidate = dir + cut + suffix + ext;
        if (files::stampOfPath(candidate).valid) continue;
        if (!files::renameFile(backup.path, candidate)) return false;
        kept = candidate;
        return true;
    }
    files::reportError(EEXIST);
    return false;
}

void offerInterruptedSave(const files::OwnFile& backup) {
    std::string name = shown(backup.target);
    switch (console::chooseFromMenu(SAVE_BAR, title("a save of " + name + " was interrupted"))) {
        case console::K_F1: (void)files::removeFile(backup.path); break;
        case console::K_F2: (void)files::finishInterruptedSave(backup.path, backup.target); break;
        case console::K_F3: {
            std::string kept;
            if (keepBeside(backup, kept)) console::showMessage("the newer " + name + " is " + shown(kept));
            break;
        }
        default: break;  // later
    }
}

// The dimension worksheet read into the dimension worksheet of a turn of its own, and compiled.
void compileAgain(const std::string& worksheet) {
    std::string typed = files::typedName(worksheet.substr(0, worksheet.size() - 4));
    arena::markLow();
    resetForTurn();
    setWorkMode(DIMENSION);
    if (sheet::createNewWorksheet()) {
        sheet::LoadResult loaded = sheet::readWorksheet(typed, file_kinds::DIMENSION_WORKSHEET.ext);
        if (loaded.outcome == sheet::LoadOutcome::DAMAGED) console::showMessage("error loading");
        if (loaded) (void)sheet::compileDimensionCommand(typed);  // shows its own faults
    }
    // The worksheet goes with its turn, and so does its need of a recalculation (the RECALC indicator).
    sheet::setRecalcNeeded(false);
    setWorkMode(MAIN_MENU);
    arena::releaseLow();
    console::clearScreen();
}

// The mark stands from before the dimension worksheet was written until its dimension file was, and
// holds the stamps the two had before: they disagree when the worksheet is no longer the one it was and
// the dimension file still is.
void offerCompile(const files::OwnFile& marker) {
    std::string diw = marker.target;
    std::string dix = diw.substr(0, diw.size() - 4) + ".dix", found;
    if (files::findFile(dix, found)) dix = found;
    files::FileStamp sheetBefore, madeBefore;
    files::FileRec rec;
    std::string first, second;
    bool read = files::openReadPath(rec, marker.path) && files::readTextLine(rec, first) &&
                files::readTextLine(rec, second) && files::parseStamp(first, sheetBefore) &&
                files::parseStamp(second, madeBefore);
    if (rec.handle >= 0) files::closeRead(rec);
    bool disagree =
        read && !(files::stampOfPath(diw) == sheetBefore) && files::stampOfPath(dix) == madeBefore;
    if (diw.size() > 4 && text::lowerCase(diw.substr(diw.size() - 4)) == ".diw" && disagree) {
        console::showMessage(shown(dix) + " may not match " + shown(diw) + ": save interrupted");
        if (console::askYesNo("compile " + shown(dix) + " again from " + shown(diw))) compileAgain(diw);
    }
    (void)files::removeFile(marker.path);
}

std::string recoveryTitle(const Recovery& r) {
    if (r.mode == "tables") return "unsaved work of an ended session: changes to tables";
    if (r.name.empty()) return "unsaved work of an ended session: the work of a new worksheet";
    std::string ext(r.mode == "dimension" ? file_kinds::DIMENSION_WORKSHEET.ext : file_kinds::WORKSHEET.ext);
    return title("unsaved work of an ended session: " + r.name + ext);
}

// The changed tables back to their files, each through a save that asks before it replaces the file.
void restoreTables(const Recovery& r) {
    for (const tables::ChangedTable& t : r.tables) {
        files::FileRec source, target;
        if (!files::openReadPath(source, t.image)) continue;
        if (!files::openWritePath(target, t.file, true)) {
            files::closeRead(source);
            continue;
        }
        if (files::copyRest(source, target)) (void)files::commitWrite(target);  // a failure was reported
        else files::abandonWrite(target);
    }
}

// True when the recovery's worksheet goes to the first turn.
bool offerRecovery(const Recovery& r, bool worksheetTaken) {
    for (;;) {
        switch (console::chooseFromMenu(RECOVERY_BAR, recoveryTitle(r))) {
            case console::K_F1:
                if (!r.sheet.empty() && worksheetTaken) {
                    // One worksheet per start: this one waits for the next.
                    console::beep();
                    continue;
                }
                restoreTables(r);
                if (r.sheet.empty()) removeRecovery(r.path);
                return !r.sheet.empty();
            case console::K_F2: removeRecovery(r.path); return false;
            default: return false;
        }
    }
}

}  // namespace

std::optional<Recovery> offerLeftWork(const std::vector<std::string>& directories,
                                      const std::string& openFile) {
    std::optional<Recovery> taken;
    std::set<std::string> seen;
    for (const std::string& dir : directories) {
        std::string resolved;
        if (!files::resolvedPath(dir, resolved) || !seen.insert(resolved).second) continue;
        // Left alone, a failure here only leaves the file for the next start to offer again. The saves
        // first: a dimension file may be among them.
        std::vector<files::OwnFile> left = files::listOwnFiles(resolved);
        std::stable_sort(left.begin(), left.end(),
                         [](const files::OwnFile& a, const files::OwnFile& b) { return a.kind < b.kind; });
        for (const files::OwnFile& f : left) {
            if (!files::ownerEnded(f.path)) continue;
            switch (f.kind) {
                case files::OwnKind::PARTIAL: (void)files::removeFile(f.path); break;
                case files::OwnKind::BACKUP: offerInterruptedSave(f); break;
                case files::OwnKind::PENDING: offerCompile(f); break;
                case files::OwnKind::RECOVERY: {
                    Recovery r;
                    // One its session could not finish writing holds nothing to offer.
                    if (!readRecovery(f.path, r)) {
                        removeRecovery(f.path);
                        break;
                    }
                    if (!openFile.empty() && r.file != openFile) break;
                    if (offerRecovery(r, taken.has_value())) taken = r;
                    break;
                }
            }
        }
    }
    console::clearScreen();
    return taken;
}

}  // namespace shell
