// The command line: what each argument list is read as, and the blocks the steps take.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using shell::RunKind;
using shell::StepKind;

// Each row gives one argument list with the kind it must be read as. Several rows sit on either
// side of one rule: --classic is taken before the file name, but after it the list is refused as
// "one file only"; --batch alone is refused, while one step such as --recalc is enough.
TEST(CommandLine, RunKindsAndUsageErrors) {
    // Rows for --block show that it must directly follow a step that can take one: it is refused
    // with no step before it, after a .wrk load, and after a block already given. The name of 73
    // letters is the first length over the limit of 72 that the message for ".csv" states.
    struct Case {
        std::vector<std::string> args;
        RunKind kind;
        const char* error;  // the start of the error text, for USAGE_ERROR
    } cases[] = {
        {{}, RunKind::INTERACTIVE, ""},
        {{"--help"}, RunKind::HELP, ""},
        {{"-h"}, RunKind::HELP, ""},
        {{"--version"}, RunKind::VERSION, ""},
        {{"model.wrk"}, RunKind::OPEN, ""},
        {{"dir/Model.WRK"}, RunKind::OPEN, ""},
        {{"--batch", "--recalc"}, RunKind::BATCH, ""},
        {{"--convert", "a.csv", "b.wrk", "--yes", "--dir", "/tmp"}, RunKind::BATCH, ""},
        {{"--bogus"}, RunKind::USAGE_ERROR, "unknown option '--bogus'"},
        {{"--help", "x"}, RunKind::USAGE_ERROR, "--help takes"},
        {{"model.txt"}, RunKind::OPEN, ""},
        {{"--classic"}, RunKind::INTERACTIVE, ""},
        {{"--classic", "--print-device", "out.lst", "data.CSV"}, RunKind::OPEN, ""},
        {{"model.xls"}, RunKind::USAGE_ERROR, "open: 'model.xls' has no extension Plexo can load"},
        {{"a.wrk", "b.wrk"}, RunKind::USAGE_ERROR, "one file only"},
        {{"a.wrk", "--classic"}, RunKind::USAGE_ERROR, "one file only"},
        {{"--print-device"}, RunKind::USAGE_ERROR, "--print-device needs a value"},
        {{"--print-device", "printer.lst"}, RunKind::USAGE_ERROR, "--print-device: a name of 1 to 8"},
        {{"--classic", "--batch", "--recalc"}, RunKind::USAGE_ERROR, "'--batch' does not go with --classic"},
        {{"--batch"}, RunKind::USAGE_ERROR, "--batch needs at least one step"},
        {{"--batch", "--load"}, RunKind::USAGE_ERROR, "--load needs a value"},
        {{"--batch", "--load", "x.xls"}, RunKind::USAGE_ERROR, "--load: 'x.xls' has no extension Plexo can load"},
        {{"--batch", "--save", "x.wks"}, RunKind::USAGE_ERROR, "--save: 'x.wks' has no extension Plexo can save"},
        {{"--batch", "--load", ".csv"}, RunKind::USAGE_ERROR, "--load: '.csv': a name of 1 to 72"},
        {{"--batch", "--load", std::string(73, 'n') + ".csv"}, RunKind::USAGE_ERROR, "--load: 'nnn"},
        {{"--batch", "--block", "1,1:2,2"}, RunKind::USAGE_ERROR, "--block follows"},
        {{"--batch", "--load", "a.wrk", "--block", "1,1:2,2"}, RunKind::USAGE_ERROR, "--block follows"},
        {{"--batch", "--load", "a.csv", "--block", "2,2:1,1"}, RunKind::USAGE_ERROR, "--block: '2,2:1,1' is no block"},
        {{"--batch", "--load", "a.csv", "--block", "1,1", "--block", "2,2"}, RunKind::USAGE_ERROR, "--block follows"},
        {{"--batch", "--macro", ""}, RunKind::USAGE_ERROR, "--macro: a label"},
        {{"--convert", "a.csv"}, RunKind::USAGE_ERROR, "--convert needs"},
        {{"--convert", "a.csv", "b.wrk", "--recalc"}, RunKind::USAGE_ERROR, "--convert: unknown option '--recalc'"},
    };
    for (const Case& c : cases) {
        shell::CommandLine cl = shell::parseCommandLine(c.args);
        std::string joined;
        // The arguments are joined only for the failure message, so that a failing row can be told
        // from the others; the loop goes on after a failure.
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(cl.kind, c.kind) << joined << cl.error;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. An empty prefix matches at 0 whatever the text, so rows with "" are decided by the
        // kind alone.
        EXPECT_EQ(cl.error.rfind(c.error, 0), 0u) << joined << " gave: " << cl.error;
    }
}

// Six of the options make steps, kept in the order typed. --dir, --yes and --start-macros set
// fields of the whole run wherever they stand, and --block fills in the step just before it.
TEST(CommandLine, BatchStepsInTheirOrderWithTheirFilesAndBlocks) {
    shell::CommandLine cl = shell::parseCommandLine({"--batch", "--dir", "work", "--load", "In.CSV", "--block",
                                                     "[2,3]:[40,8]", "--macro", "ALT-A", "--recalc", "--save",
                                                     "sub/out.wrk", "--save", "part.dif", "--block", "1,1:5,2",
                                                     "--dbsave", "--yes", "--start-macros"});
    ASSERT_EQ(cl.kind, RunKind::BATCH) << cl.error;
    EXPECT_EQ(cl.dir, "work");
    EXPECT_TRUE(cl.yes);
    EXPECT_TRUE(cl.startMacros);
    // The count must hold before the steps are indexed below, so a mismatch ends the test here.
    ASSERT_EQ(cl.steps.size(), 6u);
    EXPECT_EQ(cl.steps[0].kind, StepKind::LOAD);
    // The extension is cut from the name and matched without regard to case: "In.CSV" gives "In",
    // its capital kept, and the CSV kind.
    EXPECT_EQ(cl.steps[0].file, "In");
    // Kinds are compared by address: a step must point at the shared object in file_kinds, not at
    // a copy.
    EXPECT_EQ(cl.steps[0].fileKind, &file_kinds::CSV);
    EXPECT_TRUE(cl.steps[0].hasBlock);
    // Corners are written line first, then column, with or without brackets: "[2,3]:[40,8]" gives
    // l1 2, c1 3, l2 40, c2 8.
    EXPECT_EQ(cl.steps[0].block.l1, 2);
    EXPECT_EQ(cl.steps[0].block.c1, 3);
    EXPECT_EQ(cl.steps[0].block.l2, 40);
    EXPECT_EQ(cl.steps[0].block.c2, 8);
    EXPECT_EQ(cl.steps[1].kind, StepKind::MACRO);
    EXPECT_EQ(cl.steps[1].label, "ALT-A");
    EXPECT_EQ(cl.steps[2].kind, StepKind::RECALC);
    EXPECT_EQ(cl.steps[3].kind, StepKind::SAVE);
    EXPECT_EQ(cl.steps[3].file, "sub/out");
    // The later --block belongs to the save of part.dif alone and does not reach back to this one.
    EXPECT_FALSE(cl.steps[3].hasBlock);
    EXPECT_EQ(cl.steps[4].fileKind, &file_kinds::DIF);
    EXPECT_EQ(cl.steps[4].block.l2, 5);
    EXPECT_EQ(cl.steps[5].kind, StepKind::DBSAVE);

    // --convert is shorthand for three batch steps, with a recalculation between the load and the
    // save.
    shell::CommandLine convert = shell::parseCommandLine({"--convert", "chain.wrk", "chain.csv"});
    ASSERT_EQ(convert.steps.size(), 3u);
    EXPECT_EQ(convert.steps[0].kind, StepKind::LOAD);
    EXPECT_EQ(convert.steps[1].kind, StepKind::RECALC);
    EXPECT_EQ(convert.steps[2].kind, StepKind::SAVE);
    EXPECT_EQ(convert.steps[2].fileKind, &file_kinds::CSV);
    EXPECT_FALSE(convert.yes);
    EXPECT_FALSE(convert.startMacros);
}

TEST(CommandLine, TheFileKindsARunLoadsAndSaves) {
    struct Case {
        const char* ext;
        const file_kinds::FileKind* kind;
        // Loading and saving are separate rights: .wks and .dbf can be loaded but not saved. A row
        // with both false has no kind to compare.
        bool loads, saves;
    } cases[] = {
        {".wrk", &file_kinds::WORKSHEET, true, true},      {".dif", &file_kinds::DIF, true, true},
        {".wks", &file_kinds::WKS, true, false},           {".txt", &file_kinds::POSITIONAL_TEXT, true, true},
        {".cma", &file_kinds::COMMA_TEXT, true, true},     {".dbf", &file_kinds::DBASE, true, false},
        {".csv", &file_kinds::CSV, true, true},            {".Csv", &file_kinds::CSV, true, true},
        {".tsv", &file_kinds::TSV, true, true},
        {".tab", nullptr, false, false},                   {".prc", nullptr, false, false},
        {".grc", nullptr, false, false},                   {".dix", nullptr, false, false},
        {".diw", nullptr, false, false},                   {".prf", nullptr, false, false},
        {".hlp", nullptr, false, false},                   {".xls", nullptr, false, false},
        {"", nullptr, false, false},
    };
    for (const Case& c : cases) {
        for (bool load : {true, false}) {
            // The dot in the directory name must not be taken for the start of an extension; with
            // the empty extension the file is "dir.x/f", which has none and is refused both ways.
            std::string file = std::string("dir.x/f") + c.ext;
            shell::CommandLine cl = shell::parseCommandLine({"--batch", load ? "--load" : "--save", file});
            bool taken = load ? c.loads : c.saves;
            ASSERT_EQ(cl.kind, taken ? RunKind::BATCH : RunKind::USAGE_ERROR) << file << (load ? " load" : " save");
            if (!taken) continue;
            EXPECT_EQ(cl.steps[0].fileKind, c.kind) << file;
            EXPECT_EQ(cl.steps[0].file, "dir.x/f") << file;
        }
    }
}

TEST(CommandLine, TheFileToOpenAndTheTerminalOptions) {
    shell::CommandLine cl = shell::parseCommandLine({"--print-device", "out.lst", "--classic", "../data/Sales.CSV"});
    ASSERT_EQ(cl.kind, RunKind::OPEN) << cl.error;
    EXPECT_EQ(cl.openFile, "../data/Sales");
    // The extension is kept apart and in lower case, while the path before it keeps its case.
    EXPECT_EQ(cl.openExt, ".csv");
    EXPECT_TRUE(cl.classicScreen);
    EXPECT_EQ(cl.printDevice, "out.lst");
    shell::CommandLine plain = shell::parseCommandLine({"examples/demo.wrk"});
    EXPECT_EQ(plain.openExt, ".wrk");
    EXPECT_FALSE(plain.classicScreen);
    EXPECT_EQ(plain.printDevice, "");
}

TEST(CommandLine, Blocks) {
    shell::BatchBlock b;
    ASSERT_TRUE(shell::parseBlock("7,3", b));
    // Line and column are packed into one number, 7 * 1000 + 3 = 7003. A single cell is a block
    // whose two corners are the same.
    EXPECT_EQ(b.l1 * 1000 + b.c1, 7003);
    EXPECT_EQ(b.l2 * 1000 + b.c2, 7003);
    for (const char* bad : {"", "1", "0,1", "1,10000", "1,1:", "a,b", "1,1:2", "[1,1", "1;1", "1,1:2,2:3,3"}) {
        EXPECT_FALSE(shell::parseBlock(bad, b)) << bad;
    }
}

// The manual page's synopsis names, for each way of running the program, the options its usage text
// names (--convert's --timeout was missing there).
TEST(CommandLine, TheManualPageSynopsisHasTheOptionsOfTheUsage) {
    // Builds one set of options for each form of the command. A line containing the start text
    // opens a new set, and the lines after it add to that set, so options on continuation lines
    // count for their form.
    auto forms = [](const std::string& text, const std::string& start) {
        std::vector<std::set<std::string>> out;
        std::istringstream in(text);
        const std::regex option("--[a-z-]+");
        for (std::string line; std::getline(in, line);) {
            if (line.find(start) != std::string::npos) out.emplace_back();
            // Text before the first form is passed over; without this, out.back() would be called
            // on an empty vector.
            if (out.empty()) continue;
            for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it)
                out.back().insert(it->str());
        }
        return out;
    };
    std::string usage = shell::usageText();
    // Only the part of the usage before the first blank line is compared; with no blank line the
    // whole text stays.
    usage = usage.substr(0, usage.find("\n\n"));
    std::ifstream man(PLEXO_SOURCE_DIR "/docs/plexo.1");
    std::string page((std::istreambuf_iterator<char>(man)), std::istreambuf_iterator<char>());
    size_t from = page.find(".SH SYNOPSIS"), to = page.find(".SH DESCRIPTION");
    // A page that could not be read is empty and stops here too, before substr would throw on a
    // start past the end.
    ASSERT_NE(from, std::string::npos);
    // The page writes a hyphen as \-, so \-\-batch must become --batch before the option pattern
    // can find it.
    std::string synopsis = std::regex_replace(page.substr(from, to - from), std::regex(R"(\\-)"), "-");
    // The forms must agree in number and order, but within a form the order and repetition of
    // options do not matter.
    EXPECT_EQ(forms(synopsis, ".B plexo"), forms(usage, "plexo")) << synopsis;
}

}  // namespace
