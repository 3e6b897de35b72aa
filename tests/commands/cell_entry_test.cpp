// Cell entry as the user meets it: typing numbers and strings into cells, Esc, Tab, and EDIT CELL.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "console/line_editor.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/table_files.h"

using testing_support::Session;
using testing_support::trimRight;

namespace {

const std::string EDIT_CELL_BAR = " 1savstr 2savnum 3tabnam 4dimel ";
const std::string WORKSHEET_BAR =
    " 1formul 2in/out 3modify 4disply 5graph  6jmp w  7recalc 8goto   9edit   0help  ";

std::string cellLine(const Session& s) { return trimRight(s.row(23)); }

TEST(CellEntry, NumbersAreStoredOnTheMoveAndShownRightAligned) {
    Session s;
    s.type("1 '12'");
    // While typing, the text stands in the cell with the text cursor after it.
    EXPECT_EQ(s.text(2, 4, 9), "12       ");
    EXPECT_EQ(s.backend().presentedCursor().col, 6);
    s.type("D");
    EXPECT_EQ(s.text(2, 4, 9), "      12 ");
    EXPECT_EQ(cellLine(s), "[2,1]");
    s.type("U");
    EXPECT_EQ(cellLine(s), "[1,1] N: 12");
    // A letter into a number beeps; a digit replaces the number.
    s.type("'x'");
    EXPECT_EQ(s.bells(), 1);
    s.type("'5' /");
    EXPECT_EQ(cellLine(s), "[2,1]");
    s.type("U");
    EXPECT_EQ(cellLine(s), "[1,1] N: 5");
    // A new cell whose text is no number becomes a string.
    s.type("R 'abc' L");
    EXPECT_EQ(s.text(2, 13, 9), "abc      ");
    s.type("R");
    EXPECT_EQ(cellLine(s), "[1,2] S: abc");
}

TEST(CellEntry, TypingIntoAStringEditsItAtTheTextCursor) {
    // The line editor's mode outlives a run; this test starts in overwrite.
    console::setInsertMode(false);
    Session s;
    struct Case {
        const char* keys;
        const char* text;
    };
    // Overwrite replaces at the text cursor; Ins switches to inserting (and back).
    const Case cases[] = {{"'x'", "xbc"}, {"I 'x' I", "xabc"}, {"- ", "bc"}, {"{C-END}", ""}};
    s.type("1");
    int line = 1;
    for (const Case& c : cases) {
        // Each case in a fresh cell of its own line.
        s.type("'abc' D U");
        s.type(c.keys);
        s.type("D");
        EXPECT_EQ(trimRight(s.text(line + 1, 4, 9)), c.text) << c.keys;
        ++line;
    }
    EXPECT_EQ(s.bells(), 0);
}

TEST(CellEntry, EscRestoresTheCellWithoutAQuestion) {
    Session s;
    s.type("1 '12' D U '345'");
    EXPECT_EQ(s.text(2, 4, 9), "345      ");
    s.type("E");
    EXPECT_EQ(s.text(2, 4, 9), "      12 ");
    EXPECT_EQ(cellLine(s), "[1,1] N: 12");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
    // Esc with nothing typed is the worksheet's: it asks whether to leave.
    s.type("E");
    EXPECT_EQ(s.text(24, 1, 29), "Do you want to ignore changes");
}

TEST(CellEntry, TypingPastTheWidthOpensEditCell) {
    Session s;
    s.type("1 R R 'abc' L L 'hello world, a long text'");
    EXPECT_EQ(s.text(24, 1, 9), "EDIT CELL");
    EXPECT_EQ(s.text(25, 1, 32), EDIT_CELL_BAR);
    EXPECT_EQ(cellLine(s), "hello world, a long text");
    s.type("/");
    EXPECT_EQ(s.text(25, 1, 80), WORKSHEET_BAR);
    EXPECT_EQ(cellLine(s), "[1,1] S: hello world, a long text");
    // The text runs over the empty col 2 and stops at col 3.
    EXPECT_EQ(s.text(2, 4, 21), "hello world, a lonabc");
}

TEST(CellEntry, EditCellStoresAsStringOrNumber) {
    Session s;
    s.type("1 9 '123' 1");
    EXPECT_EQ(cellLine(s), "[1,1] S: 123");
    EXPECT_EQ(s.text(2, 4, 9), "123      ");
    EXPECT_EQ(s.text(25, 1, 80), WORKSHEET_BAR);
    // savnum on a text that is no number, in a number cell: refused, EDIT CELL stays with the text.
    s.type("D '7' D U 9 {C-END} 'abc' 2");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(s.text(24, 1, 9), "EDIT CELL");
    EXPECT_EQ(cellLine(s), "abc");
    s.type("H {C-END} '8' 2");
    EXPECT_EQ(cellLine(s), "[2,1] N: 8");
    // Esc leaves EDIT CELL with the cell as it was.
    s.type("9 {C-END} 'zz' E");
    EXPECT_EQ(cellLine(s), "[2,1] N: 8");
    // Keys without a use beep.
    s.resetBells();
    s.type("9 U E");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(s.text(25, 1, 80), WORKSHEET_BAR);
}

TEST(CellEntry, TabnamStoresAPickedTableNameAsAString) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    for (const char* name : {"SALES.tab", "COSTS.TAB", "notes.txt"}) std::ofstream(name) << "x";
    Session s;
    s.type("1 '12' 9 3");
    // The prompt starts on the first table of the list; the list shows on row 23.
    EXPECT_EQ(trimRight(s.row(25)), "pick table name: COSTS");
    EXPECT_EQ(trimRight(s.row(23)), "COSTS    SALES");
    // Esc gives no name: EDIT CELL goes on with the text typed so far.
    s.type("E");
    EXPECT_EQ(s.text(24, 1, 9), "EDIT CELL");
    EXPECT_EQ(trimRight(s.row(23)), "12");
    s.type("3 R /");
    EXPECT_EQ(s.text(25, 1, 80), WORKSHEET_BAR);
    EXPECT_EQ(cellLine(s), "[1,1] S: SALES");
    // A typed name is stored as typed; an empty one is refused.
    s.type("D 9 3 B /");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(s.text(24, 1, 9), "EDIT CELL");
    s.type("3 'Plan' /");
    EXPECT_EQ(cellLine(s), "[2,1] S: Plan");
    EXPECT_EQ(s.text(3, 4, 9), "Plan     ");
}

TEST(CellEntry, DimelStoresAPickedElementNameAsAString) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    using namespace testing_support::table_files;
    writeFile("REGION.dix", dixFile({{"east", 'n'}, {"west", 'n'}, {"total", 'c', 0, {{0, 1.0}, {1, 1.0}}}}));
    writeFile("HOLLOW.dix", dixFile({}));
    Session s;
    s.type("1 '12' 9 4");
    EXPECT_EQ(trimRight(s.row(25)), "get element from dimension: HOLLOW");
    // A dimension without elements offers nothing to pick.
    s.resetBells();
    s.type("/");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(s.text(24, 1, 9), "EDIT CELL");
    EXPECT_EQ(trimRight(s.row(23)), "12");
    s.type("4 'REGION' /");
    EXPECT_EQ(trimRight(s.row(25)), "pick element: east");
    EXPECT_EQ(trimRight(s.row(23)), "east     west     total");
    s.type("R /");
    EXPECT_EQ(s.text(25, 1, 80), WORKSHEET_BAR);
    EXPECT_EQ(cellLine(s), "[1,1] S: west");
    // A dimension without its file is reported by its load; EDIT CELL goes on with the text.
    s.type("D 9 '5' 4 'NONE' /");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "file not found: NONE.dix");
    s.type("E E");
    EXPECT_EQ(s.text(24, 1, 9), "EDIT CELL");
    EXPECT_EQ(trimRight(s.row(23)), "5");
}

TEST(CellEntry, TabStoresAtTheEndOfTheCellAndGoesOnInTheNextCol) {
    Session s;
    s.type("1 'abc' T T T T T");
    EXPECT_EQ(cellLine(s), "[1,1]");
    s.type("T 'x' D");
    EXPECT_EQ(s.text(2, 4, 10), "abc      x");
    s.type("U");
    EXPECT_EQ(cellLine(s), "[1,2] S: x");
    // On the last position of the last col Tab beeps.
    s.resetBells();
    s.type("N R T T T T T T T T");
    EXPECT_EQ(s.bells(), 0);
    s.type("T");
    EXPECT_EQ(s.bells(), 1);
}

TEST(CellEntry, KeysThatChangeNothingNeverRoundANumber) {
    Session s;
    // 1.25 shows as 1 under the default format; Ins twice or a Tab there stores nothing.
    s.type("1 '1.25' D U I I D U T D 4 5 3 2 /");
    EXPECT_EQ(s.text(2, 4, 9), "    1.25 ");
}

}  // namespace
