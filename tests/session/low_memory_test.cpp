// The program with its memory running out: worksheets that cannot get their cols, formulas that find no
// room, and the title line's right end under a long name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/arena.h"
#include "base/file_kinds.h"
#include "commands/worksheet_file_commands.h"
#include "files/file_fixture.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "shell/program_state.h"
#include "support/cells.h"
#include "support/sample_files.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

namespace {
using testing_support::Session;
using testing_support::trimRight;

const std::string OUT_OF_MEMORY = "out of memory, save and reload";

// Uses up the arena until `keepKB` KB are left, quietly (the arena's message would wait for a key on
// the test's thread), then puts the hooks back.
void leaveFree(int32_t keepKB) {
    arena::setMessageHook(nullptr);
    while (arena::freeKB() > keepKB) (void)arena::allocLow(256);
    shell::installHooks();
}

// The messages the program is waiting on, each acknowledged with Esc, until none is left.
std::vector<std::string> takeMessages(Session& s) {
    std::vector<std::string> seen;
    for (int i = 0; i < 10; ++i) {
        std::string row = s.row(24);
        if (row.find("press any key to go on") == std::string::npos) break;
        seen.push_back(trimRight(row.substr(0, 50)));
        s.type("E");
    }
    return seen;
}

// Every col of the worksheet has a width.
void expectEveryColWide() {
    for (int c = 1; c <= sheet::header().colCount; ++c) ASSERT_GE(sheet::columnWidth(c), 1) << "col " << c;
}

// The .wrk bytes of an empty worksheet of that size: the header and each col's width and format.
std::string emptyWorksheetFile(int lines, int cols) {
    std::string b;
    auto w = [&](int v) {
        b.push_back(char(v & 0xFF));
        b.push_back(char((v >> 8) & 0xFF));
    };
    w(lines), w(cols), w(1), w(0);
    for (int c = 1; c <= cols; ++c) w(9), w(0);
    return b;
}
}  // namespace

// At any amount of memory left, a worksheet that cannot be made keeps only cols that have their widths.
TEST(LowMemory, AWorksheetThatFindsNoRoomLeavesNoColWithoutAWidth) {
    platform::HeadlessBackend backend;
    console::setBackend(&backend);
    backend.setAutoKey({0x01, 0x1B});
    ASSERT_TRUE(testing_support::startWorksheet(size_t(1) << 20));
    int refused = 0;
    for (int32_t keep = 40; keep >= 0; keep -= 2) {
        arena::markLow();
        while (arena::freeKB() > keep) (void)arena::allocLow(256);
        bool made = sheet::createWorksheet(20, 3000);
        refused += !made;
        EXPECT_GE(sheet::header().colCount, 1);
        if (made) {
            EXPECT_EQ(sheet::header().colCount, 3000);
        }
        // With no room even for the first col's width, the one col left reads as width 0.
        if (made || sheet::header().colCount > 1) expectEveryColWide();
        arena::releaseLow();
    }
    EXPECT_GT(refused, 0);
    testing_support::endWorksheet();
}

// Loading a worksheet too wide for the memory left says "out of memory", not "error loading", and the
// worksheet it leaves is drawn with every col's header.
TEST(LowMemory, AWorksheetLoadedWithoutRoomForItsColsIsRefusedAndDrawn) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    files_test::writeAll(dir.path() + "/wide.wrk", emptyWorksheetFile(20, 3000));
    Session s;
    s.type("1");
    leaveFree(8);
    s.type("2 1 1 'wide' /");
    std::vector<std::string> messages = takeMessages(s);
    ASSERT_FALSE(messages.empty()) << s.screenDump();
    for (const std::string& m : messages) EXPECT_EQ(m, OUT_OF_MEMORY);
    expectEveryColWide();
    EXPECT_LT(sheet::header().colCount, 3000);
    EXPECT_EQ(s.text(1, 4, 9), "     1  \xDE") << s.screenDump();
    EXPECT_TRUE(s.running());
}

// A formula typed when no memory is left is refused with the message, and its text stays for mending.
TEST(LowMemory, AFormulaWithoutRoomSaysOutOfMemory) {
    Session s;
    s.type("1");
    leaveFree(0);
    s.type("1 '1+1' /");
    EXPECT_EQ(trimRight(s.row(24).substr(0, 50)), OUT_OF_MEMORY) << s.screenDump();
    s.type("E");
    EXPECT_TRUE(s.running());
}

// The title line keeps cols 70 to 80 for RECALC or LEARN and the free memory, whatever the name.
TEST(LowMemory, ALongWorksheetNameStopsBeforeTheIndicators) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string name(64, 'n');
    Session s;
    s.type("1 2 2 1 '" + name + "' /");
    ASSERT_EQ(s.text(24, 1, 11), "WORKSHEET: ") << s.screenDump();
    EXPECT_EQ(s.text(24, 12, 58), name.substr(0, 58));
    EXPECT_EQ(s.text(24, 70, 7), "       ");
    EXPECT_EQ(s.text(24, 80, 1), "M");
    s.type("'5' /");  // a number entered: a recalculation is due
    EXPECT_EQ(s.text(24, 70, 7), "RECALC ") << s.screenDump();
}

namespace {
int cellCount() {
    int n = 0, line = 1, col = 0;
    while (sheet::nextNonEmptyCell(line, col)) ++n;
    return n;
}
}  // namespace

// A worksheet filled until memory ran out, saved as the message advises, loads again whole in a fresh
// worksheet of the same arena size: numbers, texts (the file's sorted order must not take more index
// room than the order they were typed in) and formulas.
TEST(LowMemory, AWorksheetSavedWhenMemoryRanOutLoadsAgainInTheSameSize) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    files_test::RecordingBackend backend;
    backend.answer('y');
    console::setBackend(&backend);
    const size_t arenaBytes = size_t(256) << 10;
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(testing_support::startWorksheet(arenaBytes));
        ASSERT_TRUE(sheet::createWorksheet(1000, 20));
        arena::setMessageHook(nullptr);
        bool full = false;
        for (int line = 1; line <= 1000 && !full; ++line) {
            for (int col = 1; col <= 20 && !full; ++col) {
                std::string n = std::to_string(line * 100 + col);
                if (kind == 0) full = !testing_support::storeNumberAt(line, col, line * 1000.5 + col);
                else if (kind == 1) full = !testing_support::storeTextAt(line, col, "text number " + n);
                else full = !testing_support::enterFormula(line, col, "[" + std::to_string(line) + ",1]+" + n);
            }
        }
        shell::installHooks();
        ASSERT_TRUE(full);
        const int stored = cellCount();
        ASSERT_TRUE(sheet::saveWorksheet("full", file_kinds::WORKSHEET.ext));
        ASSERT_TRUE(testing_support::startWorksheet(arenaBytes));
        backend.messages.clear();
        EXPECT_TRUE(sheet::loadWorksheet("full", file_kinds::WORKSHEET.ext));
        for (const std::string& m : backend.messages) EXPECT_EQ(m, OUT_OF_MEMORY);
        EXPECT_EQ(cellCount(), stored);
    }
    testing_support::endWorksheet();
}

// A whole session in a 64 KB arena: a worksheet typed full until memory runs out (each refusal says so
// and nothing typed before is lost), saved, loaded again whole after the main menu; a table read through
// a formula; a macro run from a loaded worksheet of macros.
TEST(LowMemory, AWorksheetATableAndAMacroInASmallArena) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    testing_support::writeSampleFiles(dir.path());
    Session s(size_t(64) << 10);
    s.type("1");
    int typed = 0, refusals = 0;
    for (int col = 1; col <= 20 && refusals < 3; ++col) {
        for (int line = 1; line <= 40 && refusals < 3; ++line) {
            s.type("'t" + std::to_string(col * 100 + line) + " is a text long enough to fill memory' /");
            std::vector<std::string> messages = takeMessages(s);
            for (const std::string& m : messages) EXPECT_EQ(m, OUT_OF_MEMORY);
            if (messages.empty()) {
                ++typed;
            } else {
                ++refusals;
                s.type("E");  // the refused text is dropped
            }
            s.type("D");
        }
        s.type("R");
        for (int line = 1; line < 40; ++line) s.type("U");
    }
    ASSERT_GT(refusals, 0) << "memory never ran out\n" << s.screenDump();
    ASSERT_TRUE(s.running());
    // The save the message advises keeps everything that was stored.
    s.type("2 2 1 'full' /");
    EXPECT_EQ(takeMessages(s), std::vector<std::string>{}) << s.screenDump();
    s.type("E E 'y'");  // leaves the worksheet: the next one starts with the memory back
    s.type("1 2 1 1 'full' /");
    for (const std::string& m : takeMessages(s)) EXPECT_EQ(m, OUT_OF_MEMORY);  // under 5 KB left again
    EXPECT_EQ(trimRight(s.text(23, 1, 20)), "[1,1] S: t101 is a t") << s.screenDump();
    EXPECT_EQ(s.text(24, 1, 16), "WORKSHEET: full ");
    s.type("E E 'y'");

    // A table read in a formula, recalculated.
    ASSERT_EQ(s.text(25, 1, 8), " 1wrksht") << s.screenDump();
    s.type("1 1 'db(\"sales\",\"jan\",\"east\")' / 7");
    for (const std::string& m : takeMessages(s)) EXPECT_EQ(m, OUT_OF_MEMORY);
    EXPECT_TRUE(s.running());
    s.type("E E 'y'");

    // The worksheet of macros: ALT-B counts to 5 and puts it into [1,1].
    ASSERT_EQ(s.text(25, 1, 8), " 1wrksht") << s.screenDump();
    s.type("1 2 1 1 'macros' /");
    EXPECT_EQ(takeMessages(s), std::vector<std::string>{}) << s.screenDump();
    s.type("'0' / U {A-B}");  // PUT writes a number into a number cell
    EXPECT_EQ(takeMessages(s), std::vector<std::string>{}) << s.screenDump();
    EXPECT_EQ(trimRight(s.text(23, 1, 12)), "[1,1] N: 5") << s.screenDump();
    EXPECT_TRUE(s.running());
}
