// How the program ends in a real terminal when it is not the user who ends it: a start without its
// memory leaves the terminal's modes as they were; a hang-up (SIGHUP, a closed terminal) with unsaved
// work leaves a recovery that the next start, also with the worksheet named on the command line, offers.
// Names on the command line are UTF-8.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "files/own_files.h"
#include "support/scratch_dir.h"
#include "terminal/terminal_fixture.h"
#include "terminal/tmux_driver.h"

namespace {

using terminal_test::TmuxDriver;
using terminal_test::WAIT_MS;

class SessionEndTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxDriver::available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(scratch.ok());
    }
    // A worksheet file made from a CSV by the program itself.
    void makeWorksheet(const std::string& csv, const std::string& name) {
        std::ofstream(scratch.path() + "/in.csv", std::ios::binary) << csv;
        std::string convert = std::string("cd '") + scratch.path() + "' && '" + PLEXO_BINARY +
                              "' --convert in.csv '" + name + "' 2>/dev/null";
        ASSERT_EQ(std::system(convert.c_str()), 0);
    }
    size_t recoveries() {
        size_t n = 0;
        for (const files::OwnFile& f : files::listOwnFiles(scratch.path()))
            n += f.kind == files::OwnKind::RECOVERY;
        return n;
    }

    testing_support::ScratchDir scratch;
};

TEST_F(SessionEndTerminalTest, AStartWithoutItsMemoryLeavesTheTerminalsModes) {
    TmuxDriver tmux;
    std::string script =
        std::string("ulimit -v 50000; '") + PLEXO_BINARY +
        "'; echo status=$?; stty -a | tr ' ;' '\\n\\n' | grep -x -E -- '-?(icanon|echo)'; sleep 60";
    ASSERT_TRUE(tmux.start({"sh", "-c", script}, scratch.path())) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("status=", WAIT_MS)) << tmux.screenText();
    std::string screen = tmux.screenText();
    EXPECT_NE(screen.find("status=1"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\nicanon"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\necho"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("-icanon"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("-echo\n"), std::string::npos) << screen;
}

TEST_F(SessionEndTerminalTest, AHangUpWithUnsavedWorkLeavesARecoveryTheNextStartOffers) {
    makeWorksheet("1\r\n", "budget.wrk");
    {
        TmuxDriver tmux;
        ASSERT_TRUE(tmux.start({PLEXO_BINARY, "budget.wrk"}, scratch.path())) << tmux.lastError();
        ASSERT_TRUE(tmux.waitForText("WORKSHEET: budget", WAIT_MS)) << tmux.screenText();
        ASSERT_TRUE(tmux.sendText("42"));
        ASSERT_TRUE(tmux.sendKeys({"Enter"}));
        ASSERT_TRUE(tmux.waitForText("N: 42", WAIT_MS)) << tmux.screenText();
        ASSERT_GT(tmux.panePid(), 0);
        ASSERT_EQ(::kill(tmux.panePid(), SIGHUP), 0);
        ASSERT_TRUE(tmux.waitForExit(WAIT_MS));
    }
    EXPECT_EQ(recoveries(), 1u);
    // The next start with the worksheet named offers its recovery in place of the file.
    TmuxDriver tmux;
    ASSERT_TRUE(tmux.start({PLEXO_BINARY, "budget.wrk"}, scratch.path())) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("unsaved work of an ended session: budget.wrk", WAIT_MS))
        << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"F1"}));
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: budget", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.waitUntil(
        [](const std::vector<std::string>& s) { return s[1].find("42") != std::string::npos; }, WAIT_MS))
        << tmux.screenText();
    EXPECT_EQ(recoveries(), 0u);
}

// A worksheet named with its directory: the session works there, so its recovery is kept there, and the
// recovered worksheet is back in that directory (its dimensions and tables there, a save going to it).
TEST_F(SessionEndTerminalTest, TheRecoveryOfAWorksheetInAnotherDirectoryIsKeptAndTakenBackThere) {
    makeWorksheet("1\r\n", "budget.wrk");
    ASSERT_EQ(::mkdir((scratch.path() + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(
        std::rename((scratch.path() + "/budget.wrk").c_str(), (scratch.path() + "/sub/budget.wrk").c_str()),
        0);
    {
        TmuxDriver tmux;
        ASSERT_TRUE(tmux.start({PLEXO_BINARY, "sub/budget.wrk"}, scratch.path())) << tmux.lastError();
        ASSERT_TRUE(tmux.waitForText("working in", WAIT_MS)) << tmux.screenText();
        ASSERT_TRUE(tmux.sendKeys({"Enter"}));
        ASSERT_TRUE(tmux.waitForText("WORKSHEET: budget", WAIT_MS)) << tmux.screenText();
        ASSERT_TRUE(tmux.sendText("42"));
        ASSERT_TRUE(tmux.sendKeys({"Enter"}));
        ASSERT_TRUE(tmux.waitForText("N: 42", WAIT_MS)) << tmux.screenText();
        ASSERT_EQ(::kill(tmux.panePid(), SIGHUP), 0);
        ASSERT_TRUE(tmux.waitForExit(WAIT_MS));
    }
    EXPECT_EQ(recoveries(), 0u);
    size_t there = 0;
    for (const files::OwnFile& f : files::listOwnFiles(scratch.path() + "/sub"))
        there += f.kind == files::OwnKind::RECOVERY;
    EXPECT_EQ(there, 1u);
    // Offered where the worksheet is, however the next start is made.
    {
        TmuxDriver tmux;
        ASSERT_TRUE(tmux.start({PLEXO_BINARY, "budget.wrk"}, scratch.path() + "/sub")) << tmux.lastError();
        ASSERT_TRUE(tmux.waitForText("unsaved work of an ended session: budget.wrk", WAIT_MS))
            << tmux.screenText();
    }
    // Taken back from elsewhere, the worksheet is back beside its file, and a save goes to that file.
    TmuxDriver tmux;
    ASSERT_TRUE(tmux.start({PLEXO_BINARY, "sub/budget.wrk"}, scratch.path())) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("unsaved work of an ended session: budget.wrk", WAIT_MS))
        << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"F1"}));
    ASSERT_TRUE(tmux.waitForText("working in", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: budget", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"F2", "F2", "F1"}));
    ASSERT_TRUE(tmux.waitForText("save .WRK file: budget", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitForText("update file: budget.wrk", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendText("y"));
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: budget", WAIT_MS)) << tmux.screenText();
    std::ifstream saved(scratch.path() + "/sub/budget.wrk", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find(std::string("\0\0\0\0\0\0\x45\x40", 8)), std::string::npos);  // 42.0
    EXPECT_FALSE(std::ifstream(scratch.path() + "/budget.wrk").good());
}

TEST_F(SessionEndTerminalTest, ANameOnTheCommandLineIsUtf8) {
    makeWorksheet("caf\xC3\xA9\r\n", "\xC3\xA9t\xC3\xA9.wrk");
    TmuxDriver tmux;
    ASSERT_TRUE(tmux.start({PLEXO_BINARY, "\xC3\xA9t\xC3\xA9.wrk"}, scratch.path())) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: \xC3\xA9t\xC3\xA9", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.waitForText("caf\xC3\xA9", WAIT_MS)) << tmux.screenText();
}

}  // namespace
