// The worksheet display: headers, gutter, texts running over empty cells, the cursor keys, paging, go to,
// windows, synchronised scrolling, title frames and the block highlight.
#include <gtest/gtest.h>

#include <string>

#include "commands/display.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/headless_backend.h"
#include "sheet/worksheet.h"
#include "support/cells.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

using testing_support::putNumber;
using testing_support::putText;
using testing_support::Session;
using testing_support::trimRight;

namespace {

const char HALF_BLOCK = char(0xDE);

std::string cellLine(const Session& s) { return trimRight(s.row(23)); }

// The display on its own: a worksheet made through the model, drawn on a headless screen.
struct DisplayTest : testing_support::WorksheetTest<> {
    static std::string text(int row, int col, int n) { return console::rowText(row, col, col + n - 1); }
    static uint8_t attr(int row, int col) { return console::cellAt(row, col).attr; }
};

TEST_F(DisplayTest, ColHeadersAreCentredAndEndInTheHalfBlock) {
    struct Case {
        int width;
        std::string header;  // of col 2, which starts right after col 1
    };
    // Below width 5 only the last width - 1 digits of the number show.
    const Case cases[] = {{9, std::string("     2  ") + HALF_BLOCK},
                          {5, std::string("   2") + HALF_BLOCK},
                          {3, std::string(" 2") + HALF_BLOCK},
                          {1, std::string(1, HALF_BLOCK)},
                          {12, std::string("       2   ") + HALF_BLOCK}};
    for (const Case& c : cases) {
        sheet::setWidths(1, 20, c.width);
        sheet::redisplayWorksheet();
        EXPECT_EQ(text(1, 4 + c.width, c.width), c.header) << "width " << c.width;
        EXPECT_EQ(attr(1, 4 + c.width), 0x70);
    }
    // Col 12 in a col of width 2 shows only its last digit.
    sheet::setWidths(1, 20, 2);
    sheet::redisplayWorksheet();
    EXPECT_EQ(text(1, 4 + 11 * 2, 2), std::string("2") + HALF_BLOCK);
    // The gutter: line numbers left-aligned in the highlight attribute while there are no title cols.
    EXPECT_EQ(text(2, 1, 3), "1  ");
    EXPECT_EQ(attr(2, 1), 0x70);
    EXPECT_EQ(text(22, 1, 3), "21 ");
}

TEST_F(DisplayTest, TextsRunOverEmptyCellsUntilAFilledCellOrTheWindowEdge) {
    putText(1, 1, "abcdefghijklmnopqrst");
    putNumber(1, 3, 5);
    // Col 8 is the last one that fits (positions 67..75); its long text runs to the screen edge only.
    putText(2, 8, std::string(30, 'x'));
    sheet::redisplayWorksheet();
    EXPECT_EQ(text(2, 4, 18), "abcdefghijklmnopqr");
    // The number covers its whole col: the text stops there, and the col's last position is blank.
    EXPECT_EQ(text(2, 22, 9), "       5 ");
    EXPECT_EQ(text(3, 67, 14), std::string(14, 'x'));
    EXPECT_EQ(text(4, 1, 2), "3 ");
    // A short text in the next filled cell cuts the running text where that cell starts, even where its
    // own text ends early.
    putText(3, 1, std::string(30, 'a'));
    putText(3, 2, "y");
    sheet::redisplayWorksheet();
    EXPECT_EQ(text(4, 4, 27), std::string(9, 'a') + "y" + std::string(17, ' '));
}

TEST_F(DisplayTest, LineNumbersTakeFourPositionsUnlessTheFirstCellCoversTheFourth) {
    putText(2, 1, "x");
    sheet::redisplayWorksheet();
    sheet::goTo(3, 2);
    EXPECT_EQ(attr(2, 4), 0x70);  // line 1: empty first cell
    EXPECT_EQ(attr(3, 4), 0x07);  // line 2: its text covers the fourth position
    EXPECT_EQ(attr(3, 3), 0x70);
    // The cursor leaving an empty first cell gives the position back to the gutter.
    sheet::goTo(1, 1);
    sheet::goTo(1, 2);
    EXPECT_EQ(attr(2, 4), 0x70);
    EXPECT_EQ(attr(2, 5), 0x07);
    // With title cols the gutter is normal throughout.
    ASSERT_TRUE(sheet::setTitleFrame());
    EXPECT_EQ(attr(4, 1), 0x07);
    EXPECT_EQ(attr(4, 4), 0x70);  // the title col itself
}

TEST_F(DisplayTest, AColThatDoesNotFitIsNotDrawnAtAll) {
    sheet::setWidths(8, 8, 20);
    putText(1, 8, "wide");
    sheet::redisplayWorksheet();
    EXPECT_EQ(sheet::window(0).visibleCols, 7);
    EXPECT_EQ(text(1, 67, 14), std::string(14, ' '));
    EXPECT_EQ(text(2, 67, 14), std::string(14, ' '));
    // Going there scrolls it into view.
    sheet::goTo(1, 8);
    EXPECT_EQ(sheet::window(0).leftCol, 2);
    EXPECT_EQ(text(2, 58, 4), "wide");
}

TEST_F(DisplayTest, TitleFrameFreezesLinesAndColsInTheHighlight) {
    putText(1, 1, "title");
    sheet::goTo(3, 2);
    ASSERT_TRUE(sheet::setTitleFrame());
    // Under title lines the headers end in a blank and are not highlighted; with title cols the gutter
    // is normal.
    EXPECT_EQ(text(1, 5, 8), "    1   ");
    EXPECT_EQ(attr(1, 5), 0x07);
    EXPECT_EQ(attr(4, 1), 0x07);
    EXPECT_EQ(text(2, 4, 5), "title");
    EXPECT_EQ(attr(2, 8), 0x70);   // title line 1
    EXPECT_EQ(attr(5, 4), 0x70);   // title col 1 of line 4
    EXPECT_EQ(attr(5, 13), 0x07);  // a scrolling cell
    EXPECT_FALSE(sheet::setTitleFrame());
    EXPECT_EQ(backend.bells(), 1);
    // Paging down keeps the title lines on their rows.
    sheet::goTo(40, 2);
    EXPECT_EQ(text(2, 1, 2), "1 ");
    EXPECT_EQ(text(3, 1, 2), "2 ");
    EXPECT_EQ(text(22, 1, 2), "40");
    ASSERT_TRUE(sheet::clearTitleFrame());
    EXPECT_EQ(sheet::cursorLine(), 3);
    EXPECT_EQ(sheet::cursorCol(), 2);
    EXPECT_EQ(text(1, 12, 1), std::string(1, HALF_BLOCK));
    EXPECT_FALSE(sheet::clearTitleFrame());
}

TEST_F(DisplayTest, BlockHighlightRepaintsTheLinesItLeaves) {
    sheet::redisplayWorksheet();
    sheet::showBlock(sheet::CellRef{0, 2, 2}, sheet::CellRef{0, 1, 1});
    EXPECT_EQ(attr(2, 4), 0x70);
    EXPECT_EQ(attr(3, 21), 0x70);
    EXPECT_EQ(attr(3, 22), 0x07);
    sheet::showBlock(sheet::CellRef{0, 1, 1}, sheet::CellRef{0, 1, 1});
    EXPECT_EQ(attr(3, 5), 0x07);
    EXPECT_EQ(attr(2, 13), 0x07);
    sheet::clearBlock();
    // The cursor keeps its highlight; the gutter keeps its own.
    EXPECT_EQ(attr(2, 4), 0x70);
    EXPECT_EQ(attr(3, 1), 0x70);
}

// ---- As the user meets it.

TEST(DisplaySession, WorksheetScreenOnEntry) {
    Session s;
    s.type("1");
    EXPECT_EQ(s.text(1, 4, 9), std::string("     1  ") + HALF_BLOCK);
    EXPECT_EQ(s.text(1, 67, 9), std::string("     8  ") + HALF_BLOCK);
    EXPECT_EQ(s.attr(1, 5), 0x70);
    EXPECT_EQ(s.text(2, 1, 4), "1   ");
    EXPECT_EQ(s.text(22, 1, 4), "21  ");
    EXPECT_EQ(cellLine(s), "[1,1]");
    EXPECT_EQ(s.attr(2, 4), 0x70);   // the cursor cell
    EXPECT_EQ(s.attr(2, 13), 0x07);
}

TEST(DisplaySession, EdgesOfTheWorksheetBeep) {
    Session s;
    s.type("1");
    struct Case {
        const char* keys;
        int bells;
        const char* where;
    };
    const Case cases[] = {
        {"U", 1, "[1,1]"}, {"L", 1, "[1,1]"}, {"N D D", 1, "[40,1]"}, {"N R R", 1, "[1,20]"}, {"N R N D", 0, "[40,20]"},
    };
    for (const Case& c : cases) {
        s.type("H");
        s.resetBells();
        s.type(c.keys);
        EXPECT_EQ(s.bells(), c.bells) << c.keys;
        EXPECT_EQ(cellLine(s), c.where) << c.keys;
    }
}

TEST(DisplaySession, EndJumpsAlongRunsOfFilledCells) {
    Session s;
    s.type("1 '1' R '2' R '3' R R R '6' H");
    // End shows E among the lock indicators until the next key; End again leaves the mode.
    s.type("N");
    EXPECT_EQ(s.text(1, 4, 1), "E");
    s.type("N");
    EXPECT_EQ(s.text(1, 4, 1), " ");
    EXPECT_EQ(cellLine(s), "[1,1] N: 1");
    const char* stops[] = {"[1,3] N: 3", "[1,6] N: 6", "[1,20]"};
    for (const char* stop : stops) {
        s.type("N R");
        EXPECT_EQ(cellLine(s), stop);
    }
    s.type("N L");
    EXPECT_EQ(cellLine(s), "[1,6] N: 6");
    // End Left from a filled cell with an empty neighbour crosses to the next filled cell.
    s.type("N L");
    EXPECT_EQ(cellLine(s), "[1,3] N: 3");
    s.type("N L");
    EXPECT_EQ(cellLine(s), "[1,1] N: 1");
    // End PgDn and End Ctrl-Right go to the last line and col.
    s.type("N d");
    EXPECT_EQ(cellLine(s), "[40,1]");
    s.type("N r");
    EXPECT_EQ(cellLine(s), "[40,20]");
    EXPECT_EQ(s.bells(), 0);
}

TEST(DisplaySession, PagingAndSingleStepScrolling) {
    Session s;
    s.type("1");
    // Down past the last row scrolls by one line.
    for (int i = 0; i < 21; ++i) s.type("D");
    EXPECT_EQ(s.text(2, 1, 4), "2   ");
    EXPECT_EQ(cellLine(s), "[22,1]");
    // PgDn on a short worksheet stops with the last line on top and pulls the cursor along.
    s.type("d d d d d");
    EXPECT_EQ(s.text(2, 1, 4), "40  ");
    EXPECT_EQ(s.text(3, 1, 4), "    ");
    EXPECT_EQ(cellLine(s), "[40,1]");
    s.type("u");
    EXPECT_EQ(s.text(2, 1, 4), "30  ");
    EXPECT_EQ(cellLine(s), "[40,1]");
    s.type("{C-PGUP}");
    EXPECT_EQ(s.text(2, 1, 4), "9   ");
    EXPECT_EQ(cellLine(s), "[29,1]");
    // With ScrollLock every step scrolls and the cursor keeps its row.
    s.type("{SCROLLLOCK} D D");
    EXPECT_EQ(s.text(2, 1, 4), "11  ");
    EXPECT_EQ(cellLine(s), "[31,1]");
    s.type("{SCROLLLOCK}");
    // Ctrl-Right pages by the cols on screen.
    s.type("r");
    EXPECT_EQ(s.text(1, 4, 9), std::string("     9  ") + HALF_BLOCK);
    EXPECT_EQ(cellLine(s), "[31,9]");
    s.type("l");
    EXPECT_EQ(s.text(1, 4, 9), std::string("     1  ") + HALF_BLOCK);
    EXPECT_EQ(s.bells(), 0);
}

TEST(DisplaySession, GotoPlacesTheCellTopLeftAndRefusesTheTitleFrame) {
    Session s;
    s.type("1 8");
    EXPECT_EQ(trimRight(s.row(25)), "go to cell in line 1, column 1");
    s.type("'30' T '5' /");
    EXPECT_EQ(cellLine(s), "[30,5]");
    EXPECT_EQ(s.text(2, 1, 4), "30  ");
    EXPECT_EQ(s.text(1, 4, 9), std::string("     5  ") + HALF_BLOCK);
    EXPECT_EQ(s.attr(2, 4), 0x70);
    EXPECT_EQ(s.text(25, 2, 6), "1formu");
    // With a title frame at (3,2) a target above it is refused.
    s.type("H 8 '3' T '2' / 4 3 1");
    s.resetBells();
    s.type("8 '1' T '5' /");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(cellLine(s), "[3,2]");
}

TEST(DisplaySession, SplitWindowsAndJumpBetweenThem) {
    Session s;
    s.type("1 '11' D D D D 4 1 1");
    // The split at row index 5: window 1 keeps rows 1..6, window 2 starts with its header on row 7.
    EXPECT_EQ(s.text(6, 1, 4), "5   ");
    EXPECT_EQ(s.text(7, 4, 9), std::string("     1  ") + HALF_BLOCK);
    EXPECT_EQ(s.text(8, 1, 11), "1        11");
    EXPECT_EQ(cellLine(s), "[1,1] N: 11");
    s.type("6");
    EXPECT_EQ(cellLine(s), "[5,1]");
    s.resetBells();
    s.type("4 1 1 4 1 2");
    EXPECT_EQ(s.bells(), 2);
    s.type("4 1 3");
    EXPECT_EQ(s.text(7, 1, 4), "6   ");
    s.resetBells();
    s.type("6 4 1 3 4 2 1");
    EXPECT_EQ(s.bells(), 3);
}

TEST(DisplaySession, SplitOnTheLastRowsIsRefused) {
    Session s;
    s.type("1");
    for (int i = 0; i < 19; ++i) s.type("D");
    s.type("D 4 1 1 D 4 1 1");
    EXPECT_EQ(s.bells(), 2);
    s.type("U U 4 1 1");
    EXPECT_EQ(s.bells(), 2);
    EXPECT_EQ(s.text(21, 4, 9), std::string("     1  ") + HALF_BLOCK);
}

TEST(DisplaySession, VerticalSplitStartsRightOfTheCursorCell) {
    Session s;
    s.type("1 R 4 1 2");
    // Window 1 is 22 cols wide (cols 1 and 2 with its last position free), window 2 starts at 23.
    EXPECT_EQ(s.text(1, 13, 10), std::string("     2  ") + HALF_BLOCK + " ");
    EXPECT_EQ(s.text(2, 23, 4), "1   ");
    EXPECT_EQ(s.text(1, 26, 9), std::string("     1  ") + HALF_BLOCK);
    EXPECT_EQ(cellLine(s), "[1,2]");
    EXPECT_EQ(s.attr(2, 35), 0x70);
}

TEST(DisplaySession, SynchronisedWindowsScrollTogether) {
    Session s;
    s.type("1");
    for (int i = 0; i < 9; ++i) s.type("D");
    s.type("4 1 1");  // window 2: header on row 12, lines 1..10
    for (int i = 0; i < 10; ++i) s.type("D");
    EXPECT_EQ(s.text(13, 1, 4), "2   ");
    EXPECT_EQ(s.text(2, 1, 4), "1   ");  // not synchronised: window 1 stays
    s.type("4 2 2 D");
    EXPECT_EQ(s.text(13, 1, 4), "3   ");
    EXPECT_EQ(s.text(2, 1, 4), "2   ");
    // Paging moves both; Ctrl-Right only the current one until horizontal synch is set too.
    s.type("d");
    EXPECT_EQ(s.text(13, 1, 4), "8   ");
    EXPECT_EQ(s.text(2, 1, 4), "7   ");
    s.type("r");
    EXPECT_EQ(s.text(12, 4, 9), std::string("     9  ") + HALF_BLOCK);
    EXPECT_EQ(s.text(1, 4, 9), std::string("     1  ") + HALF_BLOCK);
    s.type("4 2 3 d");
    EXPECT_EQ(s.text(2, 1, 4), "7   ");
}

TEST(DisplaySession, TitleFrameKeepsTheCursorOut) {
    Session s;
    s.type("1 D D R 4 3 1");
    EXPECT_EQ(s.text(1, 12, 1), " ");
    s.type("U L");
    EXPECT_EQ(s.bells(), 2);
    s.type("D R H");
    EXPECT_EQ(cellLine(s), "[3,2]");
    s.type("4 3 1");
    EXPECT_EQ(s.bells(), 3);
    s.type("4 3 2 U");
    EXPECT_EQ(cellLine(s), "[2,2]");
    EXPECT_EQ(s.text(1, 12, 1), std::string(1, HALF_BLOCK));
}

}  // namespace
