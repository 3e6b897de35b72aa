// The screen in windows of other sizes (24 rows, larger ones, resizes, the classic screen, a window too
// small), pasted text and a block copied out, and automatic recalculation: the whole program on the
// headless backend.
#include <gtest/gtest.h>

#include <string>

#include "backend/backend.h"
#include "support/session.h"

using testing_support::screenCell;
using testing_support::Session;
using testing_support::trimmed;
using testing_support::trimRight;

namespace {

const std::string WORKSHEET_BAR =
    " 1formul 2in/out 3modify 4disply 5graph  6jmp w  7recalc 8goto   9edit   0help  ";

void resize(Session& s, int rows, int cols) {
    s.backend().setWindowSize({rows, cols});
    ASSERT_TRUE(s.idle());
}

TEST(WindowSize, TheWorksheetFillsTheWindowAndFollowsItsChanges) {
    Session s;
    s.type("1 '5' D U");
    ASSERT_NO_FATAL_FAILURE(resize(s, 40, 120));
    EXPECT_EQ(s.size(), (console::ScreenSize{40, 120}));
    // Menu bar, title and cell line at the bottom; lines 1 to 36 on rows 2 to 37; twelve cols of 9.
    EXPECT_EQ(s.row(40).substr(0, 80), WORKSHEET_BAR);
    EXPECT_EQ(s.text(39, 1, 11), "WORKSHEET: ");
    EXPECT_EQ(trimRight(s.row(38)), "[1,1] N: 5");
    EXPECT_EQ(trimRight(s.text(37, 1, 4)), "36");
    EXPECT_EQ(trimmed(s.text(1, 4 + 9 * 11, 9).substr(0, 8)), "12");
    EXPECT_EQ(trimmed(s.text(1, 4 + 9 * 12, 9)), "");
    // The cursor keys on the larger grid: End Down to line 40 scrolls by the window's own rows.
    s.type("N D");
    EXPECT_EQ(trimRight(s.row(38)), "[40,1]");
    EXPECT_EQ(trimRight(s.text(2, 1, 4)), "5");
    EXPECT_EQ(trimRight(s.text(37, 1, 4)), "40");
    // Split across below line 1: the second window has the rows below it, down to row 37.
    s.type("H 4 1 1");
    EXPECT_EQ(s.bells(), 0);
    EXPECT_EQ(trimRight(s.text(4, 1, 4)), "1");
    EXPECT_EQ(trimRight(s.text(37, 1, 4)), "34");
    // A window of 24 rows: one line fewer than the classic screen, nothing else lost.
    s.type("4 1 3");
    ASSERT_NO_FATAL_FAILURE(resize(s, 24, 80));
    EXPECT_EQ(s.row(24), WORKSHEET_BAR);
    EXPECT_EQ(s.text(23, 1, 11), "WORKSHEET: ");
    EXPECT_EQ(trimRight(s.row(22)), "[1,1] N: 5");
    EXPECT_EQ(trimRight(s.text(21, 1, 4)), "20");
    s.type("N D");
    EXPECT_EQ(trimRight(s.row(22)), "[40,1]");
    EXPECT_EQ(trimRight(s.text(21, 1, 4)), "40");
    EXPECT_EQ(trimRight(s.text(2, 1, 4)), "21");
    ASSERT_NO_FATAL_FAILURE(resize(s, 25, 80));
    EXPECT_EQ(s.row(25), WORKSHEET_BAR);
    EXPECT_EQ(trimRight(s.row(23)), "[40,1]");
}

// A window made smaller keeps the cursor where it was and in view, beside titles set in the larger one:
// the title lines and cols nearest the cursor stay, and the cursor keeps a row and a col to move in.
TEST(WindowSize, TheCursorStaysInViewWhenTheWindowShrinks) {
    Session s;
    ASSERT_NO_FATAL_FAILURE(resize(s, 60, 200));
    std::string keys = "1";
    for (int k = 0; k < 35; ++k) keys += " D";
    for (int k = 0; k < 17; ++k) keys += " R";
    s.type(keys);
    ASSERT_NO_FATAL_FAILURE(resize(s, 24, 80));
    EXPECT_EQ(trimRight(s.row(22)), "[36,18]");
    EXPECT_EQ(trimRight(s.text(21, 1, 4)), "36");
    EXPECT_EQ(trimmed(s.text(1, 4 + 9 * 7, 9).substr(0, 8)), "18");
    s.type("U L");
    EXPECT_EQ(trimRight(s.row(22)), "[35,17]");

    ASSERT_NO_FATAL_FAILURE(resize(s, 60, 200));
    s.type("H " + keys.substr(1) + " 4 3 1");  // lines 1 to 35 and cols 1 to 17 as titles
    ASSERT_NO_FATAL_FAILURE(resize(s, 24, 80));
    EXPECT_EQ(trimRight(s.row(22)), "[36,18]");
    EXPECT_EQ(trimRight(s.text(21, 1, 4)), "36");
    EXPECT_EQ(trimRight(s.text(20, 1, 4)), "35");
    EXPECT_EQ(trimmed(s.text(1, 4 + 9 * 7, 9).substr(0, 8)), "18");
    EXPECT_EQ(trimmed(s.text(1, 4 + 9 * 6, 9).substr(0, 8)), "17");
    s.type("D R");
    EXPECT_EQ(trimRight(s.row(22)), "[37,19]");
    EXPECT_EQ(trimRight(s.text(21, 1, 4)), "37");
    EXPECT_EQ(trimmed(s.text(1, 4 + 9 * 7, 9).substr(0, 8)), "19");
}

TEST(WindowSize, APromptOutlivesAResize) {
    Session s;
    s.type("1 8");
    ASSERT_NO_FATAL_FAILURE(resize(s, 30, 100));
    EXPECT_EQ(trimRight(s.row(30)), "go to cell in line 1, column 1");
    s.type("'3' T '2' /");
    EXPECT_EQ(trimRight(s.row(28)), "[3,2]");
}

TEST(WindowSize, TheClassicScreenStaysInALargeWindow) {
    Session s;
    ASSERT_NO_FATAL_FAILURE(resize(s, 40, 120));
    s.type("9 7 2");
    EXPECT_EQ(s.size(), (console::ScreenSize{25, 80}));
    EXPECT_EQ(s.text(24, 1, 31), "SET/SAVE GLOBAL DEFAULT OPTIONS");
    s.type("7 1");
    EXPECT_EQ(s.size(), (console::ScreenSize{40, 120}));
    EXPECT_EQ(s.text(39, 1, 31), "SET/SAVE GLOBAL DEFAULT OPTIONS");
}

TEST(WindowSize, AKeyOnTheNoticeOfATooSmallWindowLeavesThroughTheQuestions) {
    Session s;
    s.type("1 '5' D");
    ASSERT_NO_FATAL_FAILURE(resize(s, 20, 70));
    s.type("'x'");
    EXPECT_EQ(trimRight(s.row(24)), "Do you want to ignore changes to worksheet? - Press Y/N.");
    s.type("'y'");
    EXPECT_EQ(trimRight(s.row(24)), "Do you want to exit Plexo? - Press Y/N.");
    // No: back at the notice, at the main menu; a larger window goes on from there.
    s.type("'n'");
    ASSERT_NO_FATAL_FAILURE(resize(s, 25, 80));
    EXPECT_EQ(s.text(24, 1, 36), "     PICK OPTION USING FUNCTION KEYS");
}

TEST(Paste, ABlockFillsCellsFromTheCursorAfterAQuestionOverFilledOnes) {
    Session s;
    s.type("1");
    s.backend().pushPaste("1\t2\t3\t4\r\n5\t6\t7\t8\r\n9\t10\tx y\t12\r\n");
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(trimmed(screenCell(s, 1, 1)), "1");
    EXPECT_EQ(trimmed(screenCell(s, 2, 4)), "8");
    EXPECT_EQ(trimmed(screenCell(s, 3, 3)), "x y");
    s.type("R R D D");
    EXPECT_EQ(trimRight(s.row(23)), "[3,3] S: x y");
    s.type("U U L");
    EXPECT_EQ(trimRight(s.row(23)), "[1,2] N: 2");
    // Over filled cells: asked first; no leaves them. Without a tab the fields are comma-separated.
    s.backend().pushPaste("a,\"b,c\"\nd\n");
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(trimRight(s.row(24)), "Do you want to overwrite cells? - Press Y/N.");
    s.type("'n'");
    EXPECT_EQ(trimmed(screenCell(s, 1, 2)), "2");
    s.backend().pushPaste("a,\"b,c\"\nd\n");
    ASSERT_TRUE(s.idle());
    s.type("'y'");
    EXPECT_EQ(trimmed(screenCell(s, 1, 2)), "a");
    EXPECT_EQ(trimmed(screenCell(s, 1, 3)), "b,c");
    // A block that does not fit changes nothing.
    s.type("8 '40' T '19' /");
    s.backend().pushPaste("p\tq\tr\n");
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(s.text(24, 1, 39), "pasted cells reach beyond the worksheet");
    s.type("E");
    // One line without tabs is typed into the cell.
    s.backend().pushPaste("hello");
    ASSERT_TRUE(s.idle());
    s.type("/");
    EXPECT_EQ(trimRight(s.row(23)), "[40,19] S: hello");
}

TEST(Paste, ABlockCopiedOutGoesToTheClipboardAsTabSeparatedText) {
    Session s;
    s.type("1 '1' R 'two' D '3.5' L '4' H");
    s.type("3 3 4");
    EXPECT_EQ(trimRight(s.row(25)), "copy block [1,1]:[] to the clipboard");
    s.type("T D R /");
    EXPECT_EQ(s.backend().clipboard(), "1\ttwo\n4\t3.5\n");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
}

// A chain of formulas follows its input without F7 when the option is on; off, RECALC waits for F7.
TEST(AutoRecalc, AChainFollowsEachEntry) {
    for (bool automatic : {true, false}) {
        Session s;
        if (automatic) s.type("9 6 2 E");
        s.type("1 '5' D 1 '[1,1]+1' / D 1 '[2,1]*2' / U U '10' /");
        EXPECT_EQ(trimmed(screenCell(s, 3, 1)), automatic ? "22" : "12") << automatic;
        EXPECT_EQ(s.text(24, 70, 6) == "RECALC", !automatic) << automatic;
    }
}

}  // namespace
