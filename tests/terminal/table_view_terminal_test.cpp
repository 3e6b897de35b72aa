// A table view in a real terminal: a four-dimensional table created from the TABLES menu, its position
// screen, a held element, the data screen with a typed value and its consolidation, and leaving.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/table_files.h"
#include "terminal/terminal_fixture.h"

using terminal_test::WAIT_MS;

namespace {

using namespace testing_support::table_files;

// The heading mark, as the terminal shows code page 437's character DE.
const std::string MARK = "\u2590";

struct TableViewTerminal : terminal_test::ProgramTerminalTest {
    void type(const std::string& text) { ASSERT_TRUE(tmux.sendText(text)); }
    // A movement key, given time to be taken: the view has no cell line to wait for, and a movement key
    // sent while another waits is dropped.
    void move(const std::string& k) {
        ASSERT_TRUE(tmux.sendKeys({k}));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    void keys(const std::vector<std::string>& k, int r, const std::string& start) {
        ASSERT_TRUE(tmux.sendKeys(k));
        ASSERT_TRUE(waitRowStart(r, start)) << "\n" << tmux.screenText();
    }
};

}  // namespace

TEST_F(TableViewTerminal, FourDimensionViewEditAndLeave) {
    std::string d = scratch.path() + "/";
    writeFile(d + "REGION.dix", dixFile({{"east", 'n'}, {"west", 'n'}, {"total", 'c', 0, {{0, 1.0}, {1, 1.0}}}}));
    writeFile(d + "PERIOD.dix", dixFile({{"jan", 'n'}, {"feb", 'n'}}));
    writeFile(d + "PRODUCT.dix", dixFile({{"nuts", 'n'}, {"bolts", 'n'}}));

    keys({"F2", "F2"}, 25, "create .TAB file: ");
    type("FOUR");
    keys({"Enter"}, 25, "enter dimensions: ");
    type("REGION");
    ASSERT_TRUE(tmux.sendKeys({"Tab"}));
    type("PERIOD");
    ASSERT_TRUE(tmux.sendKeys({"Tab"}));
    type("PRODUCT");
    ASSERT_TRUE(tmux.sendKeys({"Tab"}));
    type("REGION");
    keys({"Enter"}, 24, "     PICK OPTION");

    keys({"F2", "F1"}, 25, "view .TAB file: ");
    type("FOUR");
    keys({"Enter"}, 24, "TABLE: FOUR");
    EXPECT_EQ(row(2), "1   REGION " + MARK + " PERIOD " + MARK + "PRODUCT " + MARK + " REGION " + MARK);
    EXPECT_EQ(row(3), "2    east  " + MARK + "  jan   " + MARK + " *LIN*  " + MARK + " *COL*  " + MARK);
    // REGION held at west, PERIOD at feb.
    move("Down");
    keys({"F2"}, 3, "2    west  ");
    move("Right");
    keys({"F2"}, 3, "2    west  " + MARK + "  feb   ");

    keys({"F1"}, 24, "west feb *LIN* *COL* ");
    EXPECT_EQ(row(2), "1          east  " + MARK + "  west  " + MARK + " total  " + MARK);
    EXPECT_EQ(row(3), "2  nuts         0        0        0");
    type("8");
    keys({"Right"}, 3, "2  nuts         8        0        8");
    type("4");
    keys({"Down"}, 3, "2  nuts         8        4       12");
    // The total refuses input with a beep.
    tmux.bell(true);
    move("Right");
    type("1");
    EXPECT_TRUE(tmux.waitForBell(WAIT_MS));

    keys({"Escape"}, 24, "TABLE: FOUR");
    keys({"Escape"}, 24, "Do you want to ignore data base changes? - Press Y/N.");
    type("y");
    ASSERT_TRUE(waitRowStart(24, "     PICK OPTION")) << tmux.screenText();
}

// Drilling down nested totals: MONTHS down the lines listed as its totals only, YEAR opened to its
// quarters, Q1 opened to its months, YEAR closed with all under it, and every element listed again.
TEST_F(TableViewTerminal, DrillDownIntoNestedTotals) {
    std::string d = scratch.path() + "/";
    writeFile(d + "PRODUCT.dix", dixFile({{"nuts", 'n'}, {"bolts", 'n'}}));
    writeFile(d + "MONTHS.dix",
              dixFile({{"JAN", 'n'},
                       {"FEB", 'n'},
                       {"MAR", 'n'},
                       {"Q1", 'c', 0, {{0, 1.0}, {1, 1.0}, {2, 1.0}}},
                       {"APR", 'n'},
                       {"MAY", 'n'},
                       {"Q2", 'c', 0, {{4, 1.0}, {5, 1.0}}},
                       {"YEAR", 'c', 0, {{0, 1.0}, {1, 1.0}, {2, 1.0}, {4, 1.0}, {5, 1.0}}}}));
    // nuts holds 1 to 5 in JAN to MAY, bolts ten times as much.
    Bytes t;
    w16(t, 1311), w16(t, 9), w16(t, 1), w16(t, 0);
    wName(t, "PRODUCT"), w16(t, 2), wName(t, "MONTHS"), w16(t, 5), wName(t, "");
    wName(t, "nuts"), w16(t, 1), w16(t, 1), wName(t, "bolts"), w16(t, 2), w16(t, 1), wName(t, "");
    const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY"};
    for (int m = 0; m < 5; ++m) wName(t, months[m]), w16(t, m + 1), w16(t, 1);
    wName(t, ""), wName(t, "");
    for (int p = 1; p <= 2; ++p)
        for (int m = 1; m <= 5; ++m) {
            if (m == 1) w16(t, 1), w16(t, p), w16(t, 1);
            else w16(t, 2), w16(t, m);
            wReal(t, p == 1 ? m : 10 * m);
        }
    w16(t, -1);
    writeFile(d + "T.tab", t);

    keys({"F2", "F1"}, 25, "view .TAB file: ");
    type("T");
    keys({"Enter"}, 24, "TABLE: T");
    move("Right");
    keys({"F3"}, 3, "2   *COL*  " + MARK + " *LIN*  ");  // MONTHS down the lines
    keys({"F1"}, 24, "*COL* *LIN* ");
    EXPECT_EQ(row(9), "8  Q2          9       90");
    EXPECT_EQ(row(10), "9  YEAR       15      150");
    // Only the totals.
    keys({"S-F5"}, 3, "2  Q1          6       60");
    EXPECT_EQ(row(4), "3  Q2          9       90");
    EXPECT_EQ(row(5), "4  YEAR       15      150");
    EXPECT_EQ(row(6), "");
    // YEAR opened: its quarters under it; then Q1 opened: its months under it, a level deeper.
    move("Down");
    move("Down");
    keys({"S-F2"}, 6, "5    Q1        6       60");
    EXPECT_EQ(row(7), "6    Q2        9       90");
    move("Down");
    keys({"S-F2"}, 7, "6      JAN        1       10");
    EXPECT_EQ(row(9), "8      MAR        3       30");
    EXPECT_EQ(row(10), "9    Q2           9       90");
    // YEAR closed: all that was open under it goes.
    move("Up");
    keys({"S-F2"}, 6, "");
    EXPECT_EQ(row(5), "4  YEAR       15      150");
    // Every element again, in the file's order.
    keys({"S-F5"}, 3, "2  JAN         1       10");
    EXPECT_EQ(row(10), "9  YEAR       15      150");

    keys({"Escape"}, 24, "TABLE: T");
    keys({"Escape"}, 24, "     PICK OPTION");
}
