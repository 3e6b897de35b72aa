// The sort: the order of texts, numbers and empty cells under ascending and descending keys, stability,
// keys outside the block, cells moving whole, the work space on the arena; and the SORT FUNCTIONS menu
// as a user types it.
#include "sheet/sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "commands/display.h"
#include "console/screen.h"
#include "formula/compiler.h"
#include "platform/headless_backend.h"
#include "sheet/worksheet.h"
#include "support/cells.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

namespace {

using testing_support::putNumber;
using testing_support::putText;

// Each test fills a small worksheet, builds Settings with block() and key(), runs sort::sortBlock
// and compares cols through column(). Lines and cols count from 1, key slots from 0. A second col
// often holds a number tied to the starting line, so the result shows which line went where and
// not just that the keys are in order.
struct SortTest : testing_support::WorksheetTest<> {
    void SetUp() override {
        WorksheetTest::SetUp();
        backend.setAutoKey(console::BiosKey{0x39, ' '});
    }
    // The col as the display would show it: numbers as integers, texts as they are, "-" for empty.
    static std::vector<std::string> column(int col, int line1, int line2) {
        // One entry per line, so an empty cell still takes its place in the comparison. int() cuts
        // off fractions: 2.5 would show as "2", so the tests here keep to whole numbers.
        std::vector<std::string> out;
        for (int l = line1; l <= line2; ++l) {
            const sheet::CellValue cell = sheet::cellValue(l, col);
            if (!cell.stored) out.push_back("-");
            else if (cell.isText()) out.push_back(cell.text.str());
            else out.push_back(std::to_string(int(cell.number)));
        }
        return out;
    }
    // Only the corners are set. Without a later key() call sortBlock refuses these settings, as
    // NothingWithoutBlockKeyOrRoom checks.
    static sort::Settings block(int line1, int col1, int line2, int col2) {
        sort::Settings s;
        s.firstLine = line1;
        s.firstCol = col1;
        s.lastLine = line2;
        s.lastCol = col2;
        return s;
    }
    // Slot 0 decides first; a higher slot counts only between lines that are equal in the slots
    // before it.
    static void key(sort::Settings& s, int k, int col, bool ascending) {
        s.keyCol[k] = col;
        s.ascending[k] = ascending;
    }
};

using Col = std::vector<std::string>;

TEST_F(SortTest, TextsBeforeNumbersAscendingNumbersFirstDescending) {
    for (bool ascending : {true, false}) {
        ASSERT_TRUE(sheet::createWorksheet(sheet::DEFAULT_LINES, sheet::DEFAULT_COLS));
        putNumber(1, 1, 3);
        putText(3, 1, "b");
        putNumber(4, 1, 1);
        for (int l = 1; l <= 4; ++l) putNumber(l, 2, 10 + l);  // which line each one was
        sort::Settings s = block(1, 1, 4, 2);
        key(s, 0, 1, ascending);
        ASSERT_TRUE(sort::sortBlock(s));
        if (ascending) {
            EXPECT_EQ(column(1, 1, 4), (Col{"-", "b", "1", "3"}));
            EXPECT_EQ(column(2, 1, 4), (Col{"12", "13", "14", "11"}));
        } else {
            EXPECT_EQ(column(1, 1, 4), (Col{"3", "1", "b", "-"}));
            EXPECT_EQ(column(2, 1, 4), (Col{"11", "14", "13", "12"}));
        }
    }
    // Moving cells shifts names and formulas, so the sort must leave the names, the calculation
    // order and the values marked for renewal, and the worksheet marked as changed.
    EXPECT_TRUE(sheet::header().changed && sheet::header().namesDirty && sheet::header().orderDirty && sheet::header().recalcNeeded);
}

TEST_F(SortTest, EqualLinesKeepTheirOrderAndLaterKeysDecide) {
    const int keys[] = {2, 1, 2, 1, 1, 2, 1};
    const char* texts[] = {"ab", "b", "a", "b", "a", "ab", "a"};
    for (int l = 1; l <= 7; ++l) {
        putNumber(l, 1, keys[l - 1]);
        putText(l, 2, texts[l - 1]);
        putNumber(l, 3, l);
    }
    sort::Settings one = block(1, 1, 7, 3);
    key(one, 0, 1, true);
    ASSERT_TRUE(sort::sortBlock(one));
    EXPECT_EQ(column(3, 1, 7), (Col{"2", "4", "5", "7", "1", "3", "6"}));

    sort::Settings two = block(1, 1, 7, 3);
    key(two, 0, 1, true);
    key(two, 1, 2, false);
    ASSERT_TRUE(sort::sortBlock(two));
    // Key 1, then the texts descending; a prefix comes after the longer text going down.
    EXPECT_EQ(column(2, 1, 7), (Col{"b", "b", "a", "a", "ab", "ab", "a"}));
    EXPECT_EQ(column(3, 1, 7), (Col{"2", "4", "5", "7", "1", "6", "3"}));
}

TEST_F(SortTest, KeysOutsideTheBlockStayWhereTheyAre) {
    const int keys[] = {30, 10, 20};
    for (int l = 1; l <= 3; ++l) {
        putNumber(l, 1, keys[l - 1]);
        putNumber(l, 2, l);
    }
    sort::Settings s = block(1, 2, 3, 2);
    key(s, 0, 1, true);
    ASSERT_TRUE(sort::sortBlock(s));
    EXPECT_EQ(column(1, 1, 3), (Col{"30", "10", "20"}));
    EXPECT_EQ(column(2, 1, 3), (Col{"2", "3", "1"}));
    // The key col now runs against the block's order; sorting again uses the same unchanged keys.
    ASSERT_TRUE(sort::sortBlock(s));
    // The same ranking is applied to 2, 3, 1: its second, third and first entries give 3, 1, 2.
    EXPECT_EQ(column(2, 1, 3), (Col{"3", "1", "2"}));
}

TEST_F(SortTest, CellsMoveWholeAndFormulasKeepTheirReferences) {
    putNumber(1, 1, 2);
    putNumber(2, 1, 1);
    const testing_support::CompiledAt compiled = testing_support::compileAt(1, 2, "[+1,-1]*10+[2,1]");
    ASSERT_TRUE(compiled.compiled.ok);
    ASSERT_TRUE(testing_support::storeCompiledAt(1, 2, compiled));
    Handle word = sheet::cellWord(1, 2);
    sort::Settings s = block(1, 1, 2, 2);
    key(s, 0, 1, true);
    ASSERT_TRUE(sort::sortBlock(s));
    EXPECT_EQ(sheet::cellWord(2, 2), word);
    EXPECT_EQ(testing_support::sourceAt(2, 2), "[+1,-1]*10+[2,1]");
    // A one-line block stays as it is.
    sort::Settings one = block(2, 1, 2, 2);
    key(one, 0, 1, false);
    ASSERT_TRUE(sort::sortBlock(one));
    EXPECT_EQ(sheet::cellWord(2, 2), word);
    EXPECT_EQ(column(1, 1, 2), (Col{"1", "2"}));
}

TEST_F(SortTest, NothingWithoutBlockKeyOrRoom) {
    putNumber(1, 1, 2);
    putNumber(2, 1, 1);
    sort::Settings noKey = block(1, 1, 2, 1);
    EXPECT_FALSE(sort::sortBlock(noKey));
    sort::Settings noBlock;
    key(noBlock, 0, 1, true);
    // A key alone is not enough: without corners, or with a negative last line, the sort is
    // refused.
    EXPECT_FALSE(sort::sortBlock(noBlock));
    noBlock.lastLine = -1;
    EXPECT_FALSE(sort::sortBlock(noBlock));

    sort::Settings s = block(1, 1, 2, 1);
    key(s, 0, 1, true);
    Handle high = arena::highEnd();
    ASSERT_TRUE(sort::sortBlock(s));
    EXPECT_EQ(arena::highEnd(), high);  // the work space is given back
    EXPECT_EQ(column(1, 1, 2), (Col{"1", "2"}));

    // Both ends are widened to a signed type before subtracting. All but 40 units of the gap are
    // then taken, too little left for even this two-line sort's work space.
    int64_t units = int64_t(arena::highEnd()) - int64_t(arena::lowEnd());
    (void)arena::allocLow(size_t(units - 40) * arena::UNIT);
    s.ascending[0] = false;
    EXPECT_FALSE(sort::sortBlock(s));
    EXPECT_EQ(arena::highEnd(), high);
    // Descending order would be 2, 1; the cells still read 1, 2, so a sort that runs out of room
    // fails before it moves anything.
    EXPECT_EQ(column(1, 1, 2), (Col{"1", "2"}));
    // The block taken above is never released by itself; setting up a fresh 4 MB arena clears it
    // away.
    arena::initArena(size_t(4) << 20);
}

// ---- Through the menus.

using testing_support::screenCell;
using testing_support::Session;
using testing_support::trimmed;

std::string shown(const Session& s, int line) { return trimmed(screenCell(s, line, 1)); }

TEST(SortSession, BlockKeysAndDoitAsTyped) {
    Session s;
    // Quoted parts are typed as text, bare numbers choose menu items. Col 1 becomes 3, empty, "b",
    // 1, the same mix as in the first test.
    s.type("1 '3' D D 'b' D '1' H");
    s.type("3 7");
    EXPECT_EQ(trimmed(s.row(24)).substr(0, 14), "SORT FUNCTIONS");
    s.type("1");
    EXPECT_EQ(trimmed(s.row(25)), "sort block [1,1]:[]");
    s.type("T D D D /");
    s.type("3 7 2");
    EXPECT_EQ(trimmed(s.row(25)).substr(0, 18), "key column/order: ");
    s.type("'1' /");
    s.type("3 7 3");
    EXPECT_EQ(trimmed(s.row(24)), "Do you want to perform sort? - Press Y/N.");
    s.type("'y'");
    const char* up[] = {"", "b", "1", "3"};
    for (int l = 1; l <= 4; ++l) EXPECT_EQ(shown(s, l), up[l - 1]) << "line " << l;

    // The block and the key col are offered again; the order starts as "A" every time.
    s.type("3 7 1");
    EXPECT_EQ(trimmed(s.row(25)), "sort block [1,1]:[4,1]");
    s.type("E E 3 7 2");
    // Of the four key slots only the first was filled; the others show col 0.
    EXPECT_EQ(trimmed(s.row(25)), "key column/order: 1/A; 0/A; 0/A; 0/A");
    s.type("T 'd' / 3 7 3 'y'");
    const char* down[] = {"3", "1", "b", ""};
    for (int l = 1; l <= 4; ++l) EXPECT_EQ(shown(s, l), down[l - 1]) << "line " << l;
    // No bell in the whole session means that none of the keys typed was turned down.
    EXPECT_EQ(s.bells(), 0);
}

}  // namespace
