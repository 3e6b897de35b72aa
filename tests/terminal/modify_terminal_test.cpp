// The MODIFY menu in a real terminal: inserting lines, deleting a col, copying a block, moving lines and
// sorting a block through their prompts, and the refusals of moving lines into themselves and of too many
// lines.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "terminal/terminal_fixture.h"

using terminal_test::WAIT_MS;

namespace {

const char* const WORKSHEET_BAR =
    " 1formul 2in/out 3modify 4disply 5graph  6jmp w  7recalc 8goto   9edit   0help";

struct ModifyTerminal : terminal_test::WorksheetTerminalTest {
    void type(const std::string& text, int r, const std::string& shown) {
        ASSERT_TRUE(tmux.sendText(text));
        ASSERT_TRUE(waitRow(r, shown)) << text << "\n" << tmux.screenText();
    }
    // The function keys of a menu path, each waiting for the title of the menu it opens.
    void menus(const std::vector<std::pair<std::string, std::string>>& path) {
        for (const auto& [k, title] : path) {
            ASSERT_TRUE(tmux.sendKeys({k}));
            ASSERT_TRUE(tmux.waitUntil([&](const std::vector<std::string>& s) { return s[23].rfind(title, 0) == 0; },
                                       WAIT_MS))
                << k << "\n" << tmux.screenText();
        }
    }
    // Enters the texts one line after another from the cursor down.
    void column(const std::vector<std::string>& texts, int col) {
        int line = 1;
        for (const std::string& t : texts) {
            ASSERT_TRUE(tmux.sendText(t));
            ++line;
            key("Down", 23, "[" + std::to_string(line) + "," + std::to_string(col) + "]");
        }
    }
    void expectRows(int first, const std::vector<std::string>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(row(first + int(i)), rows[i]) << "row " << first + int(i);
    }
};

}  // namespace

TEST_F(ModifyTerminal, InsertDeleteCopyMoveAndSortThroughTheirPrompts) {
    // Numbers in col 1, texts in col 3, col 2 empty.
    column({"10", "30", "20", "40"}, 1);
    key("Home", 23, "[1,1] N: 10");
    key("Right", 23, "[1,2]");
    key("Right", 23, "[1,3]");
    column({"ant", "dog", "cat", "bee"}, 3);
    key("Home", 23, "[1,1] N: 10");
    expectRows(2, {"1        10          ant", "2        30          dog", "3        20          cat",
                   "4        40          bee"});

    // Two blank lines after line 2.
    menus({{"F3", "MODIFY"}, {"F1", "INSERT "}});
    key("F1", 25, "insert 1 blank lines after line 1");
    type("2", 25, "insert 2 blank lines after line 1");
    key("Tab", 25, "insert 2 blank lines after line 1");
    type("2", 25, "insert 2 blank lines after line 2");
    key("Enter", 25, WORKSHEET_BAR);
    expectRows(2, {"1        10          ant", "2        30          dog", "3", "4",
                   "5        20          cat", "6        40          bee"});

    // Delete the empty col 2: the texts move next to the numbers.
    key("Right", 23, "[1,2]");
    menus({{"F3", "MODIFY"}, {"F2", "DELETE "}});
    key("F2", 25, "delete cols: 2:2");
    key("Enter", 25, WORKSHEET_BAR);
    expectRows(2, {"1        10 ant", "2        30 dog", "3", "4", "5        20 cat", "6        40 bee"});

    // Copy block [1,1]:[2,2] to [10,1], the second corner given by pointing.
    key("Left", 23, "[1,1] N: 10");
    menus({{"F3", "MODIFY"}, {"F3", "copy"}});
    key("F2", 25, "copy block [1,1]:[]  to  [1,1]:[]");
    key("Tab", 25, "copy block [1,1]:[1,1]  to  [1,1]:[]");
    key("Down", 25, "copy block [1,1]:[2,1]  to  [1,1]:[]");
    key("Right", 25, "copy block [1,1]:[2,2]  to  [1,1]:[]");
    key("Tab", 25, "copy block [1,1]:[2,2]  to  [1,1]:[]");
    type("[10,1]", 25, "copy block [1,1]:[2,2]  to  [10,1]:[]");
    key("Enter", 25, WORKSHEET_BAR);
    expectRows(11, {"10       10 ant", "11       30 dog", "12"});

    // Move lines 5:6 after line 2: the gap closes below them.
    key("Home", 23, "[1,1] N: 10");
    menus({{"F3", "MODIFY"}, {"F4", "MOVE "}});
    key("F1", 25, "move lines 1:1 after line 1");
    type("5", 25, "move lines 5:1 after line 1");
    key("Tab", 25, "move lines 5:1 after line 1");
    type("6", 25, "move lines 5:6 after line 1");
    key("Tab", 25, "move lines 5:6 after line 1");
    type("2", 25, "move lines 5:6 after line 2");
    key("Enter", 25, WORKSHEET_BAR);
    expectRows(2, {"1        10 ant", "2        30 dog", "3        20 cat", "4        40 bee", "5", "6"});
    expectRows(11, {"10       10 ant", "11       30 dog"});

    // Sort lines 1..4 by the texts of col 2, going down.
    key("Home", 23, "[1,1] N: 10");
    menus({{"F3", "MODIFY"}, {"F7", "SORT FUNCTIONS"}});
    key("F1", 25, "sort block [1,1]:[]");
    type("[1,1]", 25, "sort block [1,1]:[]");
    key("Tab", 25, "sort block [1,1]:[1,1]");
    type("[4,2]", 25, "sort block [1,1]:[4,2]");
    key("Enter", 25, WORKSHEET_BAR);
    menus({{"F3", "MODIFY"}, {"F7", "SORT FUNCTIONS"}});
    key("F2", 25, "key column/order: 0/A; 0/A; 0/A; 0/A");
    type("2", 25, "key column/order: 2/A; 0/A; 0/A; 0/A");
    key("Tab", 25, "key column/order: 2/A; 0/A; 0/A; 0/A");
    // The order field picks from A and D.
    EXPECT_EQ(row(23), "A        D");
    key("Right", 25, "key column/order: 2/D; 0/A; 0/A; 0/A");
    key("Enter", 25, WORKSHEET_BAR);
    // Nothing has rung so far.
    EXPECT_FALSE(tmux.bell(true));
    menus({{"F3", "MODIFY"}, {"F7", "SORT FUNCTIONS"}});
    ASSERT_TRUE(tmux.sendKeys({"F3"}));
    ASSERT_TRUE(tmux.waitForText("Do you want to perform sort? - Press Y/N.", WAIT_MS)) << tmux.screenText();
    // The question rings as it is asked.
    EXPECT_TRUE(tmux.waitForBell(WAIT_MS));
    ASSERT_TRUE(tmux.sendKeys({"y"}));
    ASSERT_TRUE(waitRow(2, "1        30 dog")) << tmux.screenText();
    expectRows(2, {"1        30 dog", "2        20 cat", "3        40 bee", "4        10 ant", "5"});
    expectRows(11, {"10       10 ant", "11       30 dog"});
    EXPECT_EQ(row(25), WORKSHEET_BAR);
    EXPECT_FALSE(tmux.bell(true));
}

TEST_F(ModifyTerminal, RefusalsAndEscChangeNothing) {
    column({"1", "2", "3"}, 1);
    key("Home", 23, "[1,1] N: 1");

    // Lines cannot move after one of themselves.
    menus({{"F3", "MODIFY"}, {"F4", "MOVE "}});
    key("F1", 25, "move lines 1:1 after line 1");
    key("Tab", 25, "move lines 1:1 after line 1");
    type("3", 25, "move lines 1:3 after line 1");
    key("Tab", 25, "move lines 1:3 after line 1");
    type("2", 25, "move lines 1:3 after line 2");
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitUntil([](const std::vector<std::string>& s) {
        return s[23].rfind("cannot move", 0) == 0 && s[23].find("press any key to go on") != std::string::npos;
    }, WAIT_MS))
        << tmux.screenText();
    key("Space", 25, WORKSHEET_BAR);
    expectRows(2, {"1         1", "2         2", "3         3"});

    // 40 lines of 20 cols may grow to 3276.
    menus({{"F3", "MODIFY"}, {"F1", "INSERT "}});
    key("F1", 25, "insert 1 blank lines after line 1");
    type("3237", 25, "insert 3237 blank lines after line 1");
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitUntil([](const std::vector<std::string>& s) {
        return s[23].rfind("number of lins too big.", 0) == 0;
    }, WAIT_MS))
        << tmux.screenText();
    key("Space", 25, WORKSHEET_BAR);
    expectRows(2, {"1         1", "2         2"});

    // Esc at the delete prompt leaves every line.
    menus({{"F3", "MODIFY"}, {"F2", "DELETE "}});
    key("F1", 25, "delete lines: 1:1");
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(waitRow(25, WORKSHEET_BAR)) << tmux.screenText();
    expectRows(2, {"1         1", "2         2", "3         3"});
}
