// Formulas in a real terminal: typing them, pointing at cells, the function menus, a text formula that
// needs its "@", the recalc item and its indicator, a circular reference, and the displays of formulas and
// relative references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/terminal_fixture.h"

using terminal_test::WAIT_MS;

namespace {

const char* const WORKSHEET_BAR =
    " 1formul 2in/out 3modify 4disply 5graph  6jmp w  7recalc 8goto   9edit   0help";
const char* const FORMULA_BAR = " 1funcs  2tables 3mode";
const char* const POINT_BAR = " 1reltv  2absol  3linrel 4colrel 5       6jmp w";
const char* const INPUT_TITLE = "FORMULA INPUT MODE ";
const char* const EDIT_TITLE = " FORMULA EDIT MODE (\u2191,\u2193 to point) ";
const char* const POINT_TITLE = "POSITION TO ELEMENT AND PICK REFERENCE MODE ";

struct FormulaTerminal : terminal_test::WorksheetTerminalTest {
    bool startsWith(int r, const std::string& text) { return row(r).rfind(text, 0) == 0; }
    // The 9 screen cols of a cell while the first window shows line 1, col 1 top left.
    std::string cell(int line, int col) {
        std::string r = row(line + 1);
        r.resize(80, ' ');
        return r.substr(size_t(3 + 9 * (col - 1)), 9);
    }
    // One key, then the title line it leads to.
    void keyToTitle(const std::string& k, const std::string& title) {
        ASSERT_TRUE(tmux.sendKeys({k}));
        ASSERT_TRUE(waitRowStart(24, title)) << k << "\n" << tmux.screenText();
    }
    void typeText(const std::string& text, const std::string& editLine) {
        ASSERT_TRUE(tmux.sendText(text));
        ASSERT_TRUE(waitRow(23, editLine)) << tmux.screenText();
    }
    // Numbers 1, 2 and 3 down col 1, and the cursor on [1,2].
    void enterColumnOfNumbers() {
        typeText("1", "[1,1]");
        key("Down", 23, "[2,1]");
        typeText("2", "[2,1]");
        key("Down", 23, "[3,1]");
        typeText("3", "[3,1]");
        key("Up", 23, "[2,1] N: 2");
        key("Up", 23, "[1,1] N: 1");
        key("Right", 23, "[1,2]");
    }
};

}  // namespace

TEST_F(FormulaTerminal, TypedPointedAndPickedFormulas) {
    enterColumnOfNumbers();

    // Typed: the cell holds "#" characters while the formula is edited.
    keyToTitle("F1", INPUT_TITLE);
    EXPECT_EQ(row(25), FORMULA_BAR);
    EXPECT_EQ(cell(1, 2), "#########");
    typeText("[1,1]+[2,1]*2", "[1,1]+[2,1]*2");
    key("Enter", 23, "[1,2] C: [1,1]+[2,1]*2");
    EXPECT_EQ(cell(1, 2), "       5 ");
    EXPECT_EQ(row(25), WORKSHEET_BAR);

    key("Down", 23, "[2,2]");
    keyToTitle("F1", INPUT_TITLE);
    typeText("sum([1,1]:[3,1])", "sum([1,1]:[3,1])");
    key("Enter", 23, "[2,2] C: sum([1,1]:[3,1])");
    EXPECT_EQ(cell(2, 2), "       6 ");

    // A text without its "@" comes back with it, in edit mode, with a beep; Enter then stores it.
    key("Down", 23, "[3,2]");
    keyToTitle("F1", INPUT_TITLE);
    typeText("'abc'", "'abc'");
    tmux.bell(true);
    key("Enter", 23, "@'abc'");
    EXPECT_TRUE(tmux.waitForBell(WAIT_MS));
    EXPECT_TRUE(startsWith(24, EDIT_TITLE)) << tmux.screenText();
    EXPECT_EQ(cell(3, 2), "#########");
    key("Enter", 23, "[3,2] C: @'abc'");
    EXPECT_EQ(cell(3, 2), "abc      ");
    EXPECT_FALSE(tmux.bell(true));

    // Pointing: Left moves the worksheet cursor, the preview shows the cell absolute, Enter inserts it
    // relative; a typed "+" ends the pointing and goes into the text.
    key("Down", 23, "[4,2]");
    keyToTitle("F1", INPUT_TITLE);
    key("Left", 23, "[4,1]");
    EXPECT_TRUE(startsWith(24, POINT_TITLE)) << tmux.screenText();
    EXPECT_EQ(row(25), POINT_BAR);
    key("Enter", 23, "[+0,-1]");
    EXPECT_TRUE(startsWith(24, INPUT_TITLE)) << tmux.screenText();
    typeText("*", "[+0,-1]*");
    key("Up", 23, "[+0,-1]*[3,1]");
    typeText("+", "[+0,-1]*[-1,-1]+");

    // sum from the statistics menu: the name, then both corners pointed.
    keyToTitle("F1", "SELECT FUNCTIONS ");
    keyToTitle("F4", "BLOCK STATISTICS FUNCTIONS ");
    EXPECT_EQ(row(25), " 1avg    2cnt    3max    4min    5sum    6stddv  7var");
    keyToTitle("F5", POINT_TITLE);
    EXPECT_EQ(row(23), "[+0,-1]*[-1,-1]+sum([3,1]");
    key("Up", 23, "[+0,-1]*[-1,-1]+sum([2,1]");
    key("Up", 23, "[+0,-1]*[-1,-1]+sum([1,1]");
    key("Enter", 23, "[+0,-1]*[-1,-1]+sum([-3,-1]:[1,1]");
    key("Down", 23, "[+0,-1]*[-1,-1]+sum([-3,-1]:[2,1]");
    key("Down", 23, "[+0,-1]*[-1,-1]+sum([-3,-1]:[3,1]");
    key("F2", 23, "[+0,-1]*[-1,-1]+sum([-3,-1]:[3,1])");
    EXPECT_TRUE(startsWith(24, INPUT_TITLE)) << tmux.screenText();
    key("Enter", 23, "[4,2] C: [+0,-1]*[-1,-1]+sum([-3,-1]:[3,1])");
    EXPECT_EQ(cell(4, 2), "       6 ");
    EXPECT_FALSE(tmux.bell(true));

    // On a formula cell the mode opens in edit mode; Esc leaves the cell as it was.
    keyToTitle("F1", EDIT_TITLE);
    EXPECT_EQ(row(23), "[+0,-1]*[-1,-1]+sum([-3,-1]:[3,1])");
    key("Escape", 23, "[4,2] C: [+0,-1]*[-1,-1]+sum([-3,-1]:[3,1])");
    EXPECT_EQ(cell(4, 2), "       6 ");
    EXPECT_EQ(row(25), WORKSHEET_BAR);
}

TEST_F(FormulaTerminal, RecalcCircularReferenceAndDisplays) {
    enterColumnOfNumbers();
    keyToTitle("F1", INPUT_TITLE);
    typeText("[1,1]+[2,1]*2", "[1,1]+[2,1]*2");
    key("Enter", 23, "[1,2] C: [1,1]+[2,1]*2");
    key("Down", 23, "[2,2]");
    keyToTitle("F1", INPUT_TITLE);
    typeText("[-1,+0]*10", "[-1,+0]*10");
    key("Enter", 23, "[2,2] C: [-1,+0]*10");
    EXPECT_EQ(cell(2, 2), "      50 ");

    // A new input: RECALC on the title line until the recalc item has run.
    key("Left", 23, "[2,1] N: 2");
    key("Up", 23, "[1,1] N: 1");
    typeText("4", "[1,1] N: 1");
    key("Down", 23, "[2,1] N: 2");
    ASSERT_TRUE(waitRowStart(24, "WORKSHEET: ")) << tmux.screenText();
    EXPECT_EQ(row(24).substr(69, 6), "RECALC");
    EXPECT_EQ(cell(1, 2), "       5 ");
    ASSERT_TRUE(tmux.sendKeys({"F7"}));
    ASSERT_TRUE(tmux.waitUntil([](const std::vector<std::string>& s) { return s[23].find("RECALC") == std::string::npos; },
                               WAIT_MS))
        << tmux.screenText();
    EXPECT_EQ(cell(1, 2), "       8 ");
    EXPECT_EQ(cell(2, 2), "      80 ");

    // A formula that refers to its own cell: the recalc reports it with the cursor on that cell.
    key("Down", 23, "[3,1] N: 3");
    key("Right", 23, "[3,2]");
    keyToTitle("F1", INPUT_TITLE);
    typeText("[3,2]+1", "[3,2]+1");
    key("Enter", 23, "[3,2] C: [3,2]+1");
    key("Home", 23, "[1,1] N: 4");
    ASSERT_TRUE(tmux.sendKeys({"F7"}));
    ASSERT_TRUE(tmux.waitForText("circular reference", WAIT_MS)) << tmux.screenText();
    EXPECT_TRUE(startsWith(24, "circular reference"));
    EXPECT_EQ(row(23), "[3,2] C: [3,2]+1");
    ASSERT_TRUE(tmux.sendKeys({"Space"}));
    ASSERT_TRUE(waitRow(25, WORKSHEET_BAR)) << tmux.screenText();
    EXPECT_EQ(row(24).find("RECALC"), std::string::npos);

    // Formulas shown in the cells, cut to the col width; choosing the display in force beeps.
    key("Up", 23, "[2,2] C: [-1,+0]*10");
    keyToTitle("F4", "CHANGE DISPLAY ");
    keyToTitle("F4", "SWITCH SHOWING FORMULAS/VALUES ");
    EXPECT_EQ(row(25), " 1formul 2values");
    key("F1", 25, WORKSHEET_BAR);
    EXPECT_EQ(cell(1, 2), "[1,1]+[2,");
    EXPECT_EQ(cell(2, 2), "[-1,+0]*1");
    EXPECT_EQ(cell(1, 1), "       4 ");
    tmux.bell(true);
    keyToTitle("F4", "CHANGE DISPLAY ");
    keyToTitle("F4", "SWITCH SHOWING FORMULAS/VALUES ");
    key("F1", 25, WORKSHEET_BAR);
    EXPECT_TRUE(tmux.waitForBell(WAIT_MS));
    keyToTitle("F4", "CHANGE DISPLAY ");
    keyToTitle("F4", "SWITCH SHOWING FORMULAS/VALUES ");
    key("F2", 25, WORKSHEET_BAR);
    EXPECT_EQ(cell(2, 2), "      80 ");
    EXPECT_FALSE(tmux.bell(true));

    // Relative references written as positions, and back as offsets.
    keyToTitle("F4", "CHANGE DISPLAY ");
    keyToTitle("F6", "SHOW RELATIVE REFERENCES AS:");
    EXPECT_EQ(row(25), " 1absol  2reltv");
    key("F1", 23, "[2,2] C: [r1,r2]*10");
    // Pointing now inserts the relative parts in that form.
    key("Right", 23, "[2,3]");
    keyToTitle("F1", INPUT_TITLE);
    key("Left", 23, "[2,2]");
    key("Enter", 23, "[r2,r2]");
    key("Enter", 23, "[2,3] C: [r2,r2]");
    EXPECT_EQ(cell(2, 3), "      80 ");
    keyToTitle("F4", "CHANGE DISPLAY ");
    keyToTitle("F6", "SHOW RELATIVE REFERENCES AS:");
    key("F2", 23, "[2,3] C: [+0,-1]");
    EXPECT_FALSE(tmux.bell(true));
}
