// Headless runs (MN): each step through the operations the menus use, messages and questions to
// standard error instead of the message line.
#include "shell/batch_run.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "backend/backend.h"
#include "base/cp437.h"
#include "base/work_mode.h"
#include "commands/display.h"
#include "commands/recalc_commands.h"
#include "commands/worksheet_file_commands.h"
#include "console/messages.h"
#include "files/file_system.h"
#include "files/print_device.h"
#include "interchange/csv_file.h"
#include "interchange/dif_file.h"
#include "interchange/text_files.h"
#include "interchange/wks_import.h"
#include "macro/macro_state.h"
#include "sheet/worksheet.h"
#include "shell/preferences.h"
#include "shell/program_state.h"
#include "shell/worksheet_menu.h"
#include "store/paging_store.h"
#include "store/tables.h"

namespace shell {

namespace {

struct BatchRun {
    std::FILE* err = nullptr;
    bool yes = false;
    bool startMacros = false;
    bool stopped = false;  // a message or an unanswered question: the run ends after this step
};
BatchRun run;

void writeLine(std::string_view shown) {
    if (run.err == nullptr) return;
    std::string line = text::cp437ToUtf8(shown);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), run.err);
    std::fflush(run.err);
}

void batchMessage(std::string_view text) {
    writeLine(text);
    run.stopped = true;
}

bool batchQuestion(std::string_view line) {
    if (run.yes) {
        writeLine(std::string(line) + " Y");
        return true;
    }
    writeLine(std::string(line) + " N (no --yes: the run stops)");
    run.stopped = true;
    return false;
}

// The block of the cells in use: from line 1, col 1 to the last line and col that hold a cell.
sheet::CellRef usedCorner() {
    int lastLine = 1, lastCol = 1;
    int line = 1, col = 0;
    while (sheet::nextNonEmptyCell(line, col)) {
        lastLine = std::max(lastLine, line);
        lastCol = std::max(lastCol, col);
    }
    sheet::CellRef corner;
    corner.line = lastLine;
    corner.col = lastCol;
    return corner;
}

char textKind(const std::string& ext) { return ext == ".txt" ? 'T' : ext == ".cma" ? 'C' : 'B'; }

// The macro started last runs through the worksheet menu until it ends: the menu's next key read then
// finds no key and unwinds. False when the macro was still running then (it waited for a key). Any other
// failure goes on to the step's caller.
bool runMacro() {
    if (!macro::state().macroRunning) return true;
    try {
        worksheetMenu();
    } catch (const console::InputEnded&) {
    }
    if (!macro::state().macroRunning) return true;
    writeLine("the macro waited for a key");
    return false;
}

bool loadStep(const BatchStep& step) {
    const std::string& name = step.file;
    const BatchBlock& b = step.block;
    int l2 = step.hasBlock ? b.l2 : sheet::header().lineCount;
    int c2 = step.hasBlock ? b.c2 : sheet::header().colCount;
    int l1 = step.hasBlock ? b.l1 : 1;
    int c1 = step.hasBlock ? b.c1 : 1;
    if (step.ext == ".wrk") {
        sheet::StartMacro start = run.startMacros ? sheet::StartMacro::RUN : sheet::StartMacro::SKIP;
        return sheet::openWorksheetFile(name, start) && runMacro();
    }
    if (step.ext == ".csv") {
        return step.hasBlock ? interchange::loadCsv(name, l1, c1, l2, c2) : interchange::loadCsvReform(name);
    }
    if (step.ext == ".wks") {
        return step.hasBlock ? interchange::loadWksBlock(name, l1, c1, l2, c2) : interchange::loadWksReform(name);
    }
    if (step.ext == ".dif") return interchange::loadDif(name, l1, c1, l2, c2);
    sheet::setFileKind(textKind(step.ext));
    return sheet::loadText(name, l1, c1, l2, c2);
}

bool saveStep(const BatchStep& step) {
    const std::string& name = step.file;
    if (step.ext == ".wrk") {
        if (!sheet::saveWorksheet(name, sheet::WORKSHEET_EXT)) return false;
        sheet::setFileName(name);
        return true;
    }
    sheet::CellRef last = usedCorner();
    const BatchBlock& b = step.block;
    int l1 = step.hasBlock ? b.l1 : 1, c1 = step.hasBlock ? b.c1 : 1;
    int l2 = step.hasBlock ? b.l2 : last.line, c2 = step.hasBlock ? b.c2 : last.col;
    if (l2 > sheet::header().lineCount || c2 > sheet::header().colCount) {
        writeLine("the block reaches beyond the worksheet");
        return false;
    }
    if (step.ext == ".csv") return interchange::saveCsv(name, l1, c1, l2, c2);
    if (step.ext == ".dif") return interchange::saveDif(name, l1, c1, l2, c2);
    sheet::setFileKind(textKind(step.ext));
    return sheet::saveText(name, l1, c1, l2, c2);
}

bool runStep(const BatchStep& step) {
    switch (step.kind) {
        case StepKind::LOAD: return loadStep(step);
        case StepKind::SAVE: return saveStep(step);
        case StepKind::MACRO: return macro::startNamedMacro(step.label) && runMacro();
        case StepKind::RECALC:
            formula::recalcCommand();
            return !sheet::header().recalcNeeded;
        case StepKind::DBSAVE:
            tables::saveTables({sheet::header().defaultFormatKind, sheet::header().defaultDecimals});
            return true;
    }
    return false;
}

// runStep, with what ended a step that did not return told on its own line: a key read that no one
// answers (a prompt the step opened), or a failure of the run time (the heap refused an allocation).
bool runStepReporting(const BatchStep& step) {
    try {
        return runStep(step);
    } catch (const console::InputEnded&) {
        writeLine("the program waited for a key");
    } catch (const std::bad_alloc&) {
        writeLine("out of memory");
    } catch (const std::exception& e) {
        writeLine(std::string("internal error: ") + e.what());
    }
    return false;
}

std::string stepName(const BatchStep& step) {
    switch (step.kind) {
        case StepKind::LOAD: return "--load " + step.file + step.ext;
        case StepKind::SAVE: return "--save " + step.file + step.ext;
        case StepKind::MACRO: return "--macro " + step.label;
        case StepKind::RECALC: return "--recalc";
        case StepKind::DBSAVE: return "--dbsave";
    }
    return "";
}

void finish() {
    macro::leaveWorksheet();  // a macro's output files left open are kept
    paging::close();
    files::closePrintDevice();
    console::setMessageSink({});
    run = BatchRun{};
}

}  // namespace

void resetBatchRun() { run = BatchRun{}; }

int runBatch(const CommandLine& commandLine, size_t arenaBytes, std::FILE* err) {
    // Absolute, so that the preferences' own directory change cannot move the run elsewhere.
    std::string dir = commandLine.dir;
    std::string cwd;
    if (!files::currentDirectory(cwd)) cwd = ".";
    if (dir.empty()) dir = cwd;
    else if (dir[0] != '/') dir.insert(0, cwd + "/");
    resetProgramState(arenaBytes);
    run.err = err;
    run.yes = commandLine.yes;
    run.startMacros = commandLine.startMacros;
    console::setMessageSink({batchMessage, batchQuestion});
    if (!files::changeDirectory(dir)) {
        writeLine("--dir " + commandLine.dir + ": not done");  // the file layer has said why
        finish();
        return 1;
    }
    // The preferences of the run's directory (search order, print device); the run stays there.
    options::readPreferences();
    if (!files::changeDirectory(dir)) {
        writeLine("--dir " + commandLine.dir + ": not done");  // the file layer has said why
        finish();
        return 1;
    }
    setWorkMode(WORKSHEET);
    if (!sheet::createNewWorksheet()) {
        writeLine("no memory for the worksheet");
        finish();
        return 1;
    }
    sheet::resetWindows(1, 1);
    sheet::setChanged(false);

    int status = 0;
    for (const BatchStep& step : commandLine.steps) {
        if (!runStepReporting(step) || run.stopped) {
            writeLine(stepName(step) + ": not done");
            status = 1;
            break;
        }
    }
    finish();
    return status;
}

}  // namespace shell
