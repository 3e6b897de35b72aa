// Worksheet file (IO): the load and save commands with their file prompts and messages, the start-up
// worksheet, recalculation after a load and the start macro of a loaded worksheet.
#include "commands/worksheet_file_commands.h"

#include <optional>
#include <string>

#include "base/arena.h"
#include "base/file_kinds.h"
#include "commands/dimension_compile_commands.h"
#include "commands/display.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "formula/recalculation.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_state.h"

namespace sheet {

namespace {

constexpr std::string_view ERROR_LOADING = "error loading";
constexpr std::string_view AUTO_MACRO = "ALT-@";

struct WorksheetFileCommands {
    bool loadRecalc = true;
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

// What follows every load that was given a name, successful or not: one window, cursor on line 1, col 1.
void afterLoad(bool loaded, std::string_view name, Recalculation recalculation) {
    if (loaded) {
        rebuildNamesIndex();
        if (recalculation != NO_RECALCULATION) {
            setResultsStored(false);
            // A recalculation that memory stopped leaves RECALC on; the arena has said why.
            if (recalculation == AFTER_LOAD) (void)formula::recalculateAfterLoad();
            else (void)formula::recalculate();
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
}

bool saveCommand(const file_kinds::FileKind& kind) {
    offerFileName(kind.letter);
    std::optional<console::FileAnswer> answer = console::askFileName("save", "", kind.letter);
    if (!answer) return false;
    const PString<72>& name = answer->name;
    if (!saveWorksheet(name.view(), kind.ext)) return false;
    setFileName(name);
    redisplayWorksheet();
    return true;
}

}  // namespace

bool loadRecalc() { return state.loadRecalc; }

void setLoadRecalc(bool on) { state.loadRecalc = on; }

void resetWorksheetFileCommands() { state = WorksheetFileCommands{}; }

void setStartMacroHooks(const StartMacroHooks& hooks) { startMacroHooks = hooks; }

bool loadWorksheet(std::string_view name, std::string_view ext, StartMacro startMacro) {
    LoadResult result = readWorksheet(name, ext, console::checkInterrupt);
    if (result.outcome == LoadOutcome::DAMAGED) console::showMessage(ERROR_LOADING);
    if (result.outcome == LoadOutcome::NO_MEMORY) arena::reportOutOfMemory();
    if (!result) return false;
    if (macroRunning() || startMacroHooks.startAltMacro == nullptr || startMacro == StartMacro::SKIP || !nameExists(AUTO_MACRO)) return true;
    if (startMacro == StartMacro::ASK) {
        std::string question = "run the start macro of ";
        question.append(name);
        if (!console::askYesNo(question)) return true;
    }
    // A start macro that may not run here has beeped already: the load itself succeeded.
    (void)startMacroHooks.startAltMacro('@');
    return true;
}

void loadWorksheetCommand() {
    loadCommand(file_kinds::WORKSHEET, state.loadRecalc ? AFTER_LOAD : NO_RECALCULATION);
}
void saveWorksheetCommand() { saveCommand(file_kinds::WORKSHEET); }
void loadDimensionWorksheetCommand() { loadCommand(file_kinds::DIMENSION_WORKSHEET, AS_THEY_STAND); }
// The dimension is compiled from the worksheet only once the worksheet itself is safely saved. Until the
// dimension file agrees with it, the worksheet keeps its changes: leaving it still asks.
void saveDimensionWorksheetCommand() {
    bool wasChanged = header().changed;
    if (!saveCommand(file_kinds::DIMENSION_WORKSHEET)) return;
    if (!compileDimensionCommand(header().fileName.view())) setChanged(wasChanged);  // shows its own faults
}

bool loadStartupWorksheet() { return openWorksheetFile(STARTUP_WORKSHEET, StartMacro::RUN); }

bool openWorksheetFile(std::string_view name, StartMacro startMacro) {
    console::rememberFileName(name, file_kinds::WORKSHEET.letter);
    bool loaded = loadWorksheet(name, file_kinds::WORKSHEET.ext, startMacro);
    afterLoad(loaded, name, AFTER_LOAD);
    return loaded;
}

}  // namespace sheet
