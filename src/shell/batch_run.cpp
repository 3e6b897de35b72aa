// Headless runs (MN): each step through the operations the menus use, messages and questions to
// standard error instead of the message line.
#include "shell/batch_run.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <string>

#include "backend/backend.h"
#include "base/cp437.h"
#include "base/file_kinds.h"
#include "base/options.h"
#include "base/work_mode.h"
#include "commands/display.h"
#include "commands/recalc_commands.h"
#include "commands/worksheet_file_commands.h"
#include "console/messages.h"
#include "files/file_system.h"
#include "files/print_device.h"
#include "formula/evaluator.h"
#include "formula/recalculation.h"
#include "interchange/csv_file.h"
#include "interchange/dif_file.h"
#include "interchange/fact_file.h"
#include "interchange/office_files.h"
#include "interchange/text_files.h"
#include "interchange/wks_import.h"
#include "macro/macro_state.h"
#include "sheet/block_walk.h"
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
    bool reported = false;  // a formula's message or a report of a problem: the run went on
    // The step before loaded a worksheet file and recalculated it, and nothing ran after that.
    bool loadRecalculated = false;
};
BatchRun run;

void writeLine(std::string_view shown) {
    if (run.err == nullptr) return;
    // Text of files ends up here: its control characters must not reach the terminal as such.
    std::string line = text::visibleEscapes(text::cp437ToUtf8(shown));
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), run.err);
    std::fflush(run.err);
}

void batchMessage(std::string_view text) {
    writeLine(text);
    // A formula's message (a table reference, a cycle) concerns that cell only: one bad element name
    // must not keep the rest of a conversion from being done.
    if (formula::evaluating() || formula::recalculating()) {
        run.reported = true;
        return;
    }
    run.stopped = true;
    macro::stopMacro();  // the run ends here: a macro must not go on writing after it
}

void batchReport(std::string_view text, bool problem) {
    writeLine(text);
    run.reported = run.reported || problem;
}

bool batchQuestion(std::string_view line) {
    if (run.yes) {
        writeLine(std::string(line) + " Y");
        return true;
    }
    writeLine(std::string(line) + " N (no --yes: the run stops)");
    run.stopped = true;
    macro::stopMacro();
    return false;
}

// The block of the cells in use: from line 1, col 1 to the last line and col that hold a cell.
sheet::CellRef usedCorner() {
    sheet::CellRef corner;
    int lastLine = 1, lastCol = 1;
    sheet::usedExtent(lastLine, lastCol);
    corner.line = lastLine;
    corner.col = lastCol;
    return corner;
}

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

// The block a save writes: the one given, else the cells in use. False (told) when it reaches beyond
// the worksheet.
bool saveBlock(const BatchStep& step, BatchBlock& b) {
    b = step.block;
    if (!step.hasBlock) {
        sheet::CellRef last = usedCorner();
        b = BatchBlock{};
        b.l2 = last.line;
        b.c2 = last.col;
    }
    if (b.l2 > sheet::header().lineCount || b.c2 > sheet::header().colCount) {
        writeLine("the block reaches beyond the worksheet");
        return false;
    }
    return true;
}

bool loadWorksheetFile(const BatchStep& step) {
    sheet::StartMacro start = run.startMacros ? sheet::StartMacro::RUN : sheet::StartMacro::SKIP;
    return sheet::openWorksheetFile(step.file, start) && runMacro();
}

bool saveWorksheetFile(const BatchStep& step) {
    if (!sheet::saveWorksheet(step.file, file_kinds::WORKSHEET.ext)) return false;
    sheet::setFileName(step.file);
    return true;
}

// Without a block a .csv, .tsv, .wks or .dif file makes a worksheet of its own size.
bool loadCsvFile(const BatchStep& step) {
    const BatchBlock& b = step.block;
    return step.hasBlock ? interchange::loadCsv(step.file, b.l1, b.c1, b.l2, b.c2, *step.fileKind)
                         : interchange::loadCsvReform(step.file, *step.fileKind);
}

bool saveCsvFile(const BatchStep& step) {
    BatchBlock b;
    return saveBlock(step, b) && interchange::saveCsv(step.file, b.l1, b.c1, b.l2, b.c2, *step.fileKind);
}

bool loadWksFile(const BatchStep& step) {
    const BatchBlock& b = step.block;
    return step.hasBlock ? interchange::loadWksBlock(step.file, b.l1, b.c1, b.l2, b.c2)
                         : interchange::loadWksReform(step.file);
}

// Without a block a DIF or text file makes a worksheet of its own size too.
bool loadDifFile(const BatchStep& step) {
    const BatchBlock& b = step.block;
    return step.hasBlock ? interchange::loadDif(step.file, b.l1, b.c1, b.l2, b.c2)
                         : interchange::loadDifReform(step.file);
}

bool saveDifFile(const BatchStep& step) {
    BatchBlock b;
    return saveBlock(step, b) && interchange::saveDif(step.file, b.l1, b.c1, b.l2, b.c2);
}

// Without a block a workbook makes a worksheet of its sheet's size.
bool loadOfficeFile(const BatchStep& step) {
    const BatchBlock& b = step.block;
    return step.hasBlock
               ? interchange::loadOfficeBlock(step.file, *step.fileKind, step.sheet, b.l1, b.c1, b.l2, b.c2)
               : interchange::loadOfficeReform(step.file, *step.fileKind, step.sheet);
}

bool saveOfficeFile(const BatchStep& step) {
    BatchBlock b;
    return saveBlock(step, b) && interchange::saveOffice(step.file, *step.fileKind, b.l1, b.c1, b.l2, b.c2);
}

// Positional text, comma text and dBase: the format menus' choice made by the file's kind.
bool loadTextFile(const BatchStep& step) {
    sheet::setFileKind(step.fileKind->letter);
    if (!step.hasBlock) return sheet::loadTextReform(step.file);
    const BatchBlock& b = step.block;
    return sheet::loadText(step.file, b.l1, b.c1, b.l2, b.c2);
}

bool saveTextFile(const BatchStep& step) {
    BatchBlock b;
    if (!saveBlock(step, b)) return false;
    sheet::setFileKind(step.fileKind->letter);
    return sheet::saveText(step.file, b.l1, b.c1, b.l2, b.c2);
}

// How a run loads and saves each kind of file it takes; nullptr where it does not.
struct BatchFormat {
    const file_kinds::FileKind* kind;
    bool (*load)(const BatchStep&);
    bool (*save)(const BatchStep&);
};
const BatchFormat FORMATS[] = {
    {&file_kinds::WORKSHEET, loadWorksheetFile, saveWorksheetFile},
    {&file_kinds::DIF, loadDifFile, saveDifFile},
    {&file_kinds::WKS, loadWksFile, nullptr},
    {&file_kinds::POSITIONAL_TEXT, loadTextFile, saveTextFile},
    {&file_kinds::COMMA_TEXT, loadTextFile, saveTextFile},
    {&file_kinds::DBASE, loadTextFile, nullptr},
    {&file_kinds::CSV, loadCsvFile, saveCsvFile},
    {&file_kinds::TSV, loadCsvFile, saveCsvFile},
    {&file_kinds::XLSX, loadOfficeFile, saveOfficeFile},
    {&file_kinds::ODS, loadOfficeFile, saveOfficeFile},
};

const BatchFormat* formatOf(const file_kinds::FileKind* kind) {
    for (const BatchFormat& f : FORMATS) {
        if (f.kind == kind) return &f;
    }
    return nullptr;
}

bool fileStep(const BatchStep& step) {
    const BatchFormat* f = formatOf(step.fileKind);
    bool (*action)(const BatchStep&) = f == nullptr ? nullptr : step.kind == StepKind::LOAD ? f->load : f->save;
    return action != nullptr && action(step);
}

bool runStep(const BatchStep& step) {
    switch (step.kind) {
        case StepKind::LOAD:
        case StepKind::SAVE: return fileStep(step);
        case StepKind::MACRO: return macro::startNamedMacro(step.label) && runMacro();
        case StepKind::RECALC:
            // The worksheet the step before loaded has just been recalculated. When that recalculation
            // read nothing but cells through its formulas' references, a second one on the same cells
            // would store the same results (table stores included: it made none), so it is left out.
            if (run.loadRecalculated && formula::lastRecalculationRepeatable() &&
                !sheet::header().recalcNeeded && !sheet::header().orderDirty) {
                formula::setTableWrites(true);
                return true;
            }
            formula::recalcCommand();
            return !sheet::header().recalcNeeded;
        case StepKind::DBSAVE:
            tables::saveTables({sheet::header().defaultFormatKind, sheet::header().defaultDecimals});
            return true;
        case StepKind::LOAD_FACTS: {
            interchange::FactLoad how;
            how.add = step.addFacts;
            how.keepWorksheet = true;
            return interchange::loadFacts(step.file, step.fileKind->ext, step.label, how);
        }
        case StepKind::SAVE_FACTS:
            return interchange::saveTableFacts(step.label, step.file, step.fileKind->ext);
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
        case StepKind::LOAD: return "--load " + step.file + std::string(step.fileKind->ext);
        case StepKind::SAVE: return "--save " + step.file + std::string(step.fileKind->ext);
        case StepKind::MACRO: return "--macro " + step.label;
        case StepKind::RECALC: return "--recalc";
        case StepKind::DBSAVE: return "--dbsave";
        case StepKind::LOAD_FACTS:
            return "--load-facts " + step.file + std::string(step.fileKind->ext) + " " + step.label;
        case StepKind::SAVE_FACTS:
            return "--save-facts " + step.label + " " + step.file + std::string(step.fileKind->ext);
    }
    return "";
}

void finish() {
    macro::leaveWorksheet();  // a macro's output files left open are kept
    paging::close();
    files::closePrintDevice();
    console::setMessageSink({});
    console::setDeadline(std::chrono::steady_clock::time_point::max());
    run = BatchRun{};
}

}  // namespace

void resetBatchRun() { run = BatchRun{}; }

const file_kinds::FileKind* batchFileKind(std::string_view ext, bool load) {
    const file_kinds::FileKind* kind = file_kinds::byExtension(ext);
    const BatchFormat* f = formatOf(kind);
    if (f == nullptr || (load ? f->load : f->save) == nullptr) return nullptr;
    return kind;
}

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
    sheet::setStartMacrosOff(commandLine.noStartMacros);
    console::setMessageSink({batchMessage, batchQuestion, batchReport});
    if (commandLine.timeoutSeconds > 0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(commandLine.timeoutSeconds);
        console::setDeadline(deadline);
    }
    if (!files::changeDirectory(dir)) {
        writeLine("--dir " + files::typedName(commandLine.dir) +
                  ": not done");  // the file layer has said why
        finish();
        return 1;
    }
    // The preferences of the run's directory (search order, print device); the run stays there.
    options::readPreferences();
    if (!commandLine.encoding.empty()) options::setUtf8Output(commandLine.encoding == "utf-8");
    if (!files::changeDirectory(dir)) {
        writeLine("--dir " + files::typedName(commandLine.dir) +
                  ": not done");  // the file layer has said why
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
        const uint32_t recalculations = formula::completedRecalculations();
        bool done = runStepReporting(step);
        // Past --timeout whatever the step made of it: a macro was ended, a recalculation stopped.
        if (console::pastDeadline()) {
            writeLine("--timeout " + std::to_string(commandLine.timeoutSeconds) + ": the run took longer");
            done = false;
        }
        // A start macro may have changed anything after the load's recalculation.
        run.loadRecalculated = done && step.kind == StepKind::LOAD &&
                               step.fileKind == &file_kinds::WORKSHEET && !run.startMacros &&
                               formula::completedRecalculations() != recalculations;
        if (!done || run.stopped) {
            writeLine(stepName(step) + ": not done");
            status = 1;
            break;
        }
    }
    // Every step was done, but formulas or reports told of problems: the status says so unless --yes.
    if (status == 0 && run.reported && !run.yes) status = 1;
    finish();
    return status;
}

}  // namespace shell
