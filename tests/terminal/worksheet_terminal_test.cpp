// The worksheet in a real terminal: its menu and headers, typing into cells, texts running over empty
// cells, go to, split and synchronised windows, title frames and the questions of Esc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/terminal_fixture.h"

using terminal_test::WAIT_MS;

namespace {

const char* const WORKSHEET_BAR =
    " 1formul 2in/out 3modify 4disply 5graph  6jmp w  7recalc 8goto   9edit   0help";
const char* const HALF_BLOCK = "\u2590";

// Row 1 of a window without title lines whose first col is `first`: the gutter, then eight headers of
// width 9, each the number centred and a right half block at the end.
std::string headerRow(int first) {
    std::string row = "   ";
    for (int c = first; c < first + 8; ++c) {
        std::string n = std::to_string(c);
        row += std::string(2 + 4 - n.size(), ' ') + n + "  " + HALF_BLOCK;
    }
    return row;
}

struct WorksheetTerminal : terminal_test::WorksheetTerminalTest {
    // A movement key, then the cell line that shows it was taken.
    void move(const std::string& k, const std::string& cellLine) { key(k, 23, cellLine); }
    void menuKeys(const std::vector<std::string>& keys, const std::string& title) {
        for (const std::string& k : keys) {
            ASSERT_TRUE(tmux.sendKeys({k}));
        }
        ASSERT_TRUE(tmux.waitForText(title, WAIT_MS)) << tmux.screenText();
    }
    void typeText(const std::string& text) { ASSERT_TRUE(tmux.sendText(text)); }
};

}  // namespace

TEST_F(WorksheetTerminal, MenuHeadersAndCellEntry) {
    auto s = tmux.screen();
    EXPECT_EQ(s[24], WORKSHEET_BAR);
    EXPECT_EQ(s[23].substr(0, 11), "WORKSHEET: ");
    EXPECT_EQ(s[0], headerRow(1));
    EXPECT_EQ(s[1], "1");
    EXPECT_EQ(s[21], "21");
    EXPECT_EQ(s[22], "[1,1]");

    // A number is right-aligned with the col's last position blank: 3 in col 2 starts right after it.
    typeText("12");
    ASSERT_TRUE(waitRow(2, "1  12")) << tmux.screenText();
    move("Down", "[2,1]");
    EXPECT_EQ(row(2), "1        12");
    move("Up", "[1,1] N: 12");
    move("Right", "[1,2]");
    typeText("3");
    move("Left", "[1,1] N: 12");
    EXPECT_EQ(row(2), "1        12        3");

    // Typing past the col width opens EDIT CELL on the cell line; Enter stores the text.
    move("Down", "[2,1]");
    typeText("abcdefghijklmnopqrstuvwxy");
    ASSERT_TRUE(tmux.waitForText("EDIT CELL", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(waitRow(23, "abcdefghijklmnopqrstuvwxy")) << tmux.screenText();
    EXPECT_EQ(row(25), " 1savstr 2savnum 3tabnam 4dimel");
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(waitRow(23, "[2,1] S: abcdefghijklmnopqrstuvwxy")) << tmux.screenText();
    EXPECT_EQ(row(25), WORKSHEET_BAR);
    // The text runs over the empty cols to its right and stops where the next filled cell starts.
    EXPECT_EQ(row(3), "2  abcdefghijklmnopqrstuvwxy");
    move("Right", "[2,2]");
    move("Right", "[2,3]");
    typeText("zz");
    move("Home", "[1,1] N: 12");
    EXPECT_EQ(row(3), "2  abcdefghijklmnopqrzz");
    EXPECT_FALSE(tmux.bell(true));

    // The worksheet has changed: Esc asks whether to ignore the changes; n stays.
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(tmux.waitForText("Do you want to ignore changes to worksheet? - Press Y/N.", WAIT_MS))
        << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"n"}));
    ASSERT_TRUE(waitRow(25, WORKSHEET_BAR)) << tmux.screenText();
    EXPECT_EQ(row(3), "2  abcdefghijklmnopqrzz");
}

TEST_F(WorksheetTerminal, GotoAndTheEdgesOfTheWorksheet) {
    // Up and Left on the first cell beep; End Right runs to the last col of an empty line.
    ASSERT_TRUE(tmux.sendKeys({"Up"}));
    EXPECT_TRUE(tmux.waitForBell(WAIT_MS));
    ASSERT_TRUE(tmux.sendKeys({"Left"}));
    EXPECT_TRUE(tmux.waitForBell(WAIT_MS));
    ASSERT_TRUE(tmux.sendKeys({"End"}));
    ASSERT_TRUE(tmux.waitUntil([](const std::vector<std::string>& s) { return s[0].rfind("   E", 0) == 0; },
                               WAIT_MS))
        << tmux.screenText();
    move("Right", "[1,20]");
    EXPECT_EQ(row(1), headerRow(13));

    // Go to puts the target in the top-left corner of the scrolling area.
    ASSERT_TRUE(tmux.sendKeys({"F8"}));
    ASSERT_TRUE(waitRow(25, "go to cell in line 1, column 20")) << tmux.screenText();
    typeText("30");
    ASSERT_TRUE(tmux.sendKeys({"Tab"}));
    typeText("5");
    ASSERT_TRUE(waitRow(25, "go to cell in line 30, column 5")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(waitRow(23, "[30,5]")) << tmux.screenText();
    EXPECT_EQ(row(1), headerRow(5));
    EXPECT_EQ(row(2), "30");
    EXPECT_EQ(row(12), "40");
    EXPECT_EQ(row(13), "");
    EXPECT_EQ(row(25), WORKSHEET_BAR);
    // Down on the last line beeps.
    ASSERT_TRUE(tmux.sendKeys({"F8"}));
    ASSERT_TRUE(waitRow(25, "go to cell in line 30, column 5")) << tmux.screenText();
    typeText("40");
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(waitRow(23, "[40,5]")) << tmux.screenText();
    tmux.bell(true);
    ASSERT_TRUE(tmux.sendKeys({"Down"}));
    EXPECT_TRUE(tmux.waitForBell(WAIT_MS));
    EXPECT_EQ(row(23), "[40,5]");
}

TEST_F(WorksheetTerminal, SplitAndSynchronisedWindows) {
    typeText("11");
    for (const char* at : {"[2,1]", "[3,1]", "[4,1]", "[5,1]"}) move("Down", at);
    // The split at the cursor's row: window 2 starts with its header on row 7 and its cursor on its
    // first cell.
    menuKeys({"F4"}, "CHANGE DISPLAY");
    menuKeys({"F1"}, "SPLIT WINDOWS");
    ASSERT_TRUE(tmux.sendKeys({"F1"}));
    ASSERT_TRUE(waitRow(23, "[1,1] N: 11")) << tmux.screenText();
    EXPECT_EQ(row(6), "5");
    EXPECT_EQ(row(7), headerRow(1));
    EXPECT_EQ(row(8), "1        11");
    EXPECT_EQ(row(22), "15");
    // jmp w goes to the other window's cursor and back.
    move("F6", "[5,1]");
    move("F6", "[1,1] N: 11");

    // Not synchronised: window 2 scrolls alone.
    for (int line = 2; line <= 16; ++line) move("Down", "[" + std::to_string(line) + ",1]");
    EXPECT_EQ(row(8), "2");
    EXPECT_EQ(row(2), "1        11");
    // Synchronised vertically: window 1 follows each line window 2 scrolls.
    menuKeys({"F4"}, "CHANGE DISPLAY");
    menuKeys({"F2"}, "SYNCHRONIZE WINDOWS");
    ASSERT_TRUE(tmux.sendKeys({"F2"}));
    ASSERT_TRUE(waitRow(25, WORKSHEET_BAR)) << tmux.screenText();
    move("Down", "[17,1]");
    EXPECT_EQ(row(8), "3");
    EXPECT_EQ(row(2), "2");
    // Horizontal paging is not synchronised.
    move("C-Right", "[17,9]");
    EXPECT_EQ(row(7), headerRow(9));
    EXPECT_EQ(row(1), headerRow(1));

    // A second split is refused; clear goes back to one window, the first, as it had scrolled.
    tmux.bell(true);
    menuKeys({"F4"}, "CHANGE DISPLAY");
    menuKeys({"F1"}, "SPLIT WINDOWS");
    ASSERT_TRUE(tmux.sendKeys({"F1"}));
    EXPECT_TRUE(tmux.waitForBell(WAIT_MS));
    menuKeys({"F4"}, "CHANGE DISPLAY");
    menuKeys({"F1"}, "SPLIT WINDOWS");
    ASSERT_TRUE(tmux.sendKeys({"F3"}));
    ASSERT_TRUE(waitRow(23, "[2,1]")) << tmux.screenText();
    EXPECT_EQ(row(7), "7");
    EXPECT_EQ(row(22), "22");
}

TEST_F(WorksheetTerminal, TitleFrameKeepsTheCursorOut) {
    typeText("hdr");
    move("Down", "[2,1]");
    move("Down", "[3,1]");
    move("Right", "[3,2]");
    menuKeys({"F4"}, "CHANGE DISPLAY");
    menuKeys({"F3"}, "TITLE FRAME");
    ASSERT_TRUE(tmux.sendKeys({"F1"}));
    // Under title lines the headers end in a blank instead of the half block.
    ASSERT_TRUE(tmux.waitUntil([](const std::vector<std::string>& s) { return s[0].find("\u2590") == std::string::npos; },
                               WAIT_MS))
        << tmux.screenText();
    EXPECT_EQ(row(1), "        1        2        3        4        5        6        7        8");
    // The cursor cannot enter the frame: Up and Left beep, Home goes to the first scrolling cell.
    tmux.bell(true);
    ASSERT_TRUE(tmux.sendKeys({"Up"}));
    EXPECT_TRUE(tmux.waitForBell(WAIT_MS));
    ASSERT_TRUE(tmux.sendKeys({"Left"}));
    EXPECT_TRUE(tmux.waitForBell(WAIT_MS));
    move("Down", "[4,2]");
    move("Home", "[3,2]");
    // Paging keeps the title lines on their rows.
    move("C-PageDown", "[22,2]");
    EXPECT_EQ(row(2), "1  hdr");
    EXPECT_EQ(row(3), "2");
    EXPECT_EQ(row(4), "22");
    // Go to a cell inside the frame is refused.
    ASSERT_TRUE(tmux.sendKeys({"F8"}));
    ASSERT_TRUE(waitRow(25, "go to cell in line 22, column 2")) << tmux.screenText();
    typeText("1");
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    EXPECT_TRUE(tmux.waitForBell(WAIT_MS));
    ASSERT_TRUE(waitRow(23, "[22,2]")) << tmux.screenText();
    // Clearing the frame puts the cursor on the old first scrolling cell.
    menuKeys({"F4"}, "CHANGE DISPLAY");
    menuKeys({"F3"}, "TITLE FRAME");
    ASSERT_TRUE(tmux.sendKeys({"F2"}));
    ASSERT_TRUE(waitRow(23, "[3,2]")) << tmux.screenText();
    EXPECT_EQ(row(1), headerRow(1));
}

TEST_F(WorksheetTerminal, EscOnAnUnchangedWorksheetAsksToExit) {
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(tmux.waitForText("Do you want to exit worksheet? - Press Y/N.", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"n"}));
    ASSERT_TRUE(waitRow(25, WORKSHEET_BAR)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(tmux.waitForText("Do you want to exit worksheet? - Press Y/N.", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"y"}));
    ASSERT_TRUE(tmux.waitForText("PICK OPTION USING FUNCTION KEYS", WAIT_MS)) << tmux.screenText();
    EXPECT_FALSE(tmux.exited());
}

// Ctrl-Z and Ctrl-Y reach the program through a real terminal (read raw, Ctrl-Z suspends nothing): an
// entry undone and redone, the note on the title line, and nothing left to undo rings the bell.
TEST_F(WorksheetTerminal, CtrlZUndoesAndCtrlYRedoes) {
    typeText("12");
    move("Down", "[2,1]");
    ASSERT_TRUE(tmux.sendKeys({"C-z"}));
    ASSERT_TRUE(waitRowStart(24, "undo: entry [1,1]")) << tmux.screenText();
    EXPECT_EQ(row(2), "1");
    EXPECT_EQ(row(24).substr(69, 6), "RECALC");
    key("C-y", 2, "1        12");
    EXPECT_EQ(row(24).substr(0, 17), "redo: entry [1,1]");
    tmux.bell(true);
    ASSERT_TRUE(tmux.sendKeys({"C-z"}));
    ASSERT_TRUE(waitRow(2, "1"));
    ASSERT_TRUE(tmux.sendKeys({"C-z"}));
    EXPECT_TRUE(tmux.waitForBell(WAIT_MS));
}
