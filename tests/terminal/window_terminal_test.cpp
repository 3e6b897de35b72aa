// Today's terminals, in tmux: every screen at 80 x 24, 80 x 25, 120 x 40 and 200 x 60 and resizes each
// way; bracketed paste, a burst of keys and a block copied to the clipboard; any file named on the
// command line, from another directory; automatic recalculation writing a table; an unusable terminal.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "terminal/tmux_driver.h"

namespace {

using terminal_test::TmuxDriver;

constexpr int WAIT_MS = 10000;
const char* const WORKSHEET_BAR =
    " 1formul 2in/out 3modify 4disply 5graph  6jmp w  7recalc 8goto   9edit   0help";
const char* const MAIN_TITLE = "     PICK OPTION USING FUNCTION KEYS -- PRESS Esc TO GO BACK TO DOS";

void copyDemo(const std::string& to) {
    std::filesystem::create_directories(to);
    for (const auto& e : std::filesystem::directory_iterator(std::string(PLEXO_SOURCE_DIR) + "/examples"))
        std::filesystem::copy_file(e.path(), to + "/" + e.path().filename().string());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

struct TerminalRun : ::testing::Test {
    void SetUp() override {
        if (!TmuxDriver::available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(scratch.ok());
    }
    // Row r from the bottom (1: the last row) starts with the text.
    bool bottomRowStarts(int fromBottom, const std::string& text) {
        return tmux.waitUntil(
            [&](const std::vector<std::string>& s) {
                return s.size() >= size_t(fromBottom) && s[s.size() - size_t(fromBottom)].rfind(text, 0) == 0;
            },
            WAIT_MS);
    }
    void keys(const std::vector<std::string>& ks) {
        for (const std::string& k : ks) ASSERT_TRUE(tmux.sendKeys({k}));
    }
    // The keys, then the title line (the row above the menu bar) reads the title.
    void menu(const std::vector<std::string>& ks, const std::string& title) {
        ASSERT_NO_FATAL_FAILURE(keys(ks));
        ASSERT_TRUE(bottomRowStarts(2, title)) << title << "\n" << tmux.screenText();
    }
    testing_support::ScratchDir scratch;
    TmuxDriver tmux;
};

struct Size {
    int cols, rows;
};
struct WindowSizes : TerminalRun, ::testing::WithParamInterface<Size> {};

TEST_P(WindowSizes, EveryScreenFitsAndFollowsResizes) {
    const int cols = GetParam().cols, rows = GetParam().rows;
    ASSERT_NO_FATAL_FAILURE(copyDemo(scratch.path()));
    ASSERT_TRUE(tmux.start({PLEXO_BINARY}, scratch.path(), cols, rows)) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("WELCOME TO THE PLEXO DEMO", WAIT_MS)) << tmux.screenText();

    // The worksheet: the menu bar, title and cell line at the bottom, the lines of cells above them, as
    // many cols of 9 as fit (the start page has 40 lines and 20 cols).
    ASSERT_TRUE(bottomRowStarts(1, WORKSHEET_BAR)) << tmux.screenText();
    ASSERT_TRUE(bottomRowStarts(2, "WORKSHEET: autoexec")) << tmux.screenText();
    ASSERT_TRUE(bottomRowStarts(3, "[1,1] S: WELCOME TO THE PLEXO DEMO")) << tmux.screenText();
    std::vector<std::string> s = tmux.screen();
    int lastLine = std::min(40, rows - 4);
    EXPECT_EQ(s[size_t(lastLine)].rfind(std::to_string(lastLine), 0), 0u) << tmux.screenText();
    int shownCols = std::min(20, (cols - 4) / 9);
    EXPECT_NE(s[0].find(std::to_string(shownCols) + "  \u2590"), std::string::npos) << s[0];
    EXPECT_EQ(s[0].find(std::to_string(shownCols + 1) + "  \u2590"), std::string::npos) << s[0];

    // Every menu of the worksheet, the goto prompt and help.
    ASSERT_NO_FATAL_FAILURE(menu({"F2"}, "INPUT OUTPUT"));
    ASSERT_NO_FATAL_FAILURE(menu({"F1"}, "LOAD"));
    ASSERT_NO_FATAL_FAILURE(menu({"F5"}, "LOAD .CSV FILE"));
    ASSERT_NO_FATAL_FAILURE(menu({"Escape", "F2", "F2"}, "SAVE"));
    ASSERT_NO_FATAL_FAILURE(menu({"Escape", "F3"}, "MODIFY"));
    ASSERT_NO_FATAL_FAILURE(menu({"F3"}, "copy"));
    ASSERT_NO_FATAL_FAILURE(menu({"Escape", "F4"}, "CHANGE DISPLAY"));
    ASSERT_NO_FATAL_FAILURE(menu({"F1"}, "SPLIT WINDOWS"));
    ASSERT_NO_FATAL_FAILURE(menu({"Escape", "F5"}, "GRAPH FUNCTIONS"));
    ASSERT_NO_FATAL_FAILURE(keys({"Escape", "F8"}));
    ASSERT_TRUE(bottomRowStarts(1, "go to cell in line")) << tmux.screenText();
    // F10 in the worksheet: the page of the worksheet menu (on 24 rows its title is on row 1, where the
    // lock indicators cover its first four cols).
    ASSERT_NO_FATAL_FAILURE(keys({"Escape", "F10"}));
    ASSERT_TRUE(tmux.waitUntil(
        [&](const std::vector<std::string>& t) {
            return t[rows > 24 ? 1 : 0].find("WORKSHEET MENU (WORKSHEET:") != std::string::npos;
        },
        WAIT_MS))
        << tmux.screenText();
    ASSERT_NO_FATAL_FAILURE(menu({"Escape"}, "WORKSHEET: autoexec"));

    // The main menu and its menus.
    ASSERT_NO_FATAL_FAILURE(menu({"Escape", "y"}, MAIN_TITLE));
    ASSERT_TRUE(tmux.waitForText("RELEASE 2.0", WAIT_MS));
    ASSERT_NO_FATAL_FAILURE(menu({"F9"}, "SET/SAVE GLOBAL DEFAULT OPTIONS"));
    ASSERT_NO_FATAL_FAILURE(menu({"F7"}, "SCREEN SIZE:"));
    ASSERT_NO_FATAL_FAILURE(menu({"Escape", "Escape", "F7"}, "FILE UTILITIES"));
    ASSERT_NO_FATAL_FAILURE(menu({"Escape", "F2"}, " "));

    // A table view: its position screen and its data, with as many months as fit.
    ASSERT_NO_FATAL_FAILURE(keys({"F1"}));
    ASSERT_TRUE(bottomRowStarts(1, "view .TAB file:")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendText("sales"));
    ASSERT_NO_FATAL_FAILURE(menu({"Enter"}, "TABLE: sales"));
    ASSERT_NO_FATAL_FAILURE(keys({"F1"}));
    ASSERT_TRUE(tmux.waitForText("*LIN*", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.waitForText("JAN", WAIT_MS)) << tmux.screenText();
    bool wideEnough = cols >= 4 + 12 + 17 * 9;  // the regions' names, then 17 months, quarters and the year
    EXPECT_EQ(tmux.screen()[1].find("YEAR") != std::string::npos, wideEnough) << tmux.screenText();
    ASSERT_NO_FATAL_FAILURE(menu({"Escape"}, "TABLE: sales"));
    ASSERT_NO_FATAL_FAILURE(menu({"Escape"}, MAIN_TITLE));

    // Resized larger, then smaller: the menu follows the bottom.
    ASSERT_TRUE(tmux.resize(cols + 20, rows + 10));
    ASSERT_TRUE(bottomRowStarts(2, MAIN_TITLE)) << tmux.screenText();
    EXPECT_EQ(tmux.screen().size(), size_t(rows + 10));
    ASSERT_TRUE(tmux.resize(cols, rows));
    ASSERT_TRUE(bottomRowStarts(2, MAIN_TITLE)) << tmux.screenText();
    ASSERT_NO_FATAL_FAILURE(keys({"F1"}));
    ASSERT_TRUE(bottomRowStarts(1, WORKSHEET_BAR)) << tmux.screenText();
    ASSERT_TRUE(tmux.resize(cols + 40, rows + 5));
    ASSERT_TRUE(bottomRowStarts(3, "[1,1]")) << tmux.screenText();
    ASSERT_TRUE(bottomRowStarts(1, WORKSHEET_BAR)) << tmux.screenText();
    ASSERT_TRUE(tmux.resize(cols, rows));
    ASSERT_TRUE(bottomRowStarts(1, WORKSHEET_BAR)) << tmux.screenText();
    ASSERT_NO_FATAL_FAILURE(menu({"Escape"}, "Do you want to exit worksheet?"));
    ASSERT_NO_FATAL_FAILURE(menu({"y", "Escape"}, "Do you want to exit Plexo?"));
    ASSERT_TRUE(tmux.sendKeys({"y"}));
    ASSERT_TRUE(tmux.waitForExit(WAIT_MS)) << tmux.screenText();
    EXPECT_EQ(tmux.exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminal, WindowSizes,
                         ::testing::Values(Size{80, 24}, Size{80, 25}, Size{120, 40}, Size{200, 60}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                             return std::to_string(i.param.cols) + "x" + std::to_string(i.param.rows);
                         });

using PasteAndCopyTerminal = TerminalRun;

TEST_F(PasteAndCopyTerminal, ABlockPastedABurstOfKeysAndABlockCopiedOut) {
    ASSERT_TRUE(tmux.start({PLEXO_BINARY}, scratch.path())) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("RELEASE 2.0", WAIT_MS));
    ASSERT_NO_FATAL_FAILURE(menu({"F1"}, "WORKSHEET:"));
    // A 3 x 4 block through bracketed paste.
    ASSERT_TRUE(tmux.paste("1\t2\t3\t4\n5\t6\t7\t8\n9\t10\t11\ttwelve\n"));
    ASSERT_TRUE(tmux.waitForText("9       10       11 twelve", WAIT_MS)) << tmux.screenText();
    EXPECT_NE(tmux.screenText().find("1        2        3        4"), std::string::npos) << tmux.screenText();
    // Typed in one burst, as a script or a slow link delivers it: nothing is dropped.
    ASSERT_TRUE(tmux.sendKeys({"F8"}));
    ASSERT_TRUE(tmux.sendText("5"));
    ASSERT_TRUE(tmux.sendKeys({"Tab", "1", "Enter"}));
    ASSERT_TRUE(tmux.waitForText("[5,1]", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"1", "2", "Down", "3", "0", "Down"}));
    ASSERT_TRUE(tmux.waitForText("[7,1]", WAIT_MS)) << tmux.screenText();
    std::vector<std::string> s = tmux.screen();
    // (The goto made line 5 the first line shown.)
    EXPECT_EQ(s[1], "5        12") << tmux.screenText();
    EXPECT_EQ(s[2], "6        30") << tmux.screenText();
    // One line pasted into a cell is typed there.
    ASSERT_TRUE(tmux.paste("pasted text"));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitForText("[7,1] S: pasted text", WAIT_MS)) << tmux.screenText();

    // The block copied out: tmux takes OSC 52 into a buffer.
    ASSERT_TRUE(tmux.command({"set-option", "-g", "set-clipboard", "on"}));
    ASSERT_TRUE(tmux.sendKeys({"Home"}));
    ASSERT_NO_FATAL_FAILURE(menu({"F3", "F3"}, "copy"));
    ASSERT_NO_FATAL_FAILURE(keys({"F4"}));
    ASSERT_TRUE(bottomRowStarts(1, "copy block [1,1]:[] to the clipboard")) << tmux.screenText();
    ASSERT_NO_FATAL_FAILURE(keys({"Tab", "Down", "Down", "Right", "Right", "Right", "Enter"}));
    std::string buffer;
    ASSERT_TRUE(tmux.waitUntil([&](const std::vector<std::string>&) {
        return tmux.command({"show-buffer"}, &buffer) && buffer.find("twelve") != std::string::npos;
    }, WAIT_MS)) << buffer;
    EXPECT_EQ(buffer, "1\t2\t3\t4\n5\t6\t7\t8\n9\t10\t11\ttwelve\n");
}

using OpenAnyFileTerminal = TerminalRun;

// A dBase III file: two fields, NAME of 6 characters and QTY of 3, and two records, the second deleted.
std::string smallDbase() {
    std::string h(32, '\0');
    h[0] = 3;
    h[4] = 2;                    // records
    h[8] = char(32 + 64 + 1);    // header length
    h[10] = 1 + 6 + 3;           // record length
    auto field = [](const char* name, char type, int length) {
        std::string f(32, '\0');
        for (int i = 0; name[i]; ++i) f[size_t(i)] = name[i];
        f[11] = type;
        f[16] = char(length);
        return f;
    };
    return h + field("NAME", 'C', 6) + field("QTY", 'N', 3) + "\r" + " teapot 12" + "*cups   34" + "\x1a";
}

// A worksheet-program file: its range (2 x 2), a number and a label.
std::string smallWks() {
    std::string w;
    auto rec = [&w](int op, const std::string& data) {
        w += char(op);
        w += '\0';
        w += char(data.size());
        w += '\0';
        w += data;
    };
    rec(0, std::string("\x04\x04", 2));
    rec(6, std::string("\0\0\0\0\x01\0\x01\0", 8));
    rec(13, std::string("\xff\0\0\0\0\x2a\0", 7));
    rec(15, std::string("\xff\x01\0\0\0'wks\0", 10));
    rec(1, "");
    return w;
}

TEST_F(OpenAnyFileTerminal, EachKindFromAnotherDirectory) {
    std::string sub = scratch.path() + "/data";
    std::filesystem::create_directories(sub);
    writeFile(sub + "/a.csv", "1,\"comma, text\"\r\n2.5,x\r\n");
    writeFile(sub + "/a.tsv", "7\ttab text\n");
    writeFile(sub + "/a.cma", "\"cma\",8\r\n");
    writeFile(sub + "/a.txt", "positional text line\r\n");
    writeFile(sub + "/a.dbf", smallDbase());
    writeFile(sub + "/a.wks", smallWks());
    std::string convert = std::string(PLEXO_BINARY) + " --convert data/a.csv data/a.dif && " + PLEXO_BINARY +
                          " --convert data/a.csv data/m.wrk";
    ASSERT_EQ(std::system(("cd '" + scratch.path() + "' && " + convert).c_str()), 0);
    struct Case {
        const char* file;
        const char* cellLine;  // the cell line at [1,1], or the first thing on the screen
        const char* shown;     // a text of the worksheet
    } cases[] = {
        {"data/a.csv", "[1,1] N: 1", "comma, text"},
        {"data/a.tsv", "[1,1] N: 7", "tab text"},
        {"data/a.cma", "[1,1] S: cma", "8"},
        {"data/a.txt", "[1,1] S: positional text line", "positional"},
        {"data/a.dbf", "[1,1] S:  teapot", "12"},
        {"data/a.wks", "[1,1] N: 42", "wks"},
        {"data/a.dif", "[1,1] N: 1", "comma, text"},
    };
    for (const Case& c : cases) {
        TmuxDriver run;
        ASSERT_TRUE(run.start({PLEXO_BINARY, c.file}, scratch.path())) << run.lastError();
        ASSERT_TRUE(run.waitForText(c.cellLine, WAIT_MS)) << c.file << "\n" << run.screenText();
        EXPECT_NE(run.screenText().find(c.shown), std::string::npos) << c.file << "\n" << run.screenText();
        EXPECT_EQ(run.screenText().find("cups"), std::string::npos) << "a deleted record";
        ASSERT_TRUE(run.sendKeys({"Escape"}));
        ASSERT_TRUE(run.waitForText("Do you want to exit worksheet?", WAIT_MS)) << c.file << "\n" << run.screenText();
    }
    // A worksheet in another directory: Plexo works there, and says so.
    TmuxDriver run;
    ASSERT_TRUE(run.start({PLEXO_BINARY, "data/m.wrk"}, scratch.path())) << run.lastError();
    ASSERT_TRUE(run.waitForText("working in " + sub, WAIT_MS)) << run.screenText();
    ASSERT_TRUE(run.sendKeys({"x"}));
    ASSERT_TRUE(run.waitForText("WORKSHEET: m", WAIT_MS)) << run.screenText();
    EXPECT_NE(run.screenText().find("comma, text"), std::string::npos) << run.screenText();
}

TEST_F(OpenAnyFileTerminal, TheDemoFromTheDirectoryAboveFindsItsTables) {
    ASSERT_NO_FATAL_FAILURE(copyDemo(scratch.path() + "/examples"));
    ASSERT_TRUE(tmux.start({PLEXO_BINARY, "examples/demo.wrk"}, scratch.path())) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("working in " + scratch.path() + "/examples", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"x"}));
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: demo", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.waitForText("MAR", WAIT_MS)) << tmux.screenText();
    std::string all = tmux.screenText();
    EXPECT_EQ(all.find("file not found"), std::string::npos) << all;
    EXPECT_EQ(all.find("........"), std::string::npos) << all;
    EXPECT_NE(all.find("4930"), std::string::npos) << all;
}

using AutoRecalcTerminal = TerminalRun;

// With automatic recalculation on, a new month in the demo's report recalculates the report and writes
// the budget table at once, without F7 and without RECALC.
TEST_F(AutoRecalcTerminal, AnEntryRecalculatesAndWritesTheTable) {
    ASSERT_NO_FATAL_FAILURE(copyDemo(scratch.path()));
    ASSERT_TRUE(tmux.start({PLEXO_BINARY, "demo.wrk"}, scratch.path())) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: demo", WAIT_MS)) << tmux.screenText();
    ASSERT_NO_FATAL_FAILURE(menu({"Escape", "y"}, MAIN_TITLE));
    ASSERT_NO_FATAL_FAILURE(menu({"F9", "F6"}, "RECALCULATE WORKSHEETS:"));
    ASSERT_NO_FATAL_FAILURE(menu({"F2", "Escape"}, MAIN_TITLE));
    ASSERT_NO_FATAL_FAILURE(menu({"F1", "F2", "F1"}, "LOAD"));
    ASSERT_NO_FATAL_FAILURE(keys({"F1"}));
    ASSERT_TRUE(bottomRowStarts(1, "load .WRK file:")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendText("demo"));
    ASSERT_NO_FATAL_FAILURE(menu({"Enter"}, "WORKSHEET: demo"));
    ASSERT_TRUE(tmux.waitForText("MAR", WAIT_MS)) << tmux.screenText();
    ASSERT_NO_FATAL_FAILURE(keys({"F8"}));
    ASSERT_TRUE(tmux.sendText("2"));
    ASSERT_NO_FATAL_FAILURE(keys({"Tab"}));
    ASSERT_TRUE(tmux.sendText("2"));
    ASSERT_NO_FATAL_FAILURE(keys({"Enter"}));
    ASSERT_TRUE(tmux.waitForText("[2,2] N: 3", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendText("4"));
    ASSERT_NO_FATAL_FAILURE(keys({"Enter"}));
    ASSERT_TRUE(tmux.waitForText("APR", WAIT_MS)) << tmux.screenText();
    EXPECT_EQ(tmux.screenText().find("RECALC"), std::string::npos) << tmux.screenText();
    // The budget was written into its table: leaving asks about it.
    ASSERT_NO_FATAL_FAILURE(keys({"Escape"}));
    ASSERT_TRUE(tmux.waitForText("ignore data base changes", WAIT_MS)) << tmux.screenText();
}

using UnusableTerminal = TerminalRun;

TEST_F(UnusableTerminal, ADumbTerminalGetsAMessageAndStatusOne) {
    ASSERT_TRUE(tmux.start({"/usr/bin/env", "TERM=dumb", PLEXO_BINARY}, scratch.path())) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForExit(WAIT_MS)) << tmux.screenText();
    EXPECT_EQ(tmux.exitStatus(), 1);
    // (The pane may have scrolled its first line away by the time it is read.)
    EXPECT_NE(tmux.screenText().find("Run it in a terminal emulator such as xterm, GNOME Terminal or tmux."),
              std::string::npos)
        << tmux.screenText();
}

TEST_F(UnusableTerminal, ThePrintDeviceOfTheCommandLine) {
    ASSERT_TRUE(tmux.start({PLEXO_BINARY, "--print-device", "out.lst"}, scratch.path())) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("RELEASE 2.0", WAIT_MS));
    ASSERT_NO_FATAL_FAILURE(keys({"F9", "F5"}));
    ASSERT_TRUE(bottomRowStarts(1, "set print device to: out.lst")) << tmux.screenText();
}

}  // namespace
