// Macros in the real program: what a termination signal does to the files a macro left open.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

}  // namespace
