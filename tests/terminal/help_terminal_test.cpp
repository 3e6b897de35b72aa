// The real program in tmux: F10 at the main menu shows the help built with the program, a link is
// followed and Esc comes back to the page and then to the main menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include "terminal/terminal_fixture.h"

namespace {
using HelpTerminal = terminal_test::ProgramTerminalTest;

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
}  // namespace

TEST_F(HelpTerminal, FirstPageALinkAndBack) {
    // The scratch directory holds no help files: the program finds the ones beside it.
    ASSERT_TRUE(tmux.sendKeys({"F10"}));
    ASSERT_TRUE(waitRow(2, "                               PLEXO HELP")) << tmux.screenText();
    auto s = tmux.screen();
    EXPECT_EQ(trimRight(s[0]), "");
    // Entry 1 from screen line 2: its links start on the line below its title, "Using help" is the last.
    EXPECT_EQ(trimRight(s[2]).substr(0, 36), "  Getting started: a first worksheet");
    EXPECT_EQ(trimRight(s[20]).substr(0, 12), "  Using help");
    EXPECT_EQ(trimRight(s[20]).substr(trimRight(s[20]).size() - 4), "<HLP");
    // Down to the line of the first link and follow it.
    // One Down at a time, each waited for until the highlight (reverse video) stands on its row: the
    // program drops a movement key that finds another one waiting.
    for (int i = 1; i < 2; ++i) {
        ASSERT_TRUE(tmux.sendKeys({"Down"}));
        auto highlighted = [&] {
            for (int tries = 0; tries < terminal_test::WAIT_MS / 20; ++tries) {
                if (tmux.screenWithAttributes()[size_t(1 + i)].find("\x1b[7m") != std::string::npos) return true;
                usleep(20000);
            }
            return false;
        };
        ASSERT_TRUE(highlighted()) << "Down " << i << "\n" << tmux.screenText();
    }
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(waitRow(2, "GETTING STARTED: A FIRST WORKSHEET")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(waitRow(2, "                               PLEXO HELP")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(tmux.waitForText("PICK OPTION USING FUNCTION KEYS", terminal_test::WAIT_MS)) << tmux.screenText();
    EXPECT_TRUE(tmux.waitForText("RELEASE 2.0", terminal_test::WAIT_MS));
}
