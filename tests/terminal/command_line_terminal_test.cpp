// A worksheet named on the command line, in a real terminal: the program starts in the worksheet with it
// loaded, and asks before it runs the worksheet's start macro.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/scratch_dir.h"
#include "terminal/terminal_fixture.h"
#include "terminal/tmux_driver.h"

namespace {

using terminal_test::TmuxDriver;
using terminal_test::WAIT_MS;

class CommandLineTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxDriver::available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(scratch.ok());
        std::ofstream(scratch.path() + "/mac.csv", std::ios::binary) << "ALT-@,KEYS,'start'D\r\n,END\r\n";
        std::string convert = std::string("cd '") + scratch.path() + "' && '" + PLEXO_BINARY +
                              "' --convert mac.csv mac.wrk 2>/dev/null";
        ASSERT_EQ(std::system(convert.c_str()), 0);
    }

    testing_support::ScratchDir scratch;
};

TEST_F(CommandLineTerminalTest, StartsInTheNamedWorksheetAndAsksBeforeItsStartMacro) {
    for (const char* answer : {"n", "y"}) {
        TmuxDriver tmux;  // one program run for each answer
        ASSERT_TRUE(tmux.start({PLEXO_BINARY, "mac.wrk"}, scratch.path())) << tmux.lastError();
        ASSERT_TRUE(tmux.waitForText("Do you want to run the start macro of mac? - Press Y/N.", WAIT_MS))
            << tmux.screenText();
        ASSERT_TRUE(tmux.sendText(answer));
        ASSERT_TRUE(tmux.waitForText("WORKSHEET: mac", WAIT_MS)) << tmux.screenText();
        const std::string expected = std::string(answer) == "y" ? "start" : "ALT-@";
        ASSERT_TRUE(tmux.waitUntil([&](const std::vector<std::string>& s) { return s[1].find(expected) != std::string::npos; },
                                   WAIT_MS))
            << answer << "\n" << tmux.screenText();
        // Leaving the worksheet gives the main menu as usual.
        ASSERT_TRUE(tmux.sendKeys({"Escape"}));
        ASSERT_TRUE(tmux.waitForText("Do you want to", WAIT_MS)) << tmux.screenText();
        ASSERT_TRUE(tmux.sendText("y"));
        ASSERT_TRUE(tmux.waitForText("RELEASE 2.0", WAIT_MS)) << tmux.screenText();
    }
}

}  // namespace
