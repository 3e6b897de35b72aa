// Formula input mode as a user meets it: opening, the placeholder, typing, pointing, the function menus,
// a text that does not compile, cancelling, and the recalc item.
#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/table_files.h"

using testing_support::screenCell;
using testing_support::Session;
using testing_support::trimRight;

namespace {

const std::string INPUT_BAR = " 1funcs  2tables 3mode  ";
const std::string EDIT_TITLE = " FORMULA EDIT MODE (\x18,\x19 to point)";
const std::string POINT_TITLE = "POSITION TO ELEMENT AND PICK REFERENCE MODE";

std::string editLine(const Session& s) { return trimRight(s.row(23)); }
std::string title(const Session& s) { return trimRight(s.text(24, 1, 69)); }

// Types text character by character, quotes included (the key notation cannot quote a quote).
void typeText(Session& s, const std::string& text) {
    for (char c : text) {
        s.backend().pushKey(testing_support::charKey(uint8_t(c)));
        s.idle();
    }
}

TEST(FormulaInput, OpensInInputModeAndPointingInsertsARelativeReference) {
    Session s;
    s.type("1 R 1");
    EXPECT_EQ(title(s), "FORMULA INPUT MODE");
    EXPECT_EQ(s.text(25, 1, 24), INPUT_BAR);
    EXPECT_EQ(screenCell(s, 1, 2), "#########");
    EXPECT_EQ(editLine(s), "");
    EXPECT_TRUE(s.backend().presentedCursor().big);  // input mode inserts

    // Left moves the worksheet cursor and starts pointing; the preview shows the absolute reference.
    s.type("L");
    EXPECT_EQ(title(s), POINT_TITLE);
    EXPECT_EQ(s.text(25, 1, 48), std::string(" 1reltv  2absol  3linrel 4colrel") + " 5      " + " 6jmp w ");
    EXPECT_EQ(editLine(s), "[1,1]");
    s.type("/");
    EXPECT_EQ(editLine(s), "[+0,-1]");
    EXPECT_EQ(title(s), "FORMULA INPUT MODE");

    // Pointing started by a movement ends with a typed character: the reference and the character.
    s.type("'+' D '*'");
    EXPECT_EQ(editLine(s), "[+0,-1]+[+1,-1]*");
    s.type("'3' /");
    EXPECT_EQ(s.bells(), 0);
    EXPECT_EQ(screenCell(s, 1, 2), "       0 ");  // empty cells count 0
    EXPECT_EQ(editLine(s), "[1,2] C: [+0,-1]+[+1,-1]*3");
    EXPECT_FALSE(s.backend().presentedCursor().big);
}

TEST(FormulaInput, TypedFormulaIsStoredEvaluatedAndEditedAgain) {
    Session s;
    s.type("1 '12' D 1 '[-1,+0]*2+1' /");
    EXPECT_EQ(screenCell(s, 2, 1), "      25 ");
    EXPECT_EQ(editLine(s), "[2,1] C: [-1,+0]*2+1");
    // Storing a formula does not recalculate the rest; the constant typed before left RECALC on.
    EXPECT_EQ(s.text(24, 70, 6), "RECALC");

    // On a formula cell the mode opens in edit mode with the source; Left moves within the text and
    // typing overwrites.
    s.type("1");
    EXPECT_EQ(title(s), EDIT_TITLE);
    EXPECT_EQ(editLine(s), "[-1,+0]*2+1");
    EXPECT_FALSE(s.backend().presentedCursor().big);  // edit mode overwrites
    s.type("L '5'");
    EXPECT_EQ(title(s), EDIT_TITLE);
    EXPECT_EQ(editLine(s), "[-1,+0]*2+5");
    s.type("/");
    EXPECT_EQ(screenCell(s, 2, 1), "      29 ");

    // F3 switches to input mode, where Left points again.
    s.type("1 3");
    EXPECT_EQ(title(s), "FORMULA INPUT MODE");
    s.type("U E E");
    EXPECT_EQ(screenCell(s, 2, 1), "      29 ");
    EXPECT_EQ(s.bells(), 0);
}

TEST(FormulaInput, TextWithoutAtSignComesBackForMending) {
    Session s;
    s.type("1 1");
    typeText(s, "'abc'");
    s.type("/");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(title(s), EDIT_TITLE);
    EXPECT_EQ(editLine(s), "@'abc'");
    EXPECT_EQ(screenCell(s, 1, 1), "#########");
    s.type("/");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(screenCell(s, 1, 1), "abc      ");
    EXPECT_EQ(editLine(s), "[1,1] C: @'abc'");
}

TEST(FormulaInput, FailedCompilePutsTheCursorWhereReadingStopped) {
    Session s;
    s.type("1 1 '1+' /");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(title(s), EDIT_TITLE);
    EXPECT_EQ(s.backend().presentedCursor().row, 23);
    EXPECT_EQ(s.backend().presentedCursor().col, 3);  // after the "+"
    s.type("'2' /");
    EXPECT_EQ(screenCell(s, 1, 1), "       3 ");

    // A long text scrolls so that the cursor stands 30 characters from the left end.
    std::string longText;
    for (int i = 0; i < 31; ++i) longText += "1+";
    longText += "*2";
    s.type("R 1");
    typeText(s, longText);
    s.type("/");
    EXPECT_EQ(s.bells(), 2);
    EXPECT_EQ(s.backend().presentedCursor().col, 31);
    EXPECT_EQ(editLine(s), longText.substr(32));
    s.type("E");
}

TEST(FormulaInput, FormulaTooLongToStoreComesBackForMending) {
    // It compiles, but 40 references take 240 bytes of the stored key beside its text: nothing is stored.
    Session s;
    s.type("1 1");
    std::string text;
    for (int i = 0; i < 40; ++i) text += "[1,2]+";
    text += "1";
    typeText(s, text);
    s.type("/");
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(title(s), EDIT_TITLE);
    EXPECT_EQ(screenCell(s, 1, 1), "#########");
    // The cursor after the last character, 30 characters from the left end of the line.
    EXPECT_EQ(s.backend().presentedCursor().col, 31);
    EXPECT_EQ(editLine(s), text.substr(text.size() - 30));
    s.type("E");
    EXPECT_EQ(screenCell(s, 1, 1), "         ");
    EXPECT_EQ(editLine(s), "[1,1]");
}

TEST(FormulaInput, EscLeavesThePreviousContentUntouched) {
    Session s;
    s.type("1 '12' / U 1");
    EXPECT_EQ(screenCell(s, 1, 1), "#########");
    s.type("'99' E");
    EXPECT_EQ(screenCell(s, 1, 1), "      12 ");
    EXPECT_EQ(editLine(s), "[1,1] N: 12");
    // A formula cell comes back with its formula and its value.
    s.type("D 1 '[-1,+0]+1' / 1 '+5' E");
    EXPECT_EQ(screenCell(s, 2, 1), "      13 ");
    EXPECT_EQ(editLine(s), "[2,1] C: [-1,+0]+1");
}

TEST(FormulaInput, BlockFunctionPointsBothCorners) {
    Session s;
    s.type("1 '1' D '2' D '3' D 1");
    // funcs, stats, sum: the name and "(", then the first corner is pointed.
    s.type("1");
    EXPECT_EQ(title(s), "SELECT FUNCTIONS");
    s.type("4");
    EXPECT_EQ(title(s), "BLOCK STATISTICS FUNCTIONS");
    // The key numbers cover the markers.
    EXPECT_EQ(s.text(25, 1, 56), std::string(" 1avg   ") + " 2cnt   " + " 3max   " + " 4min   " + " 5sum   " +
                                     " 6stddv " + " 7var   ");
    s.type("5");
    EXPECT_EQ(title(s), POINT_TITLE);
    EXPECT_EQ(editLine(s), "sum([4,1]");
    // Pointing that was not started by typing refuses characters.
    s.type("'x'");
    EXPECT_EQ(s.bells(), 1);
    s.type("U U U /");
    EXPECT_EQ(editLine(s), "sum([-3,+0]:[1,1]");
    s.type("D D 2");
    EXPECT_EQ(editLine(s), "sum([-3,+0]:[3,1])");
    s.type("/");
    EXPECT_EQ(screenCell(s, 4, 1), "       6 ");
}

TEST(FormulaInput, FunctionMenusInsertByMarker) {
    Session s;
    s.type("1 1");
    // A second page behind (MORE).
    s.type("1 5 0");
    EXPECT_EQ(title(s), "STRING RELATED FUNCTIONS");
    EXPECT_EQ(s.text(25, 1, 24), " 1centr  2right  3scan  ");
    s.type("2");
    EXPECT_EQ(editLine(s), "right(");
    // A function without arguments takes nothing after its name.
    s.type("B B B B B B 1 9 2");
    EXPECT_EQ(editLine(s), "undef");
    // Dimension functions ask for the dimension; db asks for the table.
    s.type("B B B B B 1 3 2");
    EXPECT_EQ(trimRight(s.row(25)), "pick dimension:");
    s.type("'months' /");
    EXPECT_EQ(editLine(s), "dfrst('months')");
    s.resetBells();
    s.type("3 H {C-END} 3 1 3 1");
    EXPECT_EQ(trimRight(s.row(25)).substr(0, 15), "refer to table:");
    s.type("E");
    EXPECT_EQ(editLine(s), "db('");
    EXPECT_EQ(s.bells(), 0);
    s.type("3 H {C-END} 3 'undef'");
    // Esc in the family menu goes back to the formula.
    s.type("1 1 E");
    EXPECT_EQ(title(s), "FORMULA INPUT MODE");
    s.type("/");
    EXPECT_EQ(screenCell(s, 1, 1), "........ ");
}

TEST(FormulaInput, TablesBuildsATableReferenceOneDimensionAtATime) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    using namespace testing_support::table_files;
    writeFile("REGION.dix", dixFile({{"east", 'n'}, {"west", 'n'}}));
    writeFile("PERIOD.dix", dixFile({{"jan", 'n'}, {"feb", 'n'}}));
    Session s;
    s.type("2 2 'Sales' / 'REGION' T 'PERIOD' / 1 'jan' R 1 2");
    EXPECT_EQ(trimRight(s.row(25)), "refer to table: Sales");
    s.type("/");
    EXPECT_EQ(editLine(s), "db('Sales',");
    EXPECT_EQ(title(s), "enter element from dimension REGION as:");
    EXPECT_EQ(trimRight(s.row(25)), " 1cell   2string");
    s.type("2");
    EXPECT_EQ(trimRight(s.row(25)), "pick element: east");
    s.type("R /");
    EXPECT_EQ(editLine(s), "db('Sales','west',");
    EXPECT_EQ(title(s), "enter element from dimension PERIOD as:");
    // A typed character chooses a cell: pointing at the cell that holds the element's name.
    s.type("'c' L /");
    EXPECT_EQ(editLine(s), "db('Sales','west',[+0,-1])");
    s.type("/");
    EXPECT_EQ(trimRight(s.row(23)), "[1,2] C: db('Sales','west',[+0,-1])");
    EXPECT_EQ(screenCell(s, 1, 2), "       0 ");  // the table read
}

TEST(FormulaInput, AbsoluteAndMixedReferencesAndTheRelativePositionForm) {
    Session s;
    s.type("1 D R 1 U 2");
    EXPECT_EQ(editLine(s), "[1,2]");
    s.type("'+' L 3");
    EXPECT_EQ(editLine(s), "[1,2]+[-1,1]");
    s.type("'+' L 4");
    EXPECT_EQ(editLine(s), "[1,2]+[-1,1]+[1,-1]");
    s.type("E");
    // Shown as positions: pointing inserts the relative parts with "r".
    s.type("4 6 1 1 L /");
    EXPECT_EQ(editLine(s), "[r2,r1]");
    s.type("E 4 6 2");
}

TEST(FormulaInput, UnavailableKeysBeep) {
    Session s;
    s.type("1 1 5 {C-c}");
    EXPECT_EQ(s.bells(), 2);
    EXPECT_EQ(editLine(s), "");
    s.type("E");
    EXPECT_EQ(screenCell(s, 1, 1), "         ");
}

TEST(FormulaInput, RecalcItemRecomputesAndClearsTheIndicator) {
    Session s;
    s.type("1 '2' D 1 '[-1,+0]*10' / U '3' D");
    EXPECT_EQ(screenCell(s, 2, 1), "      20 ");
    EXPECT_EQ(s.text(24, 70, 6), "RECALC");
    s.type("7");
    EXPECT_EQ(screenCell(s, 2, 1), "      30 ");
    EXPECT_EQ(s.text(24, 70, 6), "      ");
    // A value still being typed counts.
    s.type("U '4' 7");
    EXPECT_EQ(screenCell(s, 2, 1), "      40 ");
    EXPECT_EQ(s.bells(), 0);
}

}  // namespace
