// Worksheet file (IO): the load and save commands with their file prompts and messages, the start-up
// worksheet, recalculation after a load and the start macro of a loaded worksheet.
#include "commands/worksheet_file_commands.h"

#include <optional>
#include <string>

#include "base/arena.h"
#include "base/file_kinds.h"
#include "base/work_mode.h"
#include "commands/dimension_compile_commands.h"
#include "commands/display.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "files/error_words.h"
#include "files/file_lock.h"
#include "files/file_rec.h"
#include "files/file_system.h"
#include "files/own_files.h"
#include "files/trust_store.h"
#include "formula/recalculation.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_state.h"
#include "store/journal.h"

namespace sheet {

namespace {

constexpr std::string_view ERROR_LOADING = "error loading";
constexpr std::string_view AUTO_MACRO = "ALT-@";
const char* const START_QUESTION = "run the start macro of ";
const char* const CHANGED_QUESTION = "run the changed start macro of ";
const char* const NOT_REMEMBERED = "start page not remembered";

struct WorksheetFileCommands {
    bool loadRecalc = true;
    std::string pairMarker;  // the mark of a .diw and .dix being saved, while it stands
    bool startMacrosOff = false;
};
WorksheetFileCommands state;
// Installed once by the shell; kept through the resets.
StartMacroHooks startMacroHooks;

bool macroRunning() { return startMacroHooks.macroRunning != nullptr && startMacroHooks.macroRunning(); }

// The load and save prompts offer the worksheet's own name.
void offerFileName(char typeLetter) {
    if (header().fileName.empty()) return;
    console::rememberFileName(header().fileName.view(), typeLetter);
}

enum Recalculation {
    NO_RECALCULATION,
    AFTER_LOAD,     // table writes off
    AS_THEY_STAND,  // table writes left as they are (the dimension worksheet)
};

// The worksheet's file as the file system names it.
std::string hostFile(std::string_view name, std::string_view ext) {
    return files::hostPath(text::trimRightView(name)) + text::lowerCase(ext);
}

// The worksheet's file is open in this session: a second session that loads it is told, and its saves
// ask before they replace it. The file the worksheet had before is let go.
void holdFile(std::string_view name, std::string_view ext, bool tell) {
    files::dropAllLocks();
    if (files::takeLock(hostFile(name, ext)) || !tell) return;
    console::showMessage(std::string(text::trimRightView(name)) + std::string(ext) +
                         " is open in another session");
}

// What follows every load that was given a name, successful or not: one window, cursor on line 1, col 1.
void afterLoad(bool loaded, std::string_view name, Recalculation recalculation) {
    if (loaded) {
        rebuildNamesIndex();
        if (recalculation != NO_RECALCULATION) {
            setResultsStored(false);
            // The load's recalculation is part of the load, where the history starts again: none of
            // its results is a step's, also when a macro's keys loaded the worksheet.
            journal::Pause unrecorded;
            // A recalculation that memory stopped leaves RECALC on; the arena has said why.
            if (recalculation == AFTER_LOAD) (void)formula::recalculateAfterLoad(console::checkEscape);
            else (void)formula::recalculate(console::checkEscape);
        }
        setFileName(name);
    }
    resetWindows(1, 1);
    redisplayWorksheet();
}

void loadCommand(const file_kinds::FileKind& kind, Recalculation recalculation) {
    offerFileName(kind.letter);
    std::optional<console::FileAnswer> answer = console::askFileName("load", "", kind.letter);
    if (!answer) return;
    const PString<72>& name = answer->name;
    bool loaded = loadWorksheet(name.view(), kind.ext);
    afterLoad(loaded, name.view(), recalculation);
    if (loaded) holdFile(name.view(), kind.ext, true);
}

int markPair(std::string_view name);

// pairMarker, when given, receives the mark made (markPair) once the name is known and before the file
// is written.
bool saveCommand(const file_kinds::FileKind& kind, int* pairMarker = nullptr) {
    offerFileName(kind.letter);
    std::optional<console::FileAnswer> answer = console::askFileName("save", "", kind.letter);
    if (!answer) return false;
    const PString<72>& name = answer->name;
    if (pairMarker != nullptr) *pairMarker = markPair(name.view());
    if (!saveWorksheet(name.view(), kind.ext)) return false;
    setFileName(name);
    holdFile(name.view(), kind.ext, false);
    redisplayWorksheet();
    return true;
}

// The mark of a dimension worksheet and its dimension file being saved together: while it stands, a
// session that ended may have left them disagreeing. It holds the stamps (files::stampText) the two
// files had before, one a line, so that the next start can tell which of them was written. Its handle,
// or -1 when none could be made (the pair is saved all the same).
int markPair(std::string_view name) {
    files::QuietErrors quiet;
    std::string file = hostFile(name, file_kinds::DIMENSION_WORKSHEET.ext), found, resolved, marker;
    if (files::findFile(file, found)) file = found;
    if (files::resolvedPath(file, resolved)) file = resolved;
    std::string made = file.substr(0, file.size() - 4) + ".dix";
    if (files::findFile(made, found)) made = found;
    std::string stamps =
        files::stampText(files::stampOfPath(file)) + "\n" + files::stampText(files::stampOfPath(made)) + "\n";
    int fd = files::createOwnFile(file, files::OwnKind::PENDING, marker);
    // Forced onto the medium before the first of the two files changes.
    if (fd >= 0 && files::writeFile(fd, stamps.data(), int(stamps.size()))) (void)files::syncFile(fd);
    state.pairMarker = fd >= 0 ? marker : std::string();
    return fd;
}

void unmarkPair(int fd) {
    if (fd < 0) return;
    files::QuietErrors quiet;
    (void)files::removeFile(state.pairMarker);
    (void)files::closeFile(fd);
    state.pairMarker.clear();
}

// Whether the start macro of the start page at path may run: trusted, or agreed to now (and then
// remembered where it can be).
bool startPageAgreed(std::string_view name, const std::string& path, bool trustedByCommandLine) {
    std::string hash;  // of the page as it is asked about: what a yes agrees to
    files::StartPageTrust trust = files::startPageTrust(path, hash);
    if (trust == files::StartPageTrust::TRUSTED) return true;
    std::string question = START_QUESTION;
    if (trust == files::StartPageTrust::OTHERS_CAN_WRITE) {
        question.append(name);
        question.append(" (others can write)");
        return console::askYesNo(question);
    }
    if (!trustedByCommandLine) {
        if (trust == files::StartPageTrust::CHANGED) question = CHANGED_QUESTION;
        question.append(name);
        if (!console::askYesNo(question)) return false;
    }
    if (!files::trustStartPage(path, hash)) console::showMessage(NOT_REMEMBERED);
    return true;
}

}  // namespace

bool loadRecalc() { return state.loadRecalc; }

void setLoadRecalc(bool on) { state.loadRecalc = on; }

void resetWorksheetFileCommands() { state = WorksheetFileCommands{}; }

void setStartMacrosOff(bool off) { state.startMacrosOff = off; }
bool startMacrosOff() { return state.startMacrosOff; }

void setStartMacroHooks(const StartMacroHooks& hooks) { startMacroHooks = hooks; }

bool loadWorksheet(std::string_view name, std::string_view ext, StartMacro startMacro) {
    LoadResult result = readWorksheet(name, ext, console::checkInterrupt);
    if (result.outcome == LoadOutcome::DAMAGED) console::showMessage(ERROR_LOADING);
    if (result.outcome == LoadOutcome::NO_MEMORY) arena::reportOutOfMemory();
    if (!result) return false;
    if (macroRunning() || startMacroHooks.startAltMacro == nullptr || startMacro == StartMacro::SKIP ||
        state.startMacrosOff || !nameExists(AUTO_MACRO))
        return true;
    if (startMacro == StartMacro::ASK && !console::askYesNo(START_QUESTION + std::string(name))) return true;
    if ((startMacro == StartMacro::START_PAGE || startMacro == StartMacro::START_PAGE_TRUSTED) &&
        !startPageAgreed(name, result.path, startMacro == StartMacro::START_PAGE_TRUSTED))
        return true;
    // A start macro that may not run here has beeped already: the load itself succeeded.
    (void)startMacroHooks.startAltMacro('@');
    return true;
}

void loadWorksheetCommand() {
    loadCommand(file_kinds::WORKSHEET, state.loadRecalc ? AFTER_LOAD : NO_RECALCULATION);
}
void saveWorksheetCommand() { (void)saveCommand(file_kinds::WORKSHEET); }
void loadDimensionWorksheetCommand() { loadCommand(file_kinds::DIMENSION_WORKSHEET, AS_THEY_STAND); }
// The dimension is compiled from the worksheet only once the worksheet itself is safely saved. Until the
// dimension file agrees with it, the worksheet keeps its changes: leaving it still asks. A mark stands
// while the two are written, so that an end of the session between them does not go unnoticed.
void saveDimensionWorksheetCommand() {
    bool wasChanged = header().changed;
    int marker = -1;
    bool ok = saveCommand(file_kinds::DIMENSION_WORKSHEET, &marker);
    if (ok && !compileDimensionCommand(header().fileName.view()))
        setChanged(wasChanged);  // shows its own faults
    unmarkPair(marker);
}

void holdWorksheetFile() {
    if (header().fileName.empty()) return;
    holdFile(header().fileName.view(),
             shell::workMode() == shell::DIMENSION ? file_kinds::DIMENSION_WORKSHEET.ext
                                                   : file_kinds::WORKSHEET.ext,
             true);
}

bool openRecoveredWorksheet(const std::string& image, std::string_view name) {
    files::FileRec rec;
    bool dimension = shell::workMode() == shell::DIMENSION;
    LoadResult result;
    result.outcome = LoadOutcome::NOT_OPENED;
    if (files::openReadPath(rec, image)) result = readWorksheetFrom(rec);
    if (result.outcome != LoadOutcome::LOADED) console::showMessage(ERROR_LOADING);
    afterLoad(bool(result), name, dimension ? AS_THEY_STAND : AFTER_LOAD);
    if (!result) return false;
    // The recovered work is not in any file yet.
    setChanged(true);
    holdWorksheetFile();
    return true;
}

bool loadStartupWorksheet(bool trusted) {
    return openWorksheetFile(STARTUP_WORKSHEET,
                             trusted ? StartMacro::START_PAGE_TRUSTED : StartMacro::START_PAGE);
}

bool openWorksheetFile(std::string_view name, StartMacro startMacro) {
    console::rememberFileName(name, file_kinds::WORKSHEET.letter);
    bool loaded = loadWorksheet(name, file_kinds::WORKSHEET.ext, startMacro);
    afterLoad(loaded, name, AFTER_LOAD);
    return loaded;
}

}  // namespace sheet
