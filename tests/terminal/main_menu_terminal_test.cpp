// The real program in tmux at 80 x 25: the main menu, its beeps, the exit question and a clean exit.
#include <gtest/gtest.h>

#include "terminal/terminal_fixture.h"

namespace {
const char* const MAIN_BAR = " 1wrksht 2tables 3dimens 4       5       6       7files  8       9global 0help";

using MainMenuTerminal = terminal_test::ProgramTerminalTest;
}  // namespace

TEST_F(MainMenuTerminal, ScreenLayout) {
    auto s = tmux.screen();
    ASSERT_EQ(s.size(), 25u);
    EXPECT_EQ(s[24], MAIN_BAR);
    EXPECT_EQ(s[23].substr(0, 67), "     PICK OPTION USING FUNCTION KEYS -- PRESS Esc TO GO BACK TO DOS");
    // Free memory right-aligned at col 77 (64 MB: megabytes).
    EXPECT_EQ(s[23].substr(67), "          63M");
    EXPECT_EQ(s[2].substr(s[2].find("RELEASE")), "RELEASE 2.0");
    // Row 3 col 65 in cells: the logo is 21 cells of 3-byte characters plus blanks.
    std::string rule;
    for (int i = 0; i < 80; ++i) rule += "\u2580";
    EXPECT_EQ(s[4], rule);
    EXPECT_NE(s[10].find("\u2502F1 - WORKSHEETS\u2502"), std::string::npos) << tmux.screenText();
    EXPECT_NE(s[10].find("\u2502  F2 - TABLES     \u2502"), std::string::npos);
    EXPECT_NE(s[10].find("\u2502F3 - DIMENSIONS\u2502"), std::string::npos);
    EXPECT_NE(s[13].find("\u25c4\u2550\u2550\u2550\u2550\u2550\u25ba"), std::string::npos);
}

TEST_F(MainMenuTerminal, KeysBeepEscAsksAndYesEnds) {
    tmux.bell(true);
    ASSERT_TRUE(tmux.sendKeys({"F4"}));
    EXPECT_TRUE(tmux.waitForBell());
    ASSERT_TRUE(tmux.sendKeys({"C-c"}));
    ASSERT_TRUE(tmux.sendKeys({"C-\\"}));
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(tmux.waitForText("Do you want to exit Plexo? - Press Y/N.")) << tmux.screenText();
    EXPECT_FALSE(tmux.exited());
    tmux.bell(true);
    ASSERT_TRUE(tmux.sendKeys({"x"}));
    EXPECT_TRUE(tmux.waitForBell());
    ASSERT_TRUE(tmux.sendKeys({"n"}));
    ASSERT_TRUE(tmux.waitForText("PICK OPTION USING FUNCTION KEYS")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(tmux.waitForText("Do you want to exit Plexo?"));
    ASSERT_TRUE(tmux.sendKeys({"y"}));
    ASSERT_TRUE(tmux.waitForExit()) << tmux.screenText();
    EXPECT_EQ(tmux.exitStatus(), 0);
    // The terminal is back as it was: the program's screen is gone with the alternate screen.
    EXPECT_EQ(tmux.screenText().find("RELEASE 2.0"), std::string::npos) << tmux.screenText();
}

TEST_F(MainMenuTerminal, LockKeysAndSmallTerminal) {
    ASSERT_TRUE(tmux.sendKeys({"F11"}));
    ASSERT_TRUE(tmux.waitUntil([](const std::vector<std::string>& s) { return s[0].rfind(" N", 0) == 0; }))
        << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"F11"}));
    ASSERT_TRUE(tmux.sendKeys({"F12"}));
    ASSERT_TRUE(tmux.waitUntil([](const std::vector<std::string>& s) { return s[0].rfind("  S", 0) == 0; }))
        << tmux.screenText();
    ASSERT_TRUE(tmux.resize(60, 20));
    ASSERT_TRUE(tmux.waitForText("one is 60 x 20.")) << tmux.screenText();  // folded at a blank
    ASSERT_TRUE(tmux.resize(80, 25));
    ASSERT_TRUE(tmux.waitForText("RELEASE 2.0")) << tmux.screenText();
}

// A key on the too-small notice leaves through the usual questions, shown on the rows that fit: unsaved
// work is asked about first.
TEST_F(MainMenuTerminal, KeyOnSmallTerminalNoticeLeavesThroughTheQuestions) {
    ASSERT_TRUE(tmux.sendKeys({"F1"}));
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: ")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendText("5"));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.resize(79, 24));
    ASSERT_TRUE(tmux.waitForText("Plexo needs a terminal of at least 80 x 24 characters; this one is 79 x 24."))
        << tmux.screenText();
    ASSERT_TRUE(tmux.waitForText("press a key to leave Plexo")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendText("x"));
    ASSERT_TRUE(tmux.waitForText("ignore changes to worksheet")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"n"}));
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: ")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(tmux.waitForText("ignore changes to worksheet")) << tmux.screenText();
    // Yes goes on out: the main menu's own question follows by itself.
    ASSERT_TRUE(tmux.sendKeys({"y"}));
    ASSERT_TRUE(tmux.waitForText("Do you want to exit Plexo?")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"y"}));
    ASSERT_TRUE(tmux.waitForExit()) << tmux.screenText();
    EXPECT_EQ(tmux.exitStatus(), 0);
}

// From deep inside (a file prompt of a menu of a menu) the way out still reaches the leave questions, and
// a larger window on the way takes the program back to where it was.
TEST_F(MainMenuTerminal, WayOutOfTheNoticeFromAPromptAndBackOnResize) {
    ASSERT_TRUE(tmux.sendKeys({"F1"}));
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: ")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendText("5"));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.sendKeys({"F2"}));
    ASSERT_TRUE(tmux.sendKeys({"F1"}));
    ASSERT_TRUE(tmux.sendKeys({"F3"}));
    ASSERT_TRUE(tmux.waitForText("load .DIF file:")) << tmux.screenText();
    ASSERT_TRUE(tmux.resize(60, 20));
    ASSERT_TRUE(tmux.waitForText("one is 60 x 20.")) << tmux.screenText();  // folded at a blank
    ASSERT_TRUE(tmux.waitForText("load .DIF file:")) << tmux.screenText();  // the bottom rows stay in sight
    ASSERT_TRUE(tmux.sendKeys({"x"}));
    ASSERT_TRUE(tmux.waitForText("ignore changes to worksheet")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"n"}));
    ASSERT_TRUE(tmux.resize(80, 25));
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: ")) << tmux.screenText();
    ASSERT_TRUE(tmux.waitForText("1         5")) << tmux.screenText();
    EXPECT_EQ(tmux.screenText().find("needs a terminal"), std::string::npos) << tmux.screenText();
}
