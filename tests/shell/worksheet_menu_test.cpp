// The worksheet menu: title and bar, the dimension layout, leaving the worksheet, unavailable items, the
// CHANGE DISPLAY menu and F7..F10 as arrows under NumLock.
#include <gtest/gtest.h>

#include <string>

#include "backend/keys.h"
#include "base/options.h"
#include "support/session.h"

using testing_support::Session;
using testing_support::trimRight;

namespace {

const std::string MAIN_BAR = " 1wrksht 2tables 3dimens 4       5       6       7files  8       9global 0help  ";
const std::string WORKSHEET_BAR =
    " 1formul 2in/out 3modify 4disply 5graph  6jmp w  7recalc 8goto   9edit   0help  ";
const char HALF_BLOCK = char(0xDE);

TEST(WorksheetMenu, TitleBarAndRecalcIndicator) {
    Session s;
    s.type("1");
    EXPECT_EQ(trimRight(s.text(24, 1, 76)), "WORKSHEET:");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
    EXPECT_EQ(s.row(25), WORKSHEET_BAR);
    s.type("'1' D");
    EXPECT_EQ(s.text(24, 70, 6), "RECALC");
}

TEST(WorksheetMenu, DimensionWorksheetLayout) {
    Session s;
    s.type("3");
    EXPECT_EQ(s.text(24, 1, 11), "DIMENSION: ");
    // Widths 2, 32 and 12; col 3 shows numbers fixed with 4 decimals.
    EXPECT_EQ(s.text(1, 5, 1), std::string(1, HALF_BLOCK));
    EXPECT_EQ(s.text(1, 37, 1), std::string(1, HALF_BLOCK));
    EXPECT_EQ(s.text(1, 38, 12), std::string("       3   ") + HALF_BLOCK);
    s.type("R R '1.5' L");
    EXPECT_EQ(s.text(2, 38, 12), "     1.5000 ");
    s.type("R R");
    EXPECT_EQ(s.bells(), 1);
}

TEST(WorksheetMenu, LeavingAsksTheRightQuestion) {
    Session s;
    s.type("1 E");
    EXPECT_EQ(s.text(24, 1, 43), "Do you want to exit worksheet? - Press Y/N.");
    s.type("'n'");
    EXPECT_EQ(s.row(25), WORKSHEET_BAR);
    s.type("'12' D E");
    EXPECT_EQ(s.text(24, 1, 56), "Do you want to ignore changes to worksheet? - Press Y/N.");
    s.type("'n'");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
    EXPECT_EQ(s.text(2, 4, 9), "      12 ");
    s.type("E 'y'");
    EXPECT_EQ(s.row(25), MAIN_BAR);
    // A new turn gets a new, empty worksheet, and nothing typed before is left in the edit buffer.
    s.type("1");
    EXPECT_EQ(s.text(2, 4, 9), std::string(9, ' '));
    s.type("9");
    EXPECT_EQ(trimRight(s.row(23)), "");
    s.type("E E");
    EXPECT_EQ(s.text(24, 1, 30), "Do you want to exit worksheet?");
}

TEST(WorksheetMenu, ItemsNotAvailableBeep) {
    Session s;
    // A control character is not typed into a cell, and an item off the bar beeps.
    s.type("1 {C-c} 5 6 E");
    EXPECT_EQ(s.bells(), 2);
    // A redraw request is no command and does not beep.
    s.type("{S-F1}");
    EXPECT_EQ(s.bells(), 2);
    // The sub-menus come back to the worksheet menu.
    s.type("2");
    EXPECT_EQ(s.text(24, 1, 12), "INPUT OUTPUT");
    s.type("E 3");
    EXPECT_EQ(s.text(24, 1, 6), "MODIFY");
    s.type("E");
    EXPECT_EQ(s.row(25), WORKSHEET_BAR);
}

TEST(WorksheetMenu, ChangeDisplayMenus) {
    Session s;
    s.type("1 4");
    EXPECT_EQ(s.text(24, 1, 14), "CHANGE DISPLAY");
    EXPECT_EQ(s.text(25, 1, 48), " 1window 2synch  3titles 4val/fm 5format 6relref");
    // Showing values while they are shown beeps; formulas does not, and then again beeps.
    s.type("4");
    EXPECT_EQ(s.text(24, 1, 30), "SWITCH SHOWING FORMULAS/VALUES");
    s.type("2");
    EXPECT_EQ(s.bells(), 1);
    s.type("4 4 1");
    EXPECT_EQ(s.bells(), 1);
    s.type("4 4 1 4 4 2");
    EXPECT_EQ(s.bells(), 2);
    // TITLE FRAME has two items.
    s.type("4 3 3 E");
    EXPECT_EQ(s.bells(), 3);
    s.type("4 6");
    EXPECT_EQ(s.text(24, 1, 28), "SHOW RELATIVE REFERENCES AS:");
    s.type("1");
    EXPECT_TRUE(options::get().relRefAsPosition);
    s.type("4 6 2");
    EXPECT_FALSE(options::get().relRefAsPosition);
    EXPECT_EQ(s.row(25), WORKSHEET_BAR);
}

TEST(WorksheetMenu, CommandsStoreThePendingEntryFirst) {
    Session s;
    s.type("1 '12' 4 4 1");
    EXPECT_EQ(trimRight(s.row(23)), "[1,1] N: 12");
    // A refused entry beeps and keeps the command from running.
    s.type("4 4 2 '1-2' 4");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
    EXPECT_EQ(trimRight(s.row(23)), "[1,1] N: 12");
}

TEST(WorksheetMenu, NumLockTurnsF7ToF10IntoArrows) {
    Session s;
    s.type("1 {NUMLOCK}");
    EXPECT_EQ(s.text(25, 49, 8), std::string(" 7  ") + char(24) + "   ");
    s.type("8 8 0 7 9");
    EXPECT_EQ(trimRight(s.row(23)), "[2,1]");
    s.type("N 8");
    EXPECT_EQ(trimRight(s.row(23)), "[40,1]");
    s.type("{NUMLOCK} 8");
    EXPECT_EQ(trimRight(s.row(25)), "go to cell in line 40, column 1");
    s.type("E");
    EXPECT_EQ(s.bells(), 0);
}

}  // namespace
