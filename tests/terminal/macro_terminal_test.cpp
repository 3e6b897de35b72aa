// Macros in the real program: what a termination signal does to the files a macro left open, and Esc
// pressed three times as a person presses it ending a macro that switched its interrupts off.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "macro/macro_session.h"
#include "sheet/worksheet_file.h"
#include "support/scratch_dir.h"
#include "terminal/terminal_fixture.h"

namespace {
using terminal_test::TmuxDriver;
using terminal_test::WAIT_MS;

TEST(MacroTerminal, AnOutputFileLeftOpenIsCommittedWhenATerminationSignalEndsTheProgram) {
    if (!TmuxDriver::available()) GTEST_SKIP() << "tmux is not installed";
    testing_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    { std::ofstream("sig.txt", std::ios::binary) << "old"; }
    {
        // The start-up worksheet's macro writes a line and leaves its file open.
        testing_support::Session s;
        s.type("1");
        testing_support::putLine(1, 1, {"kept"});
        testing_support::putLine(10, 1, {"ALT-@", "OWRT", "F1", "sig", "txt"});
        testing_support::putLine(11, 1, {"", "WRTX", "F1", "1", "1"});
        testing_support::putLine(12, 1, {"", "END"});
        ASSERT_TRUE(sheet::saveWorksheet("autoexec", ".wrk"));
    }
    TmuxDriver tmux;
    ASSERT_TRUE(tmux.start({PLEXO_BINARY}, scratch.path())) << tmux.lastError();
    // A start page seen for the first time asks before its macro runs.
    ASSERT_TRUE(tmux.waitForText("run the start macro of autoexec", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendText("y"));
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: autoexec", WAIT_MS)) << tmux.screenText();
    int pid = tmux.panePid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(tmux.waitForExit(WAIT_MS));
    std::ifstream in("sig.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "kept\r\n\x1A");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(scratch.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"autoexec.wrk", "sig.txt"}));
}

// After INTR OFF, N2 GOTO .N2 reads no key. Esc pressed three times within a second, each a moment
// after the other (closer than the wait for a digit after Esc), still asks "continue": the Esc that came
// during that wait was held for a read that waits, which the macro never makes.
TEST(MacroTerminal, EscThreeTimesStopsAMacroThatReadsNoKey) {
    if (!TmuxDriver::available()) GTEST_SKIP() << "tmux is not installed";
    testing_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    {
        testing_support::Session s;
        s.type("1");
        testing_support::putLine(1, 1, {"ALT-Q", "INTR", "OFF"});
        testing_support::putLine(2, 1, {"N2", "GOTO", ".N2"});
        ASSERT_TRUE(sheet::saveWorksheet("loop", ".wrk"));
    }
    TmuxDriver tmux;
    ASSERT_TRUE(tmux.start({PLEXO_BINARY, "loop.wrk"}, scratch.path())) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: loop", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"M-q"}));
    ASSERT_TRUE(tmux.waitForText("PLEASE WAIT", WAIT_MS)) << tmux.screenText();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tmux.sendKeysAtOnce({"Escape"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    ASSERT_TRUE(tmux.waitForText("Do you want to continue? - Press Y/N.", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"n"}));
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: loop", WAIT_MS)) << tmux.screenText();
}

}  // namespace
