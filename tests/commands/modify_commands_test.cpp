// The modify commands: references that follow moved data or become invalid, insert and delete limits,
// copies with repetition and skipped source cells, moves, widths, alignment on commas and string cells;
// a random walk of structural changes checked against a plain model of the grid; the commands through
// the MODIFY menu as a user types them.
#include "commands/modify_commands.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/values.h"
#include "commands/display.h"
#include "console/screen.h"
#include "platform/headless_backend.h"
#include "sheet/number_format.h"
#include "sheet/worksheet.h"
#include "support/cells.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/table_files.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;

// Notes every message shown; messages are answered at once.
struct MessageBackend : platform::HeadlessBackend {
    // Filled in the order the messages came up, with the prompt and the blanks before it cut off,
    // so tests compare the bare text.
    std::vector<std::string> messages;
    MessageBackend() { setAutoKey(console::BiosKey{0x39, ' '}); }
    // A message counts only if the program waits for a key while the prompt stands in row 24. Two
    // reads under one prompt would note it twice, so the message counts in the tests also show
    // that one key ends a message.
    console::BiosKey readKey() override {
        std::string row = console::rowText(24);
        size_t at = row.find("press any key to go on");
        // Reads for ordinary input find no prompt in the row and pass through unrecorded.
        if (at != std::string::npos) {
            row.resize(at);
            while (!row.empty() && row.back() == ' ') row.pop_back();
            messages.push_back(row);
        }
        return platform::HeadlessBackend::readKey();
    }
};

// The tests count on the default worksheet of 40 lines and 20 cols, each col 9 wide; the literal
// numbers below come from that.
struct ModifyTest : testing_support::WorksheetTest<MessageBackend> {
    // Evaluates the cell before reading it, for tests that moved cells or changed an operand since
    // the formula was last computed.
    static double evaluated(int line, int col) {
        evaluateAt(line, col);
        return valueAt(line, col);
    }
    // Counts stored cells of whatever kind; a cell word of 0 is an empty cell. The corners must be
    // in order, since a reversed block runs no loop and counts 0.
    static int cellsIn(sheet::Block b) {
        int n = 0;
        for (int l = b.line1; l <= b.line2; ++l)
            for (int c = b.col1; c <= b.col2; ++c) n += sheet::cellWord(l, c) != 0;
        return n;
    }
};

// ---- References through insertions and deletions.

TEST_F(ModifyTest, InsertedLinesAboveKeepReferencesOnTheirData) {
    putNumber(6, 1, 7);
    putNumber(2, 3, 5);
    putFormula(5, 1, "[+1,+0]+[2,3]");
    ASSERT_EQ(sourceAt(5, 1), "[+1,+0]+[2,3]");
    ASSERT_TRUE(sheet::insertLines(3, 0));
    EXPECT_EQ(sheet::header().lineCount, 43);
    EXPECT_EQ(sourceAt(8, 1), "[+1,+0]+[5,3]");
    EXPECT_EQ(valueAt(9, 1), 7);
    EXPECT_EQ(valueAt(5, 3), 5);
    EXPECT_EQ(cellsIn(sheet::Block{1, 1, 4, sheet::DEFAULT_COLS}), 0);
    EXPECT_EQ(evaluated(8, 1), 12);
    // Lines between the formula and its target stretch the relative offset.
    ASSERT_TRUE(sheet::insertLines(2, 8));
    EXPECT_EQ(sourceAt(8, 1), "[+3,+0]+[5,3]");
    EXPECT_EQ(evaluated(8, 1), 12);
}

TEST_F(ModifyTest, DeletedTargetsBecomeInvalid) {
    struct Case {
        const char* formula;
        int line1, line2;
        const char* after;
    } cases[] = {
        {"[5,2]+1", 5, 5, "[ERR]+1"},
        {"[+4,+1]+1", 5, 5, "[ERR]+1"},
        {"[+9,+1]+1", 5, 5, "[+8,+1]+1"},
        {"[40,2]+1", 40, 40, "[ERR]+1"},   // the last line: nothing moves over it
        {"[30,2]+1", 10, 35, "[ERR]+1"},   // deleted, below where the rest moved to
        {"[38,2]+1", 10, 35, "[12,2]+1"},
        {"sum([3,2]:[8,2])", 5, 6, "sum([3,2]:[6,2])"},
        {"sum([3,2]:[8,2])", 8, 9, "sum([3,2]:[ERR])"},
    };
    for (const Case& c : cases) {
        // Each case needs all 40 lines and no cells from the case before, as its line numbers
        // count from that state.
        ASSERT_TRUE(sheet::createWorksheet(sheet::DEFAULT_LINES, sheet::DEFAULT_COLS));
        putFormula(1, 1, c.formula);
        ASSERT_TRUE(sheet::deleteLines(c.line1, c.line2));
        EXPECT_EQ(sourceAt(1, 1), c.after) << c.formula << " deleting " << c.line1 << ".." << c.line2;
        // One invalid reference is enough to make the whole formula undefined; the other cases
        // read empty cells and must still give a value.
        bool invalid = std::string(c.after).find("[ERR]") != std::string::npos;
        EXPECT_EQ(values::isUndefined(evaluated(1, 1)), invalid) << c.formula;
        // Growing the worksheet again brings no target back.
        ASSERT_TRUE(sheet::insertLines(c.line2 - c.line1 + 1, sheet::header().lineCount));
        // The lines added at the end bring the count back to 40, so a target number such as 40
        // exists again. The reference must stay invalid all the same.
        EXPECT_EQ(sourceAt(1, 1), c.after);
    }
}

TEST_F(ModifyTest, AFormulaMovedUpByADeletionKeepsItsData) {
    putNumber(12, 3, 4);
    putFormula(20, 1, "[-8,+2]*2+[-10,+0]");
    ASSERT_TRUE(sheet::deleteLines(10, 11));
    EXPECT_EQ(sheet::header().lineCount, 38);
    // The second target, (10,1), was empty but stood on a deleted line. Losing the position makes
    // a reference invalid, whether or not it held data.
    EXPECT_EQ(sourceAt(18, 1), "[-8,+2]*2+[ERR]");
    EXPECT_EQ(valueAt(10, 3), 4);
    EXPECT_EQ(cellsIn(sheet::Block{39, 1, 40, sheet::DEFAULT_COLS}), 0);
}

// A worksheet keeps at least one line. Growing it back to 40 lines then shows that the old cell in
// (40,20) was really removed and not just cut off by the smaller line count.
TEST_F(ModifyTest, DeletingEveryLineLeavesOneEmptyLine) {
    putNumber(1, 1, 1);
    putNumber(40, 20, 2);
    ASSERT_TRUE(sheet::deleteLines(1, 40));
    EXPECT_EQ(sheet::header().lineCount, 1);
    EXPECT_EQ(sheet::cellWord(1, 1), 0u);
    ASSERT_TRUE(sheet::insertLines(39, 1));
    EXPECT_EQ(sheet::cellWord(40, 20), 0u);
}

// The line limit depends on the number of cols and the col limit on the number of lines, so each
// half builds a worksheet close to one of them.
TEST_F(ModifyTest, LineAndColLimits) {
    ASSERT_TRUE(sheet::createWorksheet(3270, 20));
    ASSERT_EQ(sheet::maxLines(), 3276);
    // 3270 + 7 = 3277 is one line over the limit of 3276 and must leave the count alone; the 6
    // lines inserted next reach the limit exactly and are accepted.
    EXPECT_FALSE(sheet::showMoveResult(sheet::insertLines(7, 0)));
    EXPECT_EQ(sheet::header().lineCount, 3270);
    ASSERT_TRUE(sheet::insertLines(6, 0));
    EXPECT_EQ(sheet::header().lineCount, 3276);

    ASSERT_TRUE(sheet::createWorksheet(9000, 7));
    ASSERT_EQ(sheet::maxCols(), 7);
    EXPECT_FALSE(sheet::showMoveResult(sheet::insertCols(1, 3)));
    EXPECT_EQ(sheet::header().colCount, 7);
    // Texts are compared letter by letter, in the order shown. The successful insertion between
    // the two refusals must add no message.
    EXPECT_EQ(backend.messages, (std::vector<std::string>{"number of lins too big.", "number of cols too big."}));

    // Counts of zero or less are answered with a bell each. The counter is cleared first, so that
    // earlier bells do not enter into the 3.
    backend.resetBells();
    EXPECT_FALSE(sheet::showMoveResult(sheet::insertLines(0, 1)));
    EXPECT_FALSE(sheet::showMoveResult(sheet::insertLines(-3, 1)));
    EXPECT_FALSE(sheet::showMoveResult(sheet::insertCols(0, 1)));
    EXPECT_EQ(backend.bells(), 3);
    EXPECT_EQ(sheet::header().lineCount, 9000);
}

// Widths and formats belong to the col and must travel with it: cols 3 and 4 become 5 and 6 when
// two cols are put in after col 2, and come back when cols 2 and 3 are deleted.
TEST_F(ModifyTest, InsertAndDeleteColsCarryWidthsFormatsAndReferences) {
    ASSERT_TRUE(sheet::setColumnWidth(3, 5));
    ASSERT_TRUE(sheet::setColumnFormat(3, sheet::makeFormat(sheet::FORMAT_FIXED, 2)));
    ASSERT_TRUE(sheet::setColumnWidth(4, 7));
    // The start positions are sums of the widths, so they are brought up to date after widths are
    // set one by one.
    sheet::recomputeColumnStarts();
    putNumber(1, 4, 8);
    putFormula(2, 1, "[1,4]+[1,2]");
    ASSERT_TRUE(sheet::insertCols(2, 2));
    EXPECT_EQ(sheet::header().colCount, 22);
    // A new col starts with the default width and no format; it must not keep those of the col
    // that stood here before.
    EXPECT_EQ(sheet::columnWidth(3), sheet::DEFAULT_WIDTH);
    EXPECT_EQ(sheet::columnFormat(3), 0);
    EXPECT_EQ(sheet::columnWidth(5), 5);
    EXPECT_EQ(sheet::columnFormat(5), sheet::makeFormat(sheet::FORMAT_FIXED, 2));
    EXPECT_EQ(sheet::columnWidth(6), 7);
    // The start of a col is the sum of the widths to its left: cols 1 to 4 at 9 each and the moved
    // col 5 at 5 make 41.
    EXPECT_EQ(sheet::columnStart(6), 9 + 9 + 9 + 9 + 5);
    EXPECT_EQ(sourceAt(2, 1), "[1,6]+[1,2]");

    // This takes out the old col 2, target of the second reference, and one of the inserted cols.
    // The first reference moves back from col 6 to col 4.
    ASSERT_TRUE(sheet::deleteCols(2, 3));
    EXPECT_EQ(sheet::header().colCount, 20);
    EXPECT_EQ(sourceAt(2, 1), "[1,4]+[ERR]");
    EXPECT_EQ(sheet::columnWidth(3), 5);
    EXPECT_EQ(sheet::columnWidth(4), 7);
    EXPECT_EQ(valueAt(1, 4), 8);
}

TEST_F(ModifyTest, NoRoomForTheMovedCellsChangesNothing) {
    putNumber(31, 1, 5);
    putFormula(2, 2, "[31,1]");
    // Take the arena down to what the cell store will not use; the line moving to 32 needs a new node.
    int64_t units = int64_t(arena::highEnd()) - int64_t(arena::lowEnd());
    (void)arena::allocLow(size_t(units - 100) * arena::UNIT);
    // The insertion must find out about the missing room before it changes anything: line count,
    // cells and formula text are all checked for their old state.
    EXPECT_FALSE(sheet::showMoveResult(sheet::insertLines(1, 0)));
    EXPECT_EQ(sheet::header().lineCount, sheet::DEFAULT_LINES);
    EXPECT_EQ(valueAt(31, 1), 5);
    EXPECT_EQ(sourceAt(2, 2), "[31,1]");
    // The large block taken above is not given back, so the arena is set up anew with 4 MiB.
    arena::initArena(size_t(4) << 20);
}

TEST_F(ModifyTest, NoRoomForTheNewColsSettingsChangesNothing) {
    putNumber(1, 20, 5);
    // No cell moves, but cols from 32 on need new nodes for their widths, which the arena can no longer
    // give.
    int64_t units = int64_t(arena::highEnd()) - int64_t(arena::lowEnd());
    (void)arena::allocLow(size_t(units - 100) * arena::UNIT);
    // The insertion goes after the last col, so the cell in col 20 stays put and the failure can
    // only come from the settings of the new cols 21 to 40.
    EXPECT_FALSE(sheet::showMoveResult(sheet::insertCols(20, 20)));
    EXPECT_EQ(sheet::header().colCount, sheet::DEFAULT_COLS);
    EXPECT_EQ(valueAt(1, 20), 5);
    EXPECT_EQ(sheet::columnWidth(20), sheet::DEFAULT_WIDTH);
    arena::initArena(size_t(4) << 20);
}

// ---- Moves.

TEST_F(ModifyTest, MoveLines) {
    for (int l = 1; l <= 10; ++l) putNumber(l, 1, l);
    putFormula(20, 1, "[5,1]+[7,1]");
    EXPECT_FALSE(sheet::showMoveResult(sheet::moveLines(5, 7, 6)));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"cannot move"});
    EXPECT_EQ(valueAt(6, 1), 6);

    ASSERT_TRUE(sheet::moveLines(5, 7, 2));
    const double up[] = {1, 2, 5, 6, 7, 3, 4, 8, 9, 10};
    for (int l = 1; l <= 10; ++l) EXPECT_EQ(valueAt(l, 1), up[l - 1]) << "line " << l;
    EXPECT_EQ(sheet::header().lineCount, sheet::DEFAULT_LINES);
    EXPECT_EQ(sourceAt(20, 1), "[3,1]+[5,1]");

    ASSERT_TRUE(sheet::moveLines(1, 2, 9));
    const double down[] = {5, 6, 7, 3, 4, 8, 9, 1, 2, 10};
    for (int l = 1; l <= 10; ++l) EXPECT_EQ(valueAt(l, 1), down[l - 1]) << "line " << l;
    EXPECT_EQ(sourceAt(20, 1), "[1,1]+[3,1]");
}

// A block move rewrites references from anywhere in the worksheet to its cells, and makes those to
// overwritten cells invalid. In the first move (1,1) goes to (3,2), (1,2) to (3,3) and the formula
// in (1,3) to (3,4).
TEST_F(ModifyTest, MoveBlockOverwritesAndFollows) {
    putNumber(1, 1, 1);
    putNumber(1, 2, 2);
    putNumber(3, 3, 3);
    putFormula(10, 1, "[1,1]+[1,2]+[3,3]");
    putFormula(1, 3, "[+0,-2]");
    ASSERT_TRUE(sheet::moveBlockInside(sheet::Block{1, 1, 1, 3}, 3, 2));
    // The third reference meant the 3 that stood in (3,3). That cell now holds the moved 2, yet
    // the reference must turn invalid and not pick up the newcomer.
    EXPECT_EQ(sourceAt(10, 1), "[3,2]+[3,3]+[ERR]");
    // The moved formula still points at the cell that moved with it.
    EXPECT_EQ(sourceAt(3, 4), "[+0,-2]");
    EXPECT_EQ(valueAt(3, 3), 2);
    EXPECT_EQ(cellsIn(sheet::Block{1, 1, 1, 3}), 0);

    // One col to the right, over itself.
    ASSERT_TRUE(sheet::moveBlock(sheet::Block{3, 2, 3, 4}, 3, 3));
    // Source and destination share cols 3 and 4. Those cells are moved, not destroyed, so the
    // references follow them; treating the shared cells as overwritten would give [ERR] here.
    EXPECT_EQ(sourceAt(10, 1), "[3,3]+[3,4]+[ERR]");
    EXPECT_EQ(valueAt(3, 3), 1);
    EXPECT_EQ(valueAt(3, 4), 2);
    EXPECT_EQ(sourceAt(3, 5), "[+0,-2]");

    EXPECT_FALSE(sheet::showMoveResult(sheet::moveBlockInside(sheet::Block{1, 1, 2, 2}, 40, 1)));
    EXPECT_FALSE(sheet::showMoveResult(sheet::moveBlockInside(sheet::Block{1, 1, 2, 2}, 1, 20)));
    EXPECT_EQ(backend.messages, std::vector<std::string>(2, "attempting to move ouside worksheet"));
}

// The stored formula is the same for several cells, but the outcome depends on where each cell
// stood and what it pointed at. A rewrite done once on the shared record would give all of them
// the same result.
TEST_F(ModifyTest, CellsSharingOneFormulaRewriteEachByItsOwnTargets) {
    // One stored formula for all of them: each points at its right neighbour.
    for (int l : {1, 2, 3, 4, 5, 10}) putFormula(l, 1, "[+0,+1]");
    // Without this check the test could pass with separate records and would say nothing about
    // sharing.
    ASSERT_EQ(sheet::formulaRecord(sheet::cellWord(1, 1))->formula, sheet::formulaRecord(sheet::cellWord(10, 1))->formula);
    ASSERT_TRUE(sheet::moveBlock(sheet::Block{1, 1, 4, 1}, 3, 2));
    // Lines 1 and 2 of col 2 stay; lines 3 and 4 of col 2 were overwritten by the move.
    EXPECT_EQ(sourceAt(3, 2), "[-2,+0]");
    EXPECT_EQ(sourceAt(4, 2), "[-2,+0]");
    // The formula from (3,1) pointed at (3,2), which the one from (1,1) has overwritten. The same
    // happened to the target of (5,1), a cell that did not move at all.
    EXPECT_EQ(sourceAt(5, 2), "[ERR]");
    EXPECT_EQ(sourceAt(6, 2), "[ERR]");
    EXPECT_EQ(sourceAt(5, 1), "[ERR]");
    EXPECT_EQ(sourceAt(10, 1), "[+0,+1]");
}

// ---- Copies.

TEST_F(ModifyTest, OneCellCopiedOverABlockFillsEveryCell) {
    // Both the input mark and the number format are set, so that a copy dropping either one is
    // noticed.
    uint16_t flags = uint16_t(cell_flags::INPUT | sheet::makeFormat(sheet::FORMAT_DOLLAR, 2));
    putNumber(1, 1, 4.5, flags);
    ASSERT_TRUE(sheet::copyBlock(sheet::Block{1, 1, 1, 1}, sheet::Corner{5, 2}, sheet::Corner{7, 5}, false));
    // The destination has 3 lines by 4 cols. The counted block is one cell larger on every side,
    // so a copy running over the edge would raise the 12.
    EXPECT_EQ(cellsIn(sheet::Block{4, 1, 8, 6}), 12);
    for (int l = 5; l <= 7; ++l) {
        for (int c = 2; c <= 5; ++c) {
            EXPECT_EQ(valueAt(l, c), 4.5);
            EXPECT_EQ(flagsAt(l, c), flags);
        }
    }
    // A destination that holds the source leaves the source cell alone.
    putText(20, 2, "x");
    ASSERT_TRUE(sheet::copyBlock(sheet::Block{20, 2, 20, 2}, sheet::Corner{19, 1}, sheet::Corner{21, 3}, false));
    // Eight copies and the source itself.
    EXPECT_EQ(cellsIn(sheet::Block{19, 1, 21, 3}), 9);
}

// The destination begins inside the source. Repetitions go to cols 2 and 3, then 4 and 5; col 2
// belongs to the source and is skipped. Were it overwritten with the 1 from col 1, the second
// repetition would read that 1 and col 5 would end as 1 instead of 2.
TEST_F(ModifyTest, RepeatedCopiesNeverReadOverwrittenSourceCells) {
    putNumber(1, 1, 1);
    putNumber(1, 2, 2);
    ASSERT_TRUE(sheet::copyBlock(sheet::Block{1, 1, 1, 2}, sheet::Corner{1, 2}, sheet::Corner{1, 5}, false));
    const double expected[] = {1, 2, 2, 1, 2};
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(valueAt(1, c), expected[c - 1]) << "col " << c;
    // A remainder smaller than the source is not filled; a destination too small copies nothing.
    ASSERT_TRUE(sheet::copyBlock(sheet::Block{1, 1, 2, 2}, sheet::Corner{10, 1}, sheet::Corner{14, 3}, false));
    EXPECT_EQ(cellsIn(sheet::Block{10, 1, 13, 2}), 4);  // line 2 of the source is empty
    EXPECT_EQ(cellsIn(sheet::Block{14, 1, 14, 3}) + cellsIn(sheet::Block{10, 3, 14, 3}), 0);
    // One cell cannot take a source two cols wide. This still counts as success and shows no
    // message.
    ASSERT_TRUE(sheet::copyBlock(sheet::Block{1, 1, 1, 2}, sheet::Corner{20, 1}, sheet::Corner{20, 1}, false));
    EXPECT_EQ(cellsIn(sheet::Block{20, 1, 20, 2}), 0);
}

TEST_F(ModifyTest, CopiedFormulasShiftRelativePartsAndAreEvaluated) {
    putNumber(1, 1, 1);
    putNumber(4, 4, 10);
    putFormula(2, 2, "[-1,+0]+[1,1]+[r1,1]");
    // An empty second corner asks for a single copy, as large as the source.
    ASSERT_TRUE(sheet::copyBlock(sheet::Block{2, 2, 2, 2}, sheet::Corner{5, 4}, sheet::Corner{}, false));
    EXPECT_EQ(sourceAt(5, 4), "[-1,+0]+[1,1]+[-1,1]");
    EXPECT_EQ(valueAt(5, 4), 11);  // the copy was evaluated: [4,4] + [1,1] + the empty [4,1]
    // A relative part that would end outside the worksheet becomes invalid.
    ASSERT_TRUE(sheet::copyBlock(sheet::Block{2, 2, 2, 2}, sheet::Corner{1, 3}, sheet::Corner{}, false));
    EXPECT_EQ(sourceAt(1, 3), "[ERR]+[1,1]+[ERR]");
    EXPECT_TRUE(values::isUndefined(valueAt(1, 3)));

    EXPECT_FALSE(sheet::copyBlock(sheet::Block{1, 1, 2, 2}, sheet::Corner{40, 1}, sheet::Corner{}, false));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"attempting to copy ouside worksheet"});
}

// The last argument asks for values in place of formulas: the result 12 and the joined text arrive
// as plain input, without the two decimals of the source.
TEST_F(ModifyTest, CopyValuesStoresConstantsWithoutFormat) {
    putNumber(1, 2, 6);
    putFormula(1, 1, "[1,2]*2", sheet::makeFormat(sheet::FORMAT_FIXED, 2));
    putFormula(2, 1, "@'ab'|'c'");
    putNumber(3, 5, 9);  // under the empty source cell (3, 1)
    ASSERT_TRUE(sheet::copyBlock(sheet::Block{1, 1, 3, 1}, sheet::Corner{1, 5}, sheet::Corner{}, true));
    EXPECT_EQ(flagsAt(1, 5), cell_flags::INPUT);
    EXPECT_EQ(valueAt(1, 5), 12);
    EXPECT_EQ(flagsAt(2, 5), cell_flags::STRING_INPUT);
    EXPECT_EQ(textAt(2, 5), "abc");
    // An empty source cell is copied too and clears what stood at its destination.
    EXPECT_EQ(sheet::cellWord(3, 5), 0u);
    // The copy is a constant: changing the source does not reach it.
    putNumber(1, 2, 1);
    EXPECT_EQ(evaluated(1, 1), 2);
    EXPECT_EQ(valueAt(1, 5), 12);
}

// The last argument is the final line to fill; 0 asks for one copy. Cells in cols 1, 10 and 20
// show that the whole width is taken.
TEST_F(ModifyTest, CopyLinesTakesEveryColAndStopsAtTheLastLine) {
    putNumber(1, 1, 1);
    putNumber(1, 20, 20);
    putNumber(2, 10, 2);
    ASSERT_TRUE(sheet::copyLines(1, 2, 39, 0));
    EXPECT_EQ(valueAt(39, 1), 1);
    EXPECT_EQ(valueAt(39, 20), 20);
    EXPECT_EQ(valueAt(40, 10), 2);
    ASSERT_TRUE(sheet::copyLines(1, 2, 40, 0));
    EXPECT_EQ(valueAt(40, 20), 20);
    EXPECT_EQ(sheet::cellWord(41, 10), 0u);
    ASSERT_TRUE(sheet::copyLines(2, 2, 10, 12));
    EXPECT_EQ(cellsIn(sheet::Block{10, 1, 12, 20}), 3);
}

// Erasing empties a position without destroying it, so unlike a deletion or an overwriting move it
// leaves the reference valid.
TEST_F(ModifyTest, EraseLeavesReferencesAlone) {
    putNumber(2, 2, 3);
    putFormula(1, 1, "[2,2]");
    // All three marks are cleared first, so that finding them set below can only be the work of
    // eraseBlock.
    sheet::setChanged(false);
    sheet::setRecalcNeeded(false);
    sheet::setOrderDirty(false);
    // The corners are given in reverse; the command has to order them, or (2,2) would not be
    // reached.
    sheet::eraseBlock(sheet::Block{3, 3, 2, 2});
    EXPECT_EQ(sheet::cellWord(2, 2), 0u);
    EXPECT_EQ(sourceAt(1, 1), "[2,2]");
    EXPECT_TRUE(sheet::header().changed && sheet::header().recalcNeeded && sheet::header().orderDirty);
}

// ---- Widths and string cells.

TEST_F(ModifyTest, WidthsStayWithinOneTo72) {
    // The first and last col are given in reverse here too. Both 2 and 3 must get the width, and
    // the start positions must follow without a separate call.
    EXPECT_TRUE(sheet::setColumnWidths(3, 2, 72));
    EXPECT_EQ(sheet::columnWidth(2), 72);
    EXPECT_EQ(sheet::columnStart(4), 9 + 72 + 72);
    // This would make 73. The refusals below would both give width 0, one set directly and one by
    // narrowing a col of width 1.
    EXPECT_FALSE(sheet::changeColumnWidth(2, 1));
    EXPECT_FALSE(sheet::setColumnWidths(4, 4, 0));
    EXPECT_TRUE(sheet::setColumnWidths(4, 4, 1));
    EXPECT_FALSE(sheet::changeColumnWidth(4, -1));
    EXPECT_TRUE(sheet::changeColumnWidth(5, 1));
    EXPECT_EQ(sheet::columnWidth(5), 10);
    EXPECT_EQ(sheet::columnWidth(4), 1);
    EXPECT_EQ(backend.messages, std::vector<std::string>(3, "column width zero or too big."));
}

// Each comma ends a col and counts into its width: "ab," gives 3, "cde," 4 and "f," 2. The
// worksheet shrinks to 3 cols and its cells are cleared, including the unrelated one in (5,5).
TEST_F(ModifyTest, AlignColumnsOnTheCommasOfLineOne) {
    putText(1, 1, "ab,cde,f,");
    putNumber(5, 5, 1);
    ASSERT_TRUE(sheet::alignColumns());
    EXPECT_EQ(sheet::header().colCount, 3);
    EXPECT_EQ(sheet::columnWidth(1), 3);
    EXPECT_EQ(sheet::columnWidth(2), 4);
    EXPECT_EQ(sheet::columnWidth(3), 2);
    EXPECT_EQ(sheet::columnStart(4), 9);
    // The search goes on from the given position, so it starts just before the first cell.
    int line = 1, col = 0;
    EXPECT_FALSE(sheet::nextNonEmptyCell(line, col));

    // More commas than cols: cols are added. The text after the last comma counts for nothing.
    putText(1, 1, ",,,,a");
    ASSERT_TRUE(sheet::alignColumns());
    EXPECT_EQ(sheet::header().colCount, 4);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(sheet::columnWidth(c), 1);

    // Without a comma nothing happens.
    putText(1, 1, "abc");
    ASSERT_TRUE(sheet::alignColumns());
    EXPECT_EQ(sheet::header().colCount, 4);
    // The text survives here, whereas a line with commas is cleared along with the other cells.
    EXPECT_EQ(textAt(1, 1), "abc");
}

// The text is stripped of its blanks to 4 characters and placed anew in the col width of 9: no
// blank in front for the left, 2 for the centre and 5 for the right.
TEST_F(ModifyTest, StringCellsActOnConstantTextsOnly) {
    struct Case {
        sheet::StringMode mode;
        const char* expected;
    } cases[] = {
        {sheet::StringMode::LEFT, "ab c"},
        {sheet::StringMode::CENTER, "  ab c"},      // (9 - 4) div 2
        {sheet::StringMode::RIGHT, "     ab c"},
    };
    for (const Case& c : cases) {
        putText(1, 1, "   ab c  ");
        putText(1, 2, "   ab c  ");  // the same text, shared with the cell outside the block
        sheet::stringCells(c.mode, sheet::Block{1, 1, 1, 1});
        EXPECT_EQ(textAt(1, 1), c.expected);
        // The neighbour keeps its leading blanks, which shows that the shared text was not changed
        // in place. Its trailing blanks read back as missing too, so their loss is not the
        // command's doing.
        EXPECT_EQ(textAt(1, 2), "   ab c");
    }
    putText(2, 1, " 12.5 ");
    putText(2, 2, "1x");
    putFormula(2, 3, "@'  q'");
    putNumber(2, 4, 7);
    // Only a text that reads entirely as a number is converted: " 12.5 " becomes input with the
    // value 12.5, "1x" stays a string.
    sheet::stringCells(sheet::StringMode::NUMBER, sheet::Block{2, 1, 2, 5});
    EXPECT_EQ(flagsAt(2, 1), cell_flags::INPUT);
    EXPECT_EQ(valueAt(2, 1), 12.5);
    EXPECT_EQ(textAt(2, 2), "1x");
    sheet::stringCells(sheet::StringMode::LEFT, sheet::Block{2, 1, 2, 5});
    EXPECT_EQ(textAt(2, 3), "  q");  // a formula's text is its own
    EXPECT_EQ(valueAt(2, 4), 7);
    // An empty cell inside the block must not become a stored cell.
    EXPECT_EQ(sheet::cellWord(2, 5), 0u);
}

// ---- A random walk of structural changes against a model of the grid.
//
// Every position of the model holds an identity; a formula holds its references as the identities of
// their targets, or INVALID. Inserting makes new identities, deleting and overwriting by a move destroy
// them, a copy replaces a position's content but keeps its identity (references to that place are not
// rewritten), and the copy's own references are placed again from their stored form.

constexpr int INVALID = -1;

// Insertions, deletions and moves need only the target, since a reference follows it whether
// relative or not. The two flags matter in copies, where relative parts shift and absolute ones
// stay.
struct ModelRef {
    int target;  // identity, or INVALID
    bool lineRelative, colRelative;
};
// The tag is unique within a walk, so content that ends up in the wrong cell shows even where the
// references happen to agree.
struct ModelCell {
    int kind = 0;  // 0 empty, 1 number, 2 formula
    int tag = 0;   // the number, or the formula's constant
    std::vector<ModelRef> refs;
};

// The grid says which identity stands where, and the cells say what each identity holds. Moving
// data means rearranging identities; contents and references need no change for that.
struct Model {
    std::vector<std::vector<int>> id;  // [line - 1][col - 1]
    std::vector<ModelCell> cells;      // by identity
    // Identities are indexes into cells and are not reused, so a destroyed one cannot come to mean
    // a new cell. Adding one may reallocate cells, so a reference into that vector must not be
    // held across this call.
    int fresh() {
        cells.emplace_back();
        return int(cells.size()) - 1;
    }
    int lines() const { return int(id.size()); }
    // Reads the first line, so the grid must not be empty.
    int cols() const { return int(id[0].size()); }
    // Gives the position counted from 1, as the worksheet counts. If the identity no longer stands
    // in the grid, line and col are left unset.
    bool find(int identity, int& line, int& col) const {
        for (int l = 0; l < lines(); ++l)
            for (int c = 0; c < cols(); ++c)
                if (id[size_t(l)][size_t(c)] == identity) {
                    line = l + 1;
                    col = c + 1;
                    return true;
                }
        return false;
    }
    // Makes each reference to a destroyed position invalid. It has to run before the identity
    // leaves the grid or is replaced in it.
    void forget(int identity) {
        for (ModelCell& cell : cells)
            for (ModelRef& r : cell.refs)
                if (r.target == identity) r.target = INVALID;
    }
};

// Applies each random change to the worksheet and to the model, then compares the two cell by
// cell.
struct ModifyProperty : ModifyTest {
    Model model;
    // Seeded per walk. The distributions of the standard library may differ between
    // implementations, so a seed repeats its walk only with the same library.
    std::mt19937 rng;
    int nextTag = 100;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // All identities exist before the first cell is filled, because a formula may refer to cells
    // further on, or to itself. An assertion that fails in here leaves only this function, so the
    // caller has to look at HasFailure.
    void build(int lines, int cols) {
        ASSERT_TRUE(sheet::createWorksheet(lines, cols));
        model = Model{};
        model.id.assign(size_t(lines), std::vector<int>(size_t(cols)));
        for (auto& row : model.id)
            for (int& v : row) v = model.fresh();
        for (int l = 1; l <= lines; ++l) {
            for (int c = 1; c <= cols; ++c) {
                // Of ten rolls, two leave the cell empty, two give a number and six a formula.
                int roll = pick(0, 9);
                ModelCell& cell = model.cells[size_t(model.id[size_t(l - 1)][size_t(c - 1)])];
                cell.tag = nextTag++;
                if (roll < 2) continue;
                if (roll < 4) {
                    cell.kind = 1;
                    putNumber(l, c, cell.tag);
                    continue;
                }
                cell.kind = 2;
                std::string text;
                for (int k = pick(1, 2); k > 0; --k) {
                    int tl = pick(1, lines), tc = pick(1, cols);
                    ModelRef r{model.id[size_t(tl - 1)][size_t(tc - 1)], pick(0, 1) == 1, pick(0, 1) == 1};
                    auto part = [](bool relative, int target, int base) {
                        if (!relative) return std::to_string(target);
                        int d = target - base;
                        return (d < 0 ? "-" : "+") + std::to_string(d < 0 ? -d : d);
                    };
                    text += "[" + part(r.lineRelative, tl, l) + "," + part(r.colRelative, tc, c) + "]+";
                    cell.refs.push_back(r);
                }
                // The tag closes the formula, as in "[+1,2]+[3,-1]+105"; check() finds it again
                // after the last plus sign.
                text += std::to_string(cell.tag);
                putFormula(l, c, text);
            }
        }
    }

    // Where each reference of the formula at (line, col) points now, or INVALID.
    std::vector<std::pair<int, int>> actualTargets(int line, int col) {
        std::vector<std::pair<int, int>> out;
        // Reads the stored references rather than the text, so the comparison does not depend on
        // how they are printed.
        Handle entry = sheet::formulaRecord(sheet::cellWord(line, col))->formula;
        for (int i = 0; i < sheet::formulaRefCount(entry); ++i) {
            sheet::CellRef r = sheet::formulaRef(entry, i);
            sheet::CellRef a = resolveRef(r, line, col);
            // A reference resolving to a place outside the worksheet counts as invalid, just like
            // one marked so.
            bool bad = r.invalid() || a.line < 1 || a.line > sheet::header().lineCount || a.col < 1 || a.col > sheet::header().colCount;
            out.push_back(bad ? std::make_pair(INVALID, INVALID) : std::make_pair(int(a.line), int(a.col)));
        }
        return out;
    }

    // Compares size, kind, number or tag, and the target of each reference. Results of formulas
    // are left out, since random references may form circles.
    void check(const std::string& step) {
        // The sizes must agree before the loops, because worksheet positions are used as indexes
        // into the model.
        ASSERT_EQ(sheet::header().lineCount, model.lines()) << step;
        ASSERT_EQ(sheet::header().colCount, model.cols()) << step;
        for (int l = 1; l <= sheet::header().lineCount; ++l) {
            for (int c = 1; c <= sheet::header().colCount; ++c) {
                const ModelCell& m = model.cells[size_t(model.id[size_t(l - 1)][size_t(c - 1)])];
                std::string where = step + " at [" + std::to_string(l) + "," + std::to_string(c) + "]";
                const sheet::CellKind cell = sheet::cellKind(l, c);
                int kind = !cell.stored ? 0 : (cell.flags & cell_flags::FORMULA) ? 2 : 1;
                ASSERT_EQ(kind, m.kind) << where;
                if (kind == 1) {
                    EXPECT_EQ(valueAt(l, c), m.tag) << where;
                }
                if (kind != 2) continue;
                std::string placeholder(
                    sheet::formulaPlaceholderText(sheet::formulaRecord(sheet::cellWord(l, c))->formula));
                EXPECT_EQ(placeholder.substr(placeholder.rfind('+') + 1), std::to_string(m.tag)) << where;
                std::vector<std::pair<int, int>> actual = actualTargets(l, c);
                // Stops here if the counts differ, as the loop below uses one index for both
                // lists.
                ASSERT_EQ(actual.size(), m.refs.size()) << where;
                for (size_t i = 0; i < actual.size(); ++i) {
                    std::pair<int, int> expected{INVALID, INVALID};
                    int tl, tc;
                    // The expected place is looked up by identity, so it is wherever the changes
                    // have carried that cell by now.
                    if (m.refs[i].target != INVALID && model.find(m.refs[i].target, tl, tc)) expected = {tl, tc};
                    EXPECT_EQ(actual[i], expected) << where << " reference " << i << ": " << sourceAt(l, c);
                }
            }
        }
    }

    // Model operations, mirroring the worksheet's.
    void modelInsertLines(int n, int after) {
        // The number of lines kept in front is also the index to insert at, so after = 0 puts the
        // new line at the top.
        for (int i = 0; i < n; ++i) {
            std::vector<int> row(size_t(model.cols()));
            for (int& v : row) v = model.fresh();
            model.id.insert(model.id.begin() + after, row);
        }
    }
    void modelDeleteLines(int l1, int l2) {
        // The identities are forgotten first, as the erase below removes the only record of what
        // stood on these lines.
        for (int l = l1; l <= l2; ++l)
            for (int v : model.id[size_t(l - 1)]) model.forget(v);
        // Lines l1 to l2 are the indexes l1 - 1 to l2 - 1, and the end of an erased range is
        // exclusive, hence l2.
        model.id.erase(model.id.begin() + (l1 - 1), model.id.begin() + l2);
        if (model.id.empty()) {
            model.id.emplace_back(std::vector<int>(size_t(sheet::header().colCount)));
            for (int& v : model.id[0]) v = model.fresh();
        }
    }
    void modelInsertCols(int n, int after) {
        for (auto& row : model.id)
            for (int i = 0; i < n; ++i) row.insert(row.begin() + after, model.fresh());
    }
    void modelDeleteCols(int c1, int c2) {
        for (auto& row : model.id) {
            for (int c = c1; c <= c2; ++c) model.forget(row[size_t(c - 1)]);
            row.erase(row.begin() + (c1 - 1), row.begin() + c2);
            if (row.empty()) row.push_back(model.fresh());
        }
    }
    void modelMoveBlock(sheet::Block s, int dl, int dc) {
        // The result is put together in a copy while the old grid stays readable, so overlapping
        // blocks need no special copying order.
        std::vector<std::vector<int>> moved = model.id;
        int h = s.line2 - s.line1, w = s.col2 - s.col1;
        // The vacated positions get new, empty identities first. The destination is written
        // afterwards and wins where both overlap.
        for (int l = s.line1; l <= s.line2; ++l)
            for (int c = s.col1; c <= s.col2; ++c) moved[size_t(l - 1)][size_t(c - 1)] = model.fresh();
        for (int l = dl; l <= dl + h; ++l) {
            for (int c = dc; c <= dc + w; ++c) {
                int old = model.id[size_t(l - 1)][size_t(c - 1)];
                // A destination cell inside the source is itself moved, so references to it stay
                // alive; one outside is overwritten and forgotten.
                bool inSource = l >= s.line1 && l <= s.line2 && c >= s.col1 && c <= s.col2;
                if (!inSource) model.forget(old);
                moved[size_t(l - 1)][size_t(c - 1)] = model.id[size_t(l - dl + s.line1 - 1)][size_t(c - dc + s.col1 - 1)];
            }
        }
        model.id = moved;
    }
    void modelMoveLines(int l1, int l2, int after) {
        std::vector<std::vector<int>> rows(model.id.begin() + (l1 - 1), model.id.begin() + l2);
        model.id.erase(model.id.begin() + (l1 - 1), model.id.begin() + l2);
        int at = after > l2 ? after - (l2 - l1 + 1) : after;
        model.id.insert(model.id.begin() + at, rows.begin(), rows.end());
    }
    void modelCopyBlock(sheet::Block s, int dl, int dc) {
        int h = s.line2 - s.line1, w = s.col2 - s.col1;
        for (int l = dl; l <= dl + h; ++l) {
            for (int c = dc; c <= dc + w; ++c) {
                // Source cells inside the destination keep their content, so what is read below is
                // the original, whatever the order of the loops.
                if (l >= s.line1 && l <= s.line2 && c >= s.col1 && c <= s.col2) continue;
                int sl = l - dl + s.line1, sc = c - dc + s.col1;
                // Taken by value: the references are shifted in the copy, while the source formula
                // must keep its own.
                ModelCell copy = model.cells[size_t(model.id[size_t(sl - 1)][size_t(sc - 1)])];
                for (ModelRef& r : copy.refs) {
                    int tl, tc;
                    if (r.target == INVALID || !model.find(r.target, tl, tc)) continue;
                    if (r.lineRelative) tl += l - sl;
                    if (r.colRelative) tc += c - sc;
                    bool out = tl < 1 || tl > model.lines() || tc < 1 || tc > model.cols();
                    r.target = out ? INVALID : model.id[size_t(tl - 1)][size_t(tc - 1)];
                }
                // Only the content is replaced. The position keeps its identity, so references to
                // it stay valid and see the new content.
                model.cells[size_t(model.id[size_t(l - 1)][size_t(c - 1)])] = copy;
            }
        }
    }

    // Picks the size first, no larger than the worksheet, then a corner from which the block still
    // fits.
    sheet::Block randomBlock(int maxHeight, int maxWidth) {
        int h = pick(1, std::min(maxHeight, sheet::header().lineCount)), w = pick(1, std::min(maxWidth, sheet::header().colCount));
        int l = pick(1, sheet::header().lineCount - h + 1), c = pick(1, sheet::header().colCount - w + 1);
        return sheet::Block{l, c, l + h - 1, c + w - 1};
    }

    // Makes one random change, first in the worksheet and then in the model with the same
    // arguments. Returns its description, or an empty text if the draw did not suit the current
    // size and nothing was changed.
    std::string step() {
        switch (pick(0, 6)) {
            case 0: {
                int n = pick(1, 3), after = pick(0, sheet::header().lineCount);
                // Keeps the walk to 18 lines, and to 9 cols below, so that it stays quick and
                // changes meet the same cells often.
                if (sheet::header().lineCount + n > 18) return "";
                EXPECT_TRUE(sheet::insertLines(n, after));
                modelInsertLines(n, after);
                return "insert " + std::to_string(n) + " lines after " + std::to_string(after);
            }
            case 1: {
                // At most 3 lines go at once, so starting from 4 leaves at least one.
                if (sheet::header().lineCount < 4) return "";
                int l1 = pick(1, sheet::header().lineCount), l2 = std::min(sheet::header().lineCount, l1 + pick(0, 2));
                EXPECT_TRUE(sheet::deleteLines(l1, l2));
                modelDeleteLines(l1, l2);
                return "delete lines " + std::to_string(l1) + ".." + std::to_string(l2);
            }
            case 2: {
                int n = pick(1, 2), after = pick(0, sheet::header().colCount);
                if (sheet::header().colCount + n > 9) return "";
                EXPECT_TRUE(sheet::insertCols(n, after));
                modelInsertCols(n, after);
                return "insert " + std::to_string(n) + " cols after " + std::to_string(after);
            }
            case 3: {
                if (sheet::header().colCount < 3) return "";
                int c1 = pick(1, sheet::header().colCount), c2 = std::min(sheet::header().colCount, c1 + pick(0, 1));
                EXPECT_TRUE(sheet::deleteCols(c1, c2));
                modelDeleteCols(c1, c2);
                return "delete cols " + std::to_string(c1) + ".." + std::to_string(c2);
            }
            case 4: {
                sheet::Block s = randomBlock(4, 4);
                // The highest corner allowed is the one where the block ends exactly on the last
                // line and col.
                int dl = pick(1, sheet::header().lineCount - (s.line2 - s.line1)), dc = pick(1, sheet::header().colCount - (s.col2 - s.col1));
                EXPECT_TRUE(sheet::moveBlockInside(s, dl, dc));
                modelMoveBlock(s, dl, dc);
                return "move block to " + std::to_string(dl) + "," + std::to_string(dc);
            }
            case 5: {
                int l1 = pick(1, sheet::header().lineCount), l2 = std::min(sheet::header().lineCount, l1 + pick(0, 2));
                int after = pick(0, sheet::header().lineCount);
                // A line inside the moved range is not a valid goal, and MoveLines tests that
                // refusal. The second condition keeps the line count plus the moved lines within
                // the limit.
                if ((l1 <= after && after <= l2) || sheet::header().lineCount + (l2 - l1 + 1) > sheet::maxLines()) return "";
                EXPECT_TRUE(sheet::moveLines(l1, l2, after));
                modelMoveLines(l1, l2, after);
                return "move lines " + std::to_string(l1) + ".." + std::to_string(l2) + " after " +
                       std::to_string(after);
            }
            default: {
                sheet::Block s = randomBlock(3, 3);
                int dl = pick(1, sheet::header().lineCount - (s.line2 - s.line1)), dc = pick(1, sheet::header().colCount - (s.col2 - s.col1));
                EXPECT_TRUE(sheet::copyBlock(s, sheet::Corner{dl, dc}, sheet::Corner{}, false));
                modelCopyBlock(s, dl, dc);
                return "copy block to " + std::to_string(dl) + "," + std::to_string(dc);
            }
        }
    }
};

// Forty walks of up to 25 changes each, starting from 10 by 6 cells.
TEST_F(ModifyProperty, ReferencesFollowTheirDataThroughRandomChanges) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        rng.seed(seed);
        build(10, 6);
        // Comparing before the first change separates an error in setting up from one in a
        // structural command.
        check("seed " + std::to_string(seed) + " start");
        std::string history;
        for (int i = 0; i < 25 && !HasFailure(); ++i) {
            std::string done = step();
            if (done.empty()) continue;
            // The whole history goes into the failure text, so a failing walk can be followed step
            // by step.
            history += done + "; ";
            check("seed " + std::to_string(seed) + ": " + history);
        }
        // After a failure worksheet and model no longer agree, and further walks would only add
        // noise.
        if (HasFailure()) break;
    }
}

// ---- Through the MODIFY menu.

using testing_support::Session;

// What the screen shows of the cell in a col of width 9, blanks around it dropped.
std::string shown(const Session& s, int line, int col) { return trimmed(screenCell(s, line, col)); }

TEST(ModifySession, InsertDeleteCopyAndMoveAsTyped) {
    Session s;
    // Quoted parts are typed as text and single letters are keys: D, R and L move the cursor and H
    // takes it home. This leaves 1, 2 and 3 in the first col with the cursor on [1,1].
    s.type("1 '1' D '2' D '3' D H");
    s.type("3 1 1");
    // Row 25 holds the prompt, with its fields filled in from the cursor position.
    EXPECT_EQ(trimmed(s.row(25)), "insert 1 blank lines after line 1");
    s.type("T '0' /");  // one line at the top
    EXPECT_EQ(shown(s, 1, 1), "");
    EXPECT_EQ(shown(s, 2, 1), "1");
    EXPECT_EQ(shown(s, 4, 1), "3");

    // Delete it again: the range starts at the cursor.
    s.type("H 3 2 1");
    EXPECT_EQ(trimmed(s.row(25)), "delete lines: 1:1");
    s.type("/");
    EXPECT_EQ(shown(s, 1, 1), "1");

    // Copy block [1,1]:[3,1] to [1,3].
    s.type("3 3 2");
    EXPECT_EQ(trimmed(s.row(25)), "copy block [1,1]:[]  to  [1,1]:[]");
    // T goes on to the next field, and the arrows move the corner being entered: two down for the
    // end of the source, two right for the destination. Its second corner stays empty, which means
    // one copy.
    s.type("T D D T R R /");
    EXPECT_EQ(shown(s, 3, 3), "3");

    // Move line 1 after line 3: the copy moves with its line.
    s.type("H 3 4 1");
    EXPECT_EQ(trimmed(s.row(25)), "move lines 1:1 after line 1");
    s.type("T T '3' /");
    EXPECT_EQ(shown(s, 1, 1), "2");
    EXPECT_EQ(shown(s, 3, 1), "1");
    // The copied 1 in col 3 is on the same line as the original, so the move has taken whole
    // lines.
    EXPECT_EQ(shown(s, 3, 3), "1");

    // Moving lines after one of them is refused; Esc at a prompt changes nothing.
    s.type("H 3 4 1 '2' T '3' T '2' /");
    // Only the start of the row is compared, as the request for a key follows on the same row.
    EXPECT_EQ(trimmed(s.row(24)).substr(0, 11), "cannot move");
    // The message waits for a key; without this one the next H would be used up by it.
    s.type("' '");
    s.type("H 3 2 1 E");
    EXPECT_EQ(shown(s, 1, 1), "2");
    EXPECT_EQ(shown(s, 2, 1), "3");
}

TEST(ModifySession, WidthsAndEraseAsTyped) {
    Session s;
    s.type("1 'abc' R 'de' L");
    s.type("3 5 1");
    EXPECT_EQ(trimmed(s.row(25)), "set width of cols: 1:1 to 9 chars");
    s.type("T T '4' /");
    // With width 4, "abc" is followed by one blank before "de" begins; widening by one adds a
    // second blank.
    EXPECT_EQ(s.text(2, 4, 6), "abc de");
    s.type("3 5 3");  // widen the cursor col
    EXPECT_EQ(s.text(2, 4, 7), "abc  de");
    s.type("3 6");
    EXPECT_EQ(trimmed(s.row(25)), "erase block [1,1]:[]");
    // The arrow extends the second corner to [1,2], so both texts go.
    s.type("T R /");
    EXPECT_EQ(trimmed(s.text(2, 4, 20)), "");
}

}  // namespace

// MODIFY string "dimens": the element names fill the block line by line as plain strings, whatever the
// cells held; cells past the last element are emptied; a missing dimension is reported by its load.
TEST(ModifySession, DimensStringsBringElementNamesIntoABlock) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    using namespace testing_support::table_files;
    // Two plain elements and a total of both, each with weight 1. Their order in the file is the
    // order in which they fill the block.
    writeFile("REGION.dix", dixFile({{"east", 'n'}, {"west", 'n'}, {"total", 'c', 0, {{0, 1.0}, {1, 1.0}}}}));
    Session s;
    // Numbers are put in first, to show that names replace other kinds of cells. The 7 in col 3
    // lies outside the block.
    s.type("1 '5' R '6' R '7' H D '8' H");
    s.type("3 8 5");
    EXPECT_EQ(trimmed(s.row(25)), "bring strings into block [1,1]:[] from dimension:");
    s.type("T D R T");  // [1,1]:[2,2], then the dimension field offers the dimension files
    EXPECT_EQ(trimmed(s.row(25)), "bring strings into block [1,1]:[2,2] from dimension:REGION");
    s.type("/");
    EXPECT_EQ(shown(s, 1, 1), "east");
    EXPECT_EQ(shown(s, 1, 2), "west");
    EXPECT_EQ(shown(s, 2, 1), "total");
    EXPECT_EQ(shown(s, 2, 2), "");  // past the last element: emptied
    EXPECT_EQ(shown(s, 1, 3), "7");  // outside the block
    s.type("H");
    // The cell line shows the name as a plain string, with no formula or link to the dimension
    // behind it.
    EXPECT_EQ(trimmed(s.row(23)), "[1,1] S: east");
    // Typing replaces the name offered in the field. No such file was written, so the load fails
    // and names the file it looked for.
    s.type("3 8 5 T T 'NONE' /");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "file not found: NONE.dix");
}
