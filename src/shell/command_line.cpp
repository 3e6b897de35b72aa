// The command line (MN): the options read into a run description, and the usage text.
#include "shell/command_line.h"

#include <charconv>

#include "base/cp437.h"
#include "base/file_kinds.h"
#include "shell/batch_run.h"

namespace shell {

namespace {

// The longest worksheet line or col number, and the longest file name the file prompts keep.
constexpr int MAX_INDEX = 9999;
// The header keeps the worksheet's name in a PString<72>, which this matches. The --macro label
// and the fact file's name are held to the same length.
constexpr size_t MAX_NAME = 72;
// The print device's setting holds 8 characters.
constexpr size_t MAX_PRINT_DEVICE = 8;
// The longest --timeout: a day.
constexpr int MAX_TIMEOUT = 86400;

// The extension of a file name, with its point; empty when the last part has none.
std::string_view extensionOf(std::string_view file) {
    // A point counts only after the last slash or backslash: "data.v2/report" has its point at 4
    // and its slash at 7, so it has no extension. Of several points the last one decides:
    // "a.tar.csv" gives ".csv". The result is a view into the caller's text, which must outlive
    // it.
    size_t slash = file.find_last_of("/\\");
    size_t dot = file.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return file.substr(dot);
}

// Starts from a fresh description, so nothing read from the options before the mistake reaches the
// caller, only the kind and the text.
CommandLine usageError(std::string error) {
    CommandLine cl;
    cl.kind = RunKind::USAGE_ERROR;
    cl.error = std::move(error);
    return cl;
}

// A file step's name and extension; error set when the name does not do.
bool fileStep(const std::string& option, const std::string& file, bool load, BatchStep& step, std::string& error) {
    // ext points into file, so the name before it is found by length alone: "sales.csv" has 9
    // characters less 4, which leaves "sales".
    std::string_view ext = extensionOf(file);
    // The batch run's own format table decides, so a kind that can be loaded but not saved, such
    // as .wks or .dbf, is refused here for a save, before any step has run.
    step.fileKind = batchFileKind(ext, load);
    if (step.fileKind == nullptr) {
        error = option + ": '" + file + "' has no extension Plexo can " + (load ? "load" : "save");
        return false;
    }
    // Names arrive in UTF-8, as the system keeps them; inside they are in code page 437, as typed at the
    // prompts.
    if (!text::utf8ToCp437(file.substr(0, file.size() - ext.size()), step.file)) {
        error = option + ": '" + file + "': not UTF-8, or a character code page 437 lacks";
        return false;
    }
    // Measured after the conversion, in code page 437 characters: an accented letter that takes
    // two bytes in UTF-8 counts once. A file given as ".csv" alone leaves an empty name and ends
    // here.
    if (step.file.empty() || step.file.size() > MAX_NAME) {
        error = option + ": '" + file + "': a name of 1 to 72 characters before the extension";
        return false;
    }
    return true;
}

// A fact file's name and kind (.csv or .tsv) and the table's name (1 to 8 characters of a file name,
// with its extension .tab or without).
bool factStep(const std::string& option, const std::string& file, const std::string& table, BatchStep& step,
              std::string& error) {
    std::string_view ext = extensionOf(file);
    // Looked up by extension alone and not through batchFileKind, since facts go through the table
    // steps and not through the formats that load and save the worksheet.
    step.fileKind = file_kinds::byExtension(ext);
    if (step.fileKind != &file_kinds::CSV && step.fileKind != &file_kinds::TSV) {
        error = option + ": '" + file + "' is no fact file (.csv or .tsv)";
        return false;
    }
    step.file = file.substr(0, file.size() - ext.size());
    std::string name = table;
    // The extension goes before the length is tested: "abcdefgh.tab" has 12 characters, and the 8
    // left are allowed. The 4 is the length of ".tab" and must follow that extension if it
    // changes. Any other extension stays on the name, and its point gets it refused below.
    if (file_kinds::byExtension(extensionOf(name)) == &file_kinds::TABLE) name.resize(name.size() - 4);
    if (step.file.empty() || step.file.size() > MAX_NAME || name.empty() || name.size() > 8 ||
        name.find_first_of("/\\.") != std::string::npos) {
        error = option + ": a fact file of 1 to 72 characters and a table of 1 to 8";
        return false;
    }
    // label carries the table's name in the fact steps and the cell's name in a macro step; the
    // step's kind tells which.
    step.label = name;
    return true;
}

// The whole text must be the number: for "12x" the conversion stops at the x, ptr is not end, and
// the answer is false. Empty text, a leading blank or plus sign, and a number too big for an int
// fail as well. value may have been written even when the result is false, so callers must not use
// it then.
bool readNumber(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 1 && value <= MAX_INDEX;
}

bool readCorner(std::string_view text, int& line, int& col) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    return readNumber(text.substr(0, comma), line) && readNumber(text.substr(comma + 1), col);
}

}  // namespace

bool parseBlock(std::string_view text, BatchBlock& block) {
    BatchBlock b;
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        if (!readCorner(text, b.l1, b.c1)) return false;
        // A single corner means a block of one cell: "4,2" is read as "4,2:4,2".
        b.l2 = b.l1;
        b.c2 = b.c1;
    } else if (!readCorner(text.substr(0, colon), b.l1, b.c1) || !readCorner(text.substr(colon + 1), b.l2, b.c2)) {
        return false;
    }
    if (b.l1 > b.l2 || b.c1 > b.c2) return false;
    block = b;
    return true;
}

// The first argument settles the form of the command: help, version, the terminal program, or a
// run without terminal. The first mistake returns at once through usageError, so a description of
// any other kind has passed every check here. Files are not opened or looked for; only their names
// are judged.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    if (args.empty()) return cl;
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        if (args.size() > 1) return usageError("--help takes no other argument");
        cl.kind = RunKind::HELP;
        return cl;
    }
    if (first == "--version") {
        if (args.size() > 1) return usageError("--version takes no other argument");
        cl.kind = RunKind::VERSION;
        return cl;
    }
    // The terminal program: its own options, then at most one file to open.
    size_t k = 0;
    // Must name the same options as the loop below: one that is listed here without a branch of
    // its own there would be taken for --print-device.
    auto terminalOption = [](const std::string& a) {
        return a == "--classic" || a == "--print-device" || a == "--no-start-macros" ||
               a == "--trust-start-page";
    };
    for (; k < args.size() && terminalOption(args[k]); ++k) {
        if (args[k] == "--classic") {
            cl.classicScreen = true;
            continue;
        }
        if (args[k] == "--no-start-macros") {
            cl.noStartMacros = true;
            continue;
        }
        if (args[k] == "--trust-start-page") {
            cl.trustStartPage = true;
            continue;
        }
        // Tested before k moves, so that args[++k] stays inside the list. The value is taken
        // whatever it looks like: in "--print-device prn budget.wrk" k steps onto prn here, and
        // the loop's own step then brings it to the file.
        if (k + 1 == args.size()) return usageError("--print-device needs a value");
        cl.printDevice = args[++k];
        if (cl.printDevice.empty() || cl.printDevice.size() > MAX_PRINT_DEVICE) {
            return usageError("--print-device: a name of 1 to 8 characters, as the print device option holds");
        }
    }
    // Options alone, with no file: the kind stays the one a command line without arguments has.
    if (k == args.size()) return cl;
    // Whatever does not begin with a hyphen is the file to open. An empty argument is let in here
    // too, because its first character must not be read.
    if (args[k].empty() || args[k][0] != '-') {
        if (args.size() > k + 1) return usageError("one file only, and no option after it");
        if (cl.trustStartPage)
            return usageError("--trust-start-page: the start page autoexec.wrk is loaded only without FILE");
        BatchStep step;
        std::string error;
        // Passes through the same test as a --load, so the terminal program opens just the kinds a
        // batch run can load.
        if (!fileStep("open", args[k], true, step, error)) return usageError(error);
        cl.kind = RunKind::OPEN;
        cl.openFile = step.file;
        // The kind's own spelling of the extension is kept, not the typed one, which may differ in
        // letter case.
        cl.openExt = std::string(step.fileKind->ext);
        return cl;
    }
    // With k above 0 a terminal option has been read, and those do not mix with a run: "--classic
    // --batch" is refused, naming both. Past this line args[k] is args[0], which is why first can
    // be tested.
    if (k > 0) return usageError("'" + args[k] + "' does not go with " + args[0]);
    bool convert = first == "--convert";
    if (!convert && first != "--batch") return usageError("unknown option '" + first + "'");

    cl.kind = RunKind::BATCH;
    k = 1;
    if (convert) {
        // The count includes --convert itself, so 3 is the least: the word, IN and OUT. Both files
        // must come directly after it, before any option.
        if (args.size() < 3) return usageError("--convert needs a file to read and a file to write");
        BatchStep load, save;
        load.kind = StepKind::LOAD;
        save.kind = StepKind::SAVE;
        std::string error;
        // Between a fact file and a table: the facts loaded into the table, or the table's written.
        const file_kinds::FileKind* in = file_kinds::byExtension(extensionOf(args[1]));
        // Asked by extension first, because a table is in no format that fileStep accepts:
        // "facts.csv sales.tab" would otherwise be refused as a file that cannot be saved.
        const file_kinds::FileKind* out = file_kinds::byExtension(extensionOf(args[2]));
        // The parameter k hides the argument index of the same name.
        auto facts = [](const file_kinds::FileKind* k) {
            return k == &file_kinds::CSV || k == &file_kinds::TSV;
        };
        if (out == &file_kinds::TABLE && facts(in)) {
            load.kind = StepKind::LOAD_FACTS;
            if (!factStep("--convert", args[1], args[2], load, error)) return usageError(error);
            cl.steps = {load};
        } else if (in == &file_kinds::TABLE && facts(out)) {
            save.kind = StepKind::SAVE_FACTS;
            // The arguments change places: factStep takes the fact file first, and here that is
            // OUT, while the table is IN.
            if (!factStep("--convert", args[2], args[1], save, error)) return usageError(error);
            cl.steps = {save};
        } else {
            if (!fileStep("--convert", args[1], true, load, error)) return usageError(error);
            if (!fileStep("--convert", args[2], false, save, error)) return usageError(error);
            // A step left as constructed is a recalculation; --recalc below relies on the same
            // default. It stands between load and save so that the file written holds fresh
            // results.
            BatchStep recalc;
            cl.steps = {load, recalc, save};
        }
        // The loop goes on behind IN and OUT, with the options only.
        k = 3;
    }
    // Each branch that takes a value moves k onto it, and the loop's own step then moves past it.
    // Options marked !convert fall through to the last branch under --convert and are reported as
    // unknown there. The order matters for --block, --sheet and --add, which change a step already
    // in the list.
    for (; k < args.size(); ++k) {
        const std::string& a = args[k];
        bool hasValue = k + 1 < args.size();
        // a is a reference to the option's own element, so it still names the option in a message
        // after k has moved on to the value.
        auto needsValue = [&]() { return usageError(a + " needs a value"); };
        if (a == "--dir") {
            if (!hasValue) return needsValue();
            cl.dir = args[++k];
        } else if (a == "--yes") {
            cl.yes = true;
        } else if (a == "--encoding") {
            if (!hasValue) return needsValue();
            cl.encoding = args[++k];
            // The run only compares the text with "utf-8", so any other spelling would quietly
            // mean code page 437 if it were let through.
            if (cl.encoding != "cp437" && cl.encoding != "utf-8")
                return usageError("--encoding: '" + cl.encoding + "' is neither cp437 nor utf-8");
        } else if (a == "--start-macros" && !convert) {
            cl.startMacros = true;
        } else if (a == "--no-start-macros") {
            cl.noStartMacros = true;
        } else if (a == "--timeout") {
            if (!hasValue) return needsValue();
            const std::string& v = args[++k];
            // The whole value must be digits in range: "30s" stops at the s and is refused, and so
            // are "0" and "86401". The field is filled directly, which does no harm on failure, as
            // usageError hands back a fresh description.
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), cl.timeoutSeconds);
            if (ec != std::errc() || end != v.data() + v.size() || cl.timeoutSeconds < 1 ||
                cl.timeoutSeconds > MAX_TIMEOUT)
                return usageError("--timeout: '" + v + "' is no number of seconds from 1 to 86400");
        } else if ((a == "--load" || a == "--save") && !convert) {
            if (!hasValue) return needsValue();
            BatchStep step;
            step.kind = a == "--load" ? StepKind::LOAD : StepKind::SAVE;
            std::string error;
            // The step joins the list only after its name has been accepted, so the options that
            // look at the last step always find a complete one.
            if (!fileStep(a, args[++k], step.kind == StepKind::LOAD, step, error)) return usageError(error);
            cl.steps.push_back(step);
        } else if (a == "--block" && !convert) {
            if (!hasValue) return needsValue();
            // Only the step just before can take a block, and only one: in "--load a.csv --recalc
            // --block 1,1:5,3" the last step is the recalculation, so the block is refused. The
            // test for an empty list comes first, as back() needs an element.
            bool follows = !cl.steps.empty() && !cl.steps.back().hasBlock &&
                           (cl.steps.back().kind == StepKind::LOAD || cl.steps.back().kind == StepKind::SAVE);
            // A worksheet file is loaded and saved whole, and its step functions never look at a
            // block.
            if (!follows || cl.steps.back().fileKind == &file_kinds::WORKSHEET) {
                return usageError("--block follows a --load or --save of a file other than a worksheet");
            }
            if (!parseBlock(args[++k], cl.steps.back().block)) {
                return usageError("--block: '" + args[k] + "' is no block (L1,C1:L2,C2 within 1 to 9999)");
            }
            // The run goes by this flag and not by the numbers: without it a load makes a
            // worksheet of the file's size, and a save writes the cells in use.
            cl.steps.back().hasBlock = true;
        } else if (a == "--sheet") {
            if (!hasValue) return needsValue();
            // Points into cl.steps, which is sound only because this branch adds no step while the
            // pointer is in use.
            BatchStep* load = nullptr;
            // Under --convert the load is the first step, with the recalculation and the save
            // behind it. In a conversion of facts the first step has the kind .csv or .tsv, so the
            // workbook test refuses --sheet there.
            if (convert) load = &cl.steps.front();
            else if (!cl.steps.empty() && cl.steps.back().kind == StepKind::LOAD) load = &cl.steps.back();
            bool workbook = load != nullptr &&
                            (load->fileKind == &file_kinds::XLSX || load->fileKind == &file_kinds::ODS);
            // A sheet already named means a second --sheet for the same load. Emptiness can stand
            // for "not given" because an empty name is refused just below.
            if (!workbook || !load->sheet.empty())
                return usageError("--sheet follows a --load of an .xlsx or .ods file");
            load->sheet = args[++k];
            if (load->sheet.empty()) return usageError("--sheet: a sheet name");
        } else if (a == "--macro" && !convert) {
            if (!hasValue) return needsValue();
            BatchStep step;
            step.kind = StepKind::MACRO;
            // Converted as file names are, so that the label is in the same code page as the texts
            // the program holds; the length is then counted in characters of that page.
            if (!text::utf8ToCp437(args[++k], step.label))
                return usageError("--macro: '" + args[k] +
                                  "': not UTF-8, or a character code page 437 lacks");
            if (step.label.empty() || step.label.size() > MAX_NAME) return usageError("--macro: a label of 1 to 72 characters");
            cl.steps.push_back(step);
        } else if ((a == "--load-facts" || a == "--save-facts") && !convert) {
            // Both values must be there: in "--batch --load-facts f.csv sales" k is 1 and the size
            // is 4, so k + 2 is the last valid index.
            if (k + 2 >= args.size()) return usageError(a + " needs two values");
            BatchStep step;
            bool load = a == "--load-facts";
            step.kind = load ? StepKind::LOAD_FACTS : StepKind::SAVE_FACTS;
            // The two options take their values in opposite order, the source first: FILE TABLE
            // when loading, TABLE FILE when saving.
            const std::string& file = load ? args[k + 1] : args[k + 2];
            const std::string& table = load ? args[k + 2] : args[k + 1];
            std::string error;
            if (!factStep(a, file, table, step, error)) return usageError(error);
            k += 2;
            cl.steps.push_back(step);
        } else if (a == "--add" && !convert) {
            // Belongs to the --load-facts directly before it and is taken once; after another
            // step, or a second time, it is an error.
            if (cl.steps.empty() || cl.steps.back().kind != StepKind::LOAD_FACTS || cl.steps.back().addFacts)
                return usageError("--add follows a --load-facts");
            cl.steps.back().addFacts = true;
        } else if (a == "--recalc" && !convert) {
            cl.steps.push_back(BatchStep{});
        } else if (a == "--dbsave" && !convert) {
            BatchStep step;
            step.kind = StepKind::DBSAVE;
            cl.steps.push_back(step);
        } else {
            // Also reached by an option that exists but belongs to the other form, such as
            // --recalc after --convert.
            return usageError((convert ? "--convert: unknown option '" : "unknown option '") + a + "'");
        }
    }
    // Only --batch can get here without steps, for instance "--batch --yes"; a conversion has
    // filled its list before the loop.
    if (cl.steps.empty()) return usageError("--batch needs at least one step");
    return cl;
}

// Takes the variable's value as the environment gives it, null when it is not set. Null, empty and
// exactly "0" leave start macros on; any other text turns them off, so "no" and "00" do too.
bool startMacrosOffIn(const char* value) {
    return value != nullptr && value[0] != '\0' && std::string_view(value) != "0";
}

// One string made of adjacent literals: a piece without a line break at its end runs on into the
// next, so the printed lines are not the source lines. The limits are written out by hand here and
// in the messages above, so a change to MAX_TIMEOUT or MAX_INDEX has to be carried into the texts.
std::string usageText() {
    return "Usage: plexo [--classic] [--print-device NAME] [--no-start-macros] [--trust-start-page] [FILE]\n"
           "       plexo --batch [--dir DIR] [--yes] [--start-macros] [--no-start-macros] [--timeout "
           "SECONDS]\n"
           "                     [--encoding ENC] STEP...\n"
           "       plexo --convert IN OUT [--sheet NAME] [--dir DIR] [--yes] [--no-start-macros]\n"
           "                     [--timeout SECONDS] [--encoding ENC]\n"
           "       plexo --help | -h | --version\n"
           "\n"
           "Without arguments Plexo starts at its main menu, or in the worksheet autoexec.wrk when the\n"
           "current directory has one. With FILE it starts in the worksheet with the file: a worksheet\n"
           "(.wrk) is loaded, and Plexo works in its directory, where its dimensions and tables are; a "
           "start\n"
           "macro (ALT-@) in it runs only when you answer yes. A .csv, .tsv, .dif, .wks, .dbf, .txt\n"
           "(positional text), .cma (comma text), .xlsx or .ods (its first sheet) file is read into a new\n"
           "worksheet of its size. The start macro of autoexec.wrk asks the first time and whenever the\n"
           "file changed; a yes is remembered in $XDG_DATA_HOME/plexo (a file others can write is asked\n"
           "about every time).\n"
           "  --classic             the classic screen of 80 x 25 characters, however large the window\n"
           "  --print-device NAME   print to NAME (a file, or prn for the print queue) in this run\n"
           "  --no-start-macros     no start macro runs, and none is asked about (also when the environment\n"
           "                        variable PLEXO_NO_START_MACROS is set to anything but 0)\n"
           "  --trust-start-page    the start macro of autoexec.wrk runs without a question, and is "
           "remembered\n"
           "\n"
           "--batch runs the steps in order, without a terminal, on a new worksheet of 40 lines and 20 "
           "cols:\n"
           "  --load FILE      .wrk: the worksheet, recalculated; .csv, .tsv, .dif, .wks, .xlsx and .ods: a\n"
           "                   new worksheet of the file's size; .txt (positional text), .cma (comma text),\n"
           "                   .dbf: into the worksheet\n"
           "  --save FILE      .wrk: the worksheet; .csv, .tsv, .dif, .txt, .cma, .xlsx, .ods: the cells in "
           "use\n"
           "  --sheet NAME     after a --load of an .xlsx or .ods file: the sheet to load (default: the "
           "first)\n"
           "  --block L1,C1:L2,C2\n"
           "                   after a --load or --save of any file but .wrk: load into, or write, that "
           "block\n"
           "  --macro LABEL    run the macro that starts at the cell named LABEL (for example ALT-A)\n"
           "  --recalc         recalculate the worksheet\n"
           "  --dbsave         save the changed tables\n"
           "  --load-facts FILE TABLE\n"
           "                   load the fact file (.csv or .tsv: a header naming the dimensions and the "
           "value,\n"
           "                   then one element of each and the value a line) into the table, making it and\n"
           "                   its dimensions, or adding new elements, as needed; then save the table\n"
           "  --add            after --load-facts: the values add to the cells instead of replacing them\n"
           "  --save-facts TABLE FILE\n"
           "                   write the table's stored cells as a fact file (.csv or .tsv)\n"
           "  --dir DIR        work in DIR (default: the current directory)\n"
           "  --yes            answer yes to the questions (\"update file\"); without it a question stops "
           "the run\n"
           "                   and a report of what a load lost makes the exit status 1\n"
           "  --encoding ENC   cp437 (the default) or utf-8: the texts of the .dif, .txt and .cma files "
           "written\n"
           "  --start-macros   run the start macro (ALT-@) of a worksheet that --load loads\n"
           "  --no-start-macros  run none, --start-macros or not\n"
           "  --timeout SECONDS  stop the run after that many seconds (1 to 86400): a macro or a\n"
           "                   recalculation that runs on, ends, and the run ends with status 1\n"
           "\n"
           "--convert IN OUT is --batch --load IN --recalc --save OUT; between a fact file and a table\n"
           "(--convert facts.csv sales.tab, --convert sales.tab facts.csv) it is --load-facts or "
           "--save-facts.\n"
           "\n"
           "Every message goes to standard error, one line each. Exit status: 0 when every step was done,\n"
           "1 when a step ended with an error message or a question it could not answer, 2 for a wrong\n"
           "command line.\n";
}

}  // namespace shell
