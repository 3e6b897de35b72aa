// The command line (MN): the options Plexo takes, read into what the program entry runs. Without any
// argument the program is the interactive one, exactly as it is without a command line.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/file_kinds.h"

namespace shell {

inline constexpr std::string_view PROGRAM_VERSION = "Plexo 2.0";

// A block of the worksheet: lines l1..l2, cols c1..c2, from 1.
struct BatchBlock {
    int l1 = 1, c1 = 1, l2 = 1, c2 = 1;
};

enum class StepKind { LOAD, SAVE, MACRO, RECALC, DBSAVE, LOAD_FACTS, SAVE_FACTS };

// One step of a headless run. LOAD and SAVE: file is the name as given without its extension (in code
// page 437, as names are typed inside; the command line gives UTF-8) and fileKind the kind the extension
// names; with hasBlock, the block to load into or to write. MACRO: label is the name of the macro's first
// cell. LOAD_FACTS and SAVE_FACTS: file and fileKind the fact file (file_kinds::CSV or TSV), label the
// table; addFacts: the values add to the cells.
struct BatchStep {
    StepKind kind = StepKind::RECALC;
    std::string file;
    const file_kinds::FileKind* fileKind = nullptr;
    std::string label;
    std::string sheet;  // LOAD of a workbook (.xlsx, .ods): the sheet to load; empty: the first
    bool hasBlock = false;
    BatchBlock block;
    bool addFacts = false;
};

enum class RunKind {
    INTERACTIVE,  // no argument: the terminal program
    OPEN,         // the terminal program, starting in the worksheet with openFile opened
    HELP,
    VERSION,
    BATCH,        // --batch and --convert: the steps, headless
    USAGE_ERROR,  // error says what is wrong
};

struct CommandLine {
    RunKind kind = RunKind::INTERACTIVE;
    std::string openFile;  // OPEN: the file's name as given (in code page 437), without its extension
    std::string openExt;   // OPEN: the extension in lower case (".wrk", ".csv", ...)
    // INTERACTIVE and OPEN: the classic 80 x 25 screen in any window; a print device for the run.
    bool classicScreen = false;
    std::string printDevice;
    std::vector<BatchStep> steps;
    std::string dir;            // BATCH: where the run works; empty for the current directory
    bool yes = false;           // BATCH: every yes/no question answered yes
    bool startMacros = false;   // BATCH: a loaded worksheet's start macro runs
    bool noStartMacros = false;   // no start macro runs, and none is asked about
    int timeoutSeconds = 0;       // BATCH: the run stops after this many seconds; 0: never
    bool trustStartPage = false;  // INTERACTIVE: the start page's macro runs without a question
    // BATCH: the encoding of the DIF and text files the run writes ("cp437", "utf-8"); empty: the
    // preferences' choice.
    std::string encoding;
    std::string error;
};

// Reads the arguments after the program name. Never fails: a wrong command line gives USAGE_ERROR.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// Whether the environment's PLEXO_NO_START_MACROS (its value, or nullptr when unset) switches every start
// macro off: set to anything but an empty text or "0".
bool startMacrosOffIn(const char* environmentValue);

// The text of --help (ends with a line end).
std::string usageText();

// Reads "L1,C1:L2,C2" (each corner may be in brackets, "[1,1]:[40,8]"; a single "L,C" is a block of one
// cell); false when it is no block of a worksheet.
[[nodiscard]] bool parseBlock(std::string_view text, BatchBlock& block);

}  // namespace shell
