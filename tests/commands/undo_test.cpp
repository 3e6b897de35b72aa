// Undo and redo as a user meets them: every kind of step undone to the state before it and redone to the
// state after it, a long run of mixed steps both ways, a macro's run as one step, the changed flags after
// a save, the history's bound, table writes through >> and automatic recalculation, and table views.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/cell_flags.h"
#include "base/file_kinds.h"
#include "base/options.h"
#include "commands/display.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "store/journal.h"
#include "store/tables.h"
#include "support/cells.h"
#include "support/sample_files.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"
#include "support/worksheet_state.h"

namespace {

using namespace testing_support;

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The title line up to the RECALC indicator: the note of an undo or a redo.
std::string note(const Session& s) { return trimRight(s.row(24).substr(0, 68)); }

std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string wksRecord(int opcode, const std::string& data) {
    return le16(opcode) + le16(int(data.size())) + data;
}
std::string wksCell(int col, int row) { return std::string(1, char(0xFF)) + le16(col) + le16(row); }

// base.wrk, which every case starts from: numbers in col 1, texts in col 2, formulas in col 3, a wide
// col 4 and a formatted col 5, a text that reads as a number, and the macros ALT-Q (two PUTs and typed
// keys) and ALT-R (typed keys and F7). Beside it the sample dimensions and tables, and small.wks (a 3 x 2
// range: numbers and a label).
void writeFiles(const std::string& dir) {
    writeSampleFiles(dir);
    platform::HeadlessBackend backend;
    console::setBackend(&backend);
    ASSERT_TRUE(startWorksheet());
    const double numbers[] = {10, 20, 30, 5, 40};
    const char* const texts[] = {"pear", "apple", "fig", "kiwi", "plum"};
    for (int l = 1; l <= 5; ++l) {
        putNumber(l, 1, numbers[l - 1]);
        putText(l, 2, texts[l - 1]);
    }
    putFormula(1, 3, "[1,1]*2");
    putFormula(2, 3, "sum([1,1]:[5,1])");
    putFormula(3, 3, "[-1,+0]+1");
    putText(6, 1, "12");
    putText(6, 2, "  mid");
    ASSERT_TRUE(sheet::setColumnWidth(4, 12));
    ASSERT_TRUE(sheet::setColumnFormat(5, 1 * 16 + 2));
    sheet::recomputeColumnStarts();
    const char* const macro[][5] = {
        {"ALT-Q", "PUT", "abc", "7", "1"},
        {"", "PUT", "def", "8", "1"},
        {"", "KEYS", "'9'D", "", ""},
        {"", "END", "", "", ""},
        {"ALT-R", "KEYS", "'9'D7", "", ""},
        {"", "END", "", "", ""},
        {"ALT-L", "KEYS", "211'stale'/", "", ""},
        {"", "END", "", "", ""},
    };
    putLines(20, macro);
    std::string old = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    EXPECT_TRUE(sheet::saveWorksheet("base", file_kinds::WORKSHEET.ext));
    std::filesystem::current_path(old);
    endWorksheet();
    console::setBackend(nullptr);
    const std::string wks = wksRecord(0, le16(0x0404)) + wksRecord(6, le16(0) + le16(0) + le16(2) + le16(1)) +
                            wksRecord(13, wksCell(0, 0) + le16(7)) + wksRecord(13, wksCell(1, 0) + le16(8)) +
                            wksRecord(15, wksCell(2, 1) + "'lbl" + std::string(1, '\0')) + wksRecord(1, "");
    writeFileIn(dir, "small.wks", wks);
}

class Undo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_NO_FATAL_FAILURE(writeFiles(dir.path()));
    }
    void TearDown() override { options::resetOptions(); }
    ScratchDir dir;
};

// Types the keys as Session::type does, a "^" as a single quote (which the key notation cannot hold).
void typeKeys(Session& s, const std::string& keys) {
    for (const KeyStep& k : parseKeys(keys)) {
        console::BiosKey key = k.key;
        if (key.ch == '^') key = charKey('\'');
        s.backend().pushKey(key);
        ASSERT_TRUE(s.backend().waitIdle());
    }
}

// A fresh worksheet with base.wrk loaded, the cursor on [1,1].
const std::string LOAD_BASE = "1 2 1 1 'base' /";

struct Case {
    const char* name;
    const char* setup;    // keys after base.wrk is loaded
    const char* change;   // the step's keys
    const char* label;    // what the notes call it
    bool tables = false;  // the step writes table cells
};

const Case CASES[] = {
    {"typed number", "", "D D D D D D '7' D", "entry [7,1]"},
    {"typed over a number", "", "'99' D", "entry [1,1]"},
    {"typed into a text", "R", "'x' D", "entry [1,2]"},
    {"formula", "D D D D D D R R", "1 '[1,1]+[2,1]' /", "formula [7,3]"},
    {"formula changed", "R R", "1 '+1' /", "formula [1,3]"},
    {"edit cell", "R", "9 'x' /", "entry [1,2]"},
    {"edit cell as text", "", "9 1", "entry [1,1]"},
    {"element picked", "D D D D D D", "9 4 'MONTHS' / 'feb' /", "element [7,1]"},
    {"table name picked", "D D D D D D", "9 3 'SALES' /", "table name [7,1]"},
    {"insert lines", "", "3 1 1 '2' /", "insert lines 2-3"},
    {"insert cols", "", "3 1 2 /", "insert cols 2"},
    {"delete lines", "", "3 2 1 '2' T '4' /", "delete lines 2-4"},
    {"delete cols", "", "3 2 2 '1' T '2' /", "delete cols 1-2"},
    {"copy lines", "", "3 3 1 '1' T '3' T '8' T '10' /", "copy lines 1-3"},
    {"copy block", "", "3 3 2 '[1,1]' T '[3,3]' T '[10,5]' /", "copy block [1,1]:[3,3]"},
    {"copy values", "", "3 3 3 '[1,1]' T '[3,3]' T '[10,5]' /", "copy values [1,1]:[3,3]"},
    {"move lines", "", "3 4 1 '1' T '2' T '6' /", "move lines 1-2"},
    {"move block", "", "3 4 2 '[1,1]' T '[2,3]' T '[10,4]' /", "move block [1,1]:[2,3]"},
    {"widths", "", "3 5 1 '2' T '3' T '15' /", "widths of cols 2-3"},
    {"align", "R R R R R 'a,bc,' D", "3 5 2 'y'", "align cols"},
    {"widen", "", "3 5 3", "widen col 1"},
    {"narrow", "R R R", "3 5 4", "narrow col 4"},
    {"erase", "", "3 6 '[1,1]' T '[3,2]' /", "erase block [1,1]:[3,2]"},
    {"sort", "3 7 1 '[1,1]' T '[5,3]' / 3 7 2 '2' T 'd' /", "3 7 3 'y'", "sort lines 1-5"},
    {"left-justify", "", "3 8 1 '[6,2]' T '[6,2]' /", "left-justify [6,2]:[6,2]"},
    {"convert to number", "", "3 8 4 '[6,1]' T '[6,1]' /", "convert to number [6,1]:[6,1]"},
    {"strings of a dimension", "", "3 8 5 '[10,1]' T '[14,1]' T 'MONTHS' /",
     "strings of MONTHS [10,1]:[14,1]"},
    {"format cols", "", "4 5 1 '1' T '2' / 2 '3' /", "format cols 1-2"},
    {"format block", "", "4 5 2 '[1,1]' T '[5,3]' / 4 /", "format block [1,1]:[5,3]"},
    {"global format", "", "4 5 3 4 /", "global format"},
    {"load dif", "2 2 3 'blk' T '[1,1]' T '[3,2]' /", "2 1 3 'blk' T '[10,1]' T '[12,2]' /", "load blk.dif"},
    {"load text", "2 2 2 1 'blk' T '[1,1]' T '[3,2]' /", "2 1 2 1 1 'blk' T '[10,1]' T '[12,3]' /",
     "load blk.txt"},
    {"load csv", "2 2 4 'blk' T '[1,1]' T '[3,2]' /", "2 1 5 1 'blk' T '[10,1]' T '[12,2]' /",
     "load blk.csv"},
    {"reform csv", "2 2 4 'whole' T '[1,1]' T '[3,2]' /", "2 1 5 2 'whole' /", "reform whole.csv"},
    {"load wks", "", "2 1 4 1 'small' T '[10,1]' T '[12,4]' /", "load small.wks"},
    {"reform wks", "", "2 1 4 2 'small' /", "reform small.wks"},
    {"load xlsx", "2 2 6 1 'book' T '[1,1]' T '[3,2]' /", "2 1 7 1 1 'book' T '[10,1]' T '[13,4]' /",
     "load book.xlsx"},
    {"reform ods", "2 2 6 2 'book2' T '[1,1]' T '[3,2]' /", "2 1 7 2 2 'book2' /", "reform book2.ods"},
    {"macro run", "", "{A-Q}", "macro ALT-Q"},
    {"macro run with a recalculation", "", "{A-R}", "macro ALT-R"},
    {"learn mode", "D D D D D D {A-F1} '5' D", "{A-F1}", "learn [7,1]"},
    {"typed into a table", "D D D D D D R R 1 '>>db(^sales^,^jan^,^east^)' /", "'42' D", "entry [7,3]", true},
};

TEST_F(Undo, EveryKindOfStepGoesBackToTheStateBeforeAndForwardToTheStateAfter) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Session s;
        s.type(LOAD_BASE);
        typeKeys(s, c.setup);
        const WorksheetState before = captureState();
        typeKeys(s, c.change);
        const WorksheetState after = captureState();
        EXPECT_NE(firstDifference(before, after), "") << "the change changed nothing";
        if (c.tables) {
            EXPECT_NE(before.tableCells, after.tableCells) << "no table cell written";
        }
        s.type("{C-z}");
        EXPECT_EQ(firstDifference(captureState(), before), "");
        EXPECT_EQ(note(s), std::string("undo: ") + c.label);
        s.type("{C-y}");
        EXPECT_EQ(firstDifference(captureState(), after), "");
        EXPECT_EQ(note(s), std::string("redo: ") + c.label);
    }
}

TEST_F(Undo, TheCursorGoesToTheChangeRecalcShowsAndNothingToUndoOrRedoBeeps) {
    Session s;
    s.type(LOAD_BASE);
    s.type("{C-z}");
    EXPECT_EQ(s.bells(), 1);
    s.type("{C-y}");
    EXPECT_EQ(s.bells(), 2);
    EXPECT_EQ(note(s), "WORKSHEET: base");
    // Delete lines 2-4, then walk away from them: undo brings the cursor back to the first cell changed.
    s.type("3 2 1 '2' T '4' / D D D D D R R R");
    s.type("{C-z}");
    EXPECT_EQ(sheet::cursorLine(), 2);
    EXPECT_EQ(sheet::cursorCol(), 1);
    EXPECT_EQ(s.text(24, 70, 6), "RECALC");
    EXPECT_EQ(note(s), "undo: delete lines 2-4");
    // The note goes with the next key; a widths change has no cell, so the cursor stays where it was.
    s.type("R");
    EXPECT_EQ(note(s), "WORKSHEET: base");
    s.type("R R 3 5 3 D D");
    s.type("{C-z}");
    EXPECT_EQ(sheet::cursorLine(), 2);
    EXPECT_EQ(sheet::cursorCol(), 4);
    // A change after an undo ends the redo: redo beeps.
    s.resetBells();
    s.type("'1' D {C-y}");
    EXPECT_EQ(s.bells(), 1);
    // A value being typed becomes its own step first: undo takes it back, redo brings it again.
    s.type("'77' {C-z}");
    EXPECT_TRUE(emptyAt(3, 4));
    EXPECT_EQ(note(s), "undo: entry [3,4]");
    s.type("{C-y}");
    EXPECT_EQ(numberAt(3, 4), 77.0);
}

// Keys that leave the worksheet as it was make no step: the redo steps stay, and undoing to the save
// point leaves the worksheet unchanged.
TEST_F(Undo, CommandsThatChangeNothingMakeNoStep) {
    const char* const looks[] = {
        "R R 1 E",                              // formula input on a formula, left
        "R R 1 '+1' E",                         // the same, with the text changed first
        "D D D D D D 1 E",                      // formula input on an empty cell
        "R 9 E",                                // EDIT CELL, left
        "D D D D D D 9 4 'MONTHS' / E E",       // an element pick, left
        "D D D D D D 9 3 E E",                  // a table name pick, left
        "3 2 1 E",                              // a MODIFY prompt, left
        "4 5 1 E",                              // a format prompt, left
        "3 7 1 '[1,1]' T '[5,3]' / 3 7 3 'n'",  // sort, not done
        "8 '5' T '2' /",                        // goto
        "4 1 1 D D",                            // a window split
        "4 4 1 4 4 2",                          // formulas shown, then values again
        "7",                                    // a recalculation by itself
    };
    for (const char* keys : looks) {
        SCOPED_TRACE(keys);
        Session s;
        s.type(LOAD_BASE + " '5' D {C-z}");
        typeKeys(s, keys);
        s.type("H");
        EXPECT_EQ(journal::stepCount(), 1);
        EXPECT_FALSE(sheet::header().changed);
        const int bells = s.bells();
        s.type("{C-y}");
        EXPECT_EQ(s.bells(), bells);
        EXPECT_EQ(numberAt(1, 1), 5.0);
        s.type("{C-z}");
        EXPECT_FALSE(sheet::header().changed);
    }
}

// A step that changed no value (widths, formats) leaves no recalculation due when it is undone or
// redone, as it left none when it was made: RECALC stays off.
TEST_F(Undo, UndoingWidthsAndFormatsLeavesNoRecalculationDue) {
    const char* const changes[] = {
        "3 5 3",                          // widen
        "3 5 1 '2' T '3' T '15' /",       // widths
        "4 5 1 '1' T '2' / 2 '3' /",      // format cols
        "4 5 2 '[1,1]' T '[5,3]' / 4 /",  // format block
        "4 5 3 4 /",                      // global format
    };
    for (const char* keys : changes) {
        SCOPED_TRACE(keys);
        Session s;
        s.type(LOAD_BASE + " 7");
        ASSERT_FALSE(sheet::header().recalcNeeded);
        typeKeys(s, keys);
        ASSERT_FALSE(sheet::header().recalcNeeded);
        s.type("{C-z}");
        EXPECT_FALSE(sheet::header().recalcNeeded);
        EXPECT_NE(s.text(24, 70, 6), "RECALC");
        s.type("{C-y}");
        EXPECT_FALSE(sheet::header().recalcNeeded);
    }
}

// Fifty steps of many kinds, each state kept: undone one by one back to the start, redone to the end.
TEST_F(Undo, FiftyMixedStepsAreUndoneToTheStartAndRedoneToTheEnd) {
    const char* const kinds[] = {
        "3 1 1 '1' T '2' /",
        "3 3 2 '[1,1]' T '[3,3]' T '[9,4]' /",
        "4 5 1 '2' T '3' / 3 '1' /",
        "3 5 3",
        "3 6 '[1,2]' T '[2,3]' /",
        "3 1 2 '1' T '1' /",
        "3 4 1 '1' T '2' T '6' /",
        "3 8 3 '[1,1]' T '[9,9]' /",
        "4 5 3 3 /",
        "3 3 3 '[1,1]' T '[3,3]' T '[12,1]' /",
        "3 2 2 '3' T '3' /",
        "3 4 2 '[2,1]' T '[3,2]' T '[15,6]' /",
        "3 2 1 '4' T '5' /",
        "4 5 2 '[1,1]' T '[9,9]' / 4 /",
    };
    Session s;
    s.type(LOAD_BASE);
    std::vector<WorksheetState> states{captureState()};
    for (int i = 0; states.size() <= 50; ++i) {
        ASSERT_LT(i, 100) << "too few of the commands changed anything";
        // Every other step is a typed value or a formula, each one different.
        std::string step =
            i % 2   ? kinds[(i / 2) % 14]
            : i % 4 ? "H D D D R '" + std::to_string(i) + "' D"
                    : "H R R R R R 1 " + std::string(30, 'B') + " '[1,1]+" + std::to_string(i) + "' /";
        typeKeys(s, step);
        // A command that found nothing to change made no step.
        if (journal::appliedCount() == int(states.size())) states.push_back(captureState());
        ASSERT_EQ(journal::appliedCount(), int(states.size()) - 1) << step;
    }
    for (size_t i = 50; i > 0; --i) {
        s.type("{C-z}");
        ASSERT_EQ(firstDifference(captureState(), states[i - 1]), "") << "undoing step " << i;
    }
    s.resetBells();
    s.type("{C-z}");
    EXPECT_EQ(s.bells(), 1);
    for (size_t i = 1; i <= 50; ++i) {
        s.type("{C-y}");
        ASSERT_EQ(firstDifference(captureState(), states[i]), "") << "redoing step " << i;
    }
    s.type("{C-y}");
    EXPECT_EQ(s.bells(), 2);
}

// A macro's keys are one step however many commands they run; while it runs, undo keys are refused.
TEST_F(Undo, AMacroRunIsOneStep) {
    Session s;
    s.type(LOAD_BASE);
    const WorksheetState before = captureState();
    s.type("D D D D {A-Q}");
    EXPECT_EQ(stringAt(7, 1), "abc");
    EXPECT_EQ(stringAt(8, 1), "def");
    EXPECT_EQ(numberAt(5, 1), 9.0);  // typed by its keys at the cursor
    const WorksheetState after = captureState();
    s.type("{C-z}");
    EXPECT_EQ(note(s), "undo: macro ALT-Q");
    EXPECT_EQ(firstDifference(captureState(), before), "");
    s.type("{C-y}");
    EXPECT_EQ(firstDifference(captureState(), after), "");
    EXPECT_EQ(journal::stepCount(), 1);
}

// Learn mode records every key, and its replay is a macro run, which refuses the undo keys: so they are
// refused while it records too, and the recording does what its replay will do.
TEST_F(Undo, UndoKeysBeepWhileLearnModeRecords) {
    Session s;
    s.type(LOAD_BASE + " D D D D D D {A-F1} '5' D");
    const int applied = journal::appliedCount();
    s.type("{C-z}");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(numberAt(7, 1), 5.0);
    s.type("{C-y}");
    EXPECT_EQ(s.bells(), 2);
    EXPECT_EQ(journal::appliedCount(), applied);
    s.type("{A-F1}");
    s.type("{C-z}");
    EXPECT_EQ(note(s), "undo: learn [7,1]");
    EXPECT_EQ(numberAt(7, 1), 5.0);
}

// Undoing every step since a save leaves the worksheet unchanged (leaving asks "exit worksheet"); redoing
// one makes it changed again; the history goes on over the save.
TEST_F(Undo, TheChangedFlagFollowsTheSavePoint) {
    Session s;
    s.type(LOAD_BASE);
    s.type("'1' D '2' D");
    EXPECT_TRUE(sheet::header().changed);
    s.type("{C-z} {C-z}");
    EXPECT_FALSE(sheet::header().changed);
    s.type("E");
    EXPECT_EQ(trimRight(s.row(24)), "Do you want to exit worksheet? - Press Y/N.");
    s.type("'n' {C-y} {C-y} 2 2 1 / 'y'");
    EXPECT_FALSE(sheet::header().changed);
    s.type("'3' D");
    s.type("{C-z}");
    EXPECT_FALSE(sheet::header().changed);  // back at what the file holds
    s.type("{C-z}");
    EXPECT_TRUE(sheet::header().changed);  // before the save: the file holds more
    EXPECT_EQ(numberAt(1, 1), 1.0);
    s.type("E");
    EXPECT_EQ(trimRight(s.row(24)), "Do you want to ignore changes to worksheet? - Press Y/N.");
    s.type("'n' {C-y}");
    EXPECT_FALSE(sheet::header().changed);
    // A change after undoing past the save point: the saved state can no longer come back.
    s.type("{C-z} '5' D {C-z}");
    EXPECT_TRUE(sheet::header().changed);
}

// A worksheet loaded starts the history; the recalculation after the load is part of the load, also
// when a macro loads it: no step, and leaving asks nothing.
TEST_F(Undo, TheRecalculationOfALoadIsNoStep) {
    Session s;
    s.type(LOAD_BASE);
    s.type("'7' D 2 2 1 'stale' /");  // saved with [1,3] = [1,1]*2 not yet worked out again
    for (const char* load : {"2 1 1 'stale' /", "{A-L}"}) {
        SCOPED_TRACE(load);
        s.type("2 1 1 'base' /");
        const int bells = s.bells();
        s.type(load);
        EXPECT_EQ(numberAt(1, 3), 14.0);
        EXPECT_FALSE(sheet::header().changed);
        s.type("{C-z}");
        EXPECT_EQ(s.bells(), bells + 1);
        EXPECT_EQ(numberAt(1, 3), 14.0);
        s.type("E");
        EXPECT_EQ(trimRight(s.row(24)), "Do you want to exit worksheet? - Press Y/N.");
        s.type("'n'");
    }
}

// At most as many steps as the global option keeps: the oldest goes first.
TEST_F(Undo, TheHistoryKeepsTheStepsTheOptionAllowsDroppingTheOldest) {
    Session s;
    s.type("9 9 '3' / E");  // the global options' undo: keep 3 steps
    EXPECT_EQ(options::get().undoSteps, 3);
    s.type(LOAD_BASE);
    s.type("'1' D '2' D '3' D '4' D");
    EXPECT_EQ(journal::stepCount(), 3);
    s.type("{C-z} {C-z} {C-z}");
    EXPECT_EQ(s.bells(), 0);
    EXPECT_EQ(numberAt(1, 1), 1.0);  // the first entry's step is gone: it stays
    EXPECT_EQ(numberAt(2, 1), 20.0);
    s.type("{C-z}");
    EXPECT_EQ(s.bells(), 1);
    // 0 keeps none: the keys only beep.
    s.type("E 'y' 9 9 '0' / E");
    s.type(LOAD_BASE);
    s.type("'1' D {C-z}");
    EXPECT_EQ(s.bells(), 2);
    EXPECT_EQ(numberAt(1, 1), 1.0);
}

// A history whose memory runs out drops its oldest steps, and a step too large for it is not kept: the
// change itself goes through whole, and the history starts again after it.
TEST_F(Undo, ShortMemoryDropsOldStepsAndNeverTheChange) {
    Session s;
    s.type(LOAD_BASE);
    journal::setMemoryLimit(4096);
    for (int i = 0; i < 20; ++i) s.type("'" + std::to_string(i + 1) + "' D");
    const int kept = journal::stepCount();
    EXPECT_LT(kept, 20);
    EXPECT_GT(kept, 5);
    EXPECT_LE(journal::bytesUsed(), size_t(4096));
    for (int i = 0; i < kept; ++i) s.type("{C-z}");
    EXPECT_EQ(s.bells(), 0);
    EXPECT_EQ(numberAt(1, 1), 1.0);  // the oldest entries' steps went first
    EXPECT_TRUE(emptyAt(20 - kept + 1, 1));
    s.type("{C-z}");
    EXPECT_EQ(s.bells(), 1);
    // Erasing 800 cells takes more than the whole limit: done, but not kept.
    s.type("3 3 2 '[1,1]' T '[5,3]' T '[1,1]' T '[40,18]' /");
    ASSERT_EQ(stringAt(39, 17), "kiwi");
    s.type("3 6 '[1,1]' T '[40,20]' /");
    EXPECT_TRUE(emptyAt(39, 17));
    s.type("{C-z}");
    EXPECT_EQ(s.bells(), 2);
    EXPECT_TRUE(emptyAt(1, 1));
    s.type("'8' D {C-z}");
    EXPECT_EQ(s.bells(), 2);
    EXPECT_TRUE(emptyAt(1, 1));
    EXPECT_LE(journal::bytesUsed(), size_t(4096));
}

// Typed values reach a table through >> as part of the entry's step; with automatic recalculation the
// table writes of the recalculation an entry caused are part of its step; a recalculation by itself (F7)
// is no step.
TEST_F(Undo, TableWritesBelongToTheStepThatCausedThem) {
    const std::string formula = "D D D D D D R R 1 '[1,1]*3>>db(^sales^,^feb^,^east^)' / H";
    {
        Session s;
        s.type("9 6 2 E");  // automatic recalculation
        s.type(LOAD_BASE);
        typeKeys(s, formula);
        const WorksheetState before = captureState();
        s.type("'50' D");
        const WorksheetState after = captureState();
        EXPECT_NE(before.tableCells, after.tableCells);
        s.type("{C-z}");
        EXPECT_EQ(firstDifference(captureState(), before), "");
        s.type("{C-y}");
        EXPECT_EQ(firstDifference(captureState(), after), "");
    }
    options::resetOptions();
    Session s;
    s.type(LOAD_BASE);
    typeKeys(s, formula);
    const WorksheetState before = captureState();
    s.type("7");
    const WorksheetState recalculated = captureState();
    EXPECT_NE(before.tableCells, recalculated.tableCells);
    s.type("{C-z}");
    EXPECT_EQ(note(s), "undo: formula [7,3]");
    EXPECT_EQ(captureState().tableCells, recalculated.tableCells);
}

TEST_F(Undo, APasteIsOneStep) {
    Session s;
    s.type(LOAD_BASE + " D D D D D D D D D");
    const WorksheetState before = captureState();
    s.backend().pushPaste("1\t2\t3\r\n4\t5\t6\r\n");
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(numberAt(11, 3), 6.0);
    const WorksheetState after = captureState();
    s.type("{C-z}");
    EXPECT_EQ(note(s), "undo: paste [10,1]:[11,3]");
    EXPECT_EQ(firstDifference(captureState(), before), "");
    s.type("{C-y}");
    EXPECT_EQ(firstDifference(captureState(), after), "");
}

// In a table view: a typed cell, a value spread onto a total's members, the minimum col width, each one
// step; the table's changed flag follows its save point.
TEST_F(Undo, TableViewStepsIncludingATotalsMembers) {
    Session s;
    s.type("2 1 'SALES' / 1");  // TABLES, view SALES, its data screen
    ASSERT_TRUE(tableview::active());
    const WorksheetState start = captureState();
    s.type("'5' D");
    EXPECT_TRUE(tables::tablesModified());
    s.type("{C-z}");
    EXPECT_EQ(firstDifference(captureState(), start), "");
    EXPECT_FALSE(tables::tablesModified());
    EXPECT_EQ(note(s), "undo: entry [2,2]");
    // Q1 (line 5) of east (col 2) is the total of jan, feb and mar: spreading writes all three.
    s.type("D D D {S-F6} '90' /");
    const WorksheetState spread = captureState();
    EXPECT_NE(firstDifference(start, spread), "");
    s.type("{C-z}");
    EXPECT_EQ(note(s), "undo: spread [5,2]");
    EXPECT_EQ(firstDifference(captureState(), start), "");
    s.type("{C-y}");
    EXPECT_EQ(firstDifference(captureState(), spread), "");
    s.type("3 5 '14' /");
    EXPECT_EQ(tables::currentTable()->minColumnWidth, 14);
    s.type("{C-z}");
    EXPECT_EQ(tables::currentTable()->minColumnWidth, 9);
    EXPECT_EQ(firstDifference(captureState(), spread), "");
    // Saved, then undone: changed again; undone back to the save: unchanged.
    s.type("2 4 'y'");
    EXPECT_FALSE(tables::tablesModified());
    s.type("{C-z}");
    EXPECT_TRUE(tables::tablesModified());
    s.type("{C-y}");
    EXPECT_FALSE(tables::tablesModified());
}

}  // namespace
