// Printing in a real terminal: the PRINT FUNCTIONS menu through the function keys, a block printed to
// the print device named in the preferences file; a print job that reaches the queue (a stand-in lp)
// when the program is ended by SIGTERM or its terminal is closed; and a terminal that closes without a
// hang-up signal reaching the program ends it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "terminal/terminal_fixture.h"

namespace {

using terminal_test::WAIT_MS;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The print device is a file of the scratch directory, named in the preferences file read at start-up.
class PrintTerminalTest : public terminal_test::WorksheetTerminalTest {
protected:
    void SetUp() override {
        std::ofstream(scratch.path() + "/plx.prf", std::ios::binary) << "pfout.prn\r\n";
        WorksheetTerminalTest::SetUp();
    }
};

TEST_F(PrintTerminalTest, ABlockPrintsToTheDeviceFile) {
    ASSERT_TRUE(tmux.sendText("sales"));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.sendKeys({"F2"}));
    ASSERT_TRUE(waitRowStart(24, "INPUT OUTPUT")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"F3"}));
    ASSERT_TRUE(waitRowStart(24, "Do you want to recalculate before printing?")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendText("n"));
    ASSERT_TRUE(waitRowStart(24, "PRINT FUNCTIONS")) << tmux.screenText();
    tmux.bell(true);  // the question's own bell
    ASSERT_TRUE(waitRow(25, " 1print  2block  3skip   4layout 5contrl 6       7save   8use    9documt"))
        << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"F2"}));
    ASSERT_TRUE(waitRowStart(25, "define print block [2,1]:[]")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendText("[1,1]"));
    ASSERT_TRUE(tmux.sendKeys({"Tab"}));
    ASSERT_TRUE(tmux.sendText("[1,2]"));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(waitRowStart(24, "PRINT FUNCTIONS")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"F1"}));
    const std::string expected = "sales" + std::string(13, ' ') + "\r\n";
    const std::string path = scratch.path() + "/out.prn";
    for (int i = 0; i < WAIT_MS / 10 && readAll(path).size() < expected.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readAll(path), expected);
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(waitRowStart(24, "WORKSHEET: ")) << tmux.screenText();
    EXPECT_FALSE(tmux.bell());
}

// The program under a shell that ignores the hang-up, as `sh -c 'trap "" HUP; plexo'` in a terminal
// window: closing the window then signals only the shell, and the program sees its terminal's input end.
// A stand-in lp on PATH keeps each job it gets.
class QueueTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!terminal_test::TmuxDriver::available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(scratch.ok());
        dir = scratch.path();
        std::filesystem::create_directories(dir + "/bin");
        // The job is there once lp has read all of it: at the end of its input.
        std::ofstream(dir + "/bin/lp") << "#!/bin/sh\n/bin/cat > '" << dir << "/part' && /bin/mv '" << dir << "/part' '"
                                       << dir << "/job'\n";
        ::chmod((dir + "/bin/lp").c_str(), 0755);
        std::string script = "trap '' HUP; PATH='" + dir + "/bin':$PATH; export PATH; '" + PLEXO_BINARY + "'; echo $? > '" +
                             dir + "/ended'";
        ASSERT_TRUE(tmux.start({"/bin/sh", "-c", script}, dir)) << tmux.lastError();
        ASSERT_TRUE(tmux.waitForText("RELEASE 2.0", WAIT_MS)) << tmux.screenText();
        shell = tmux.panePid();
        ASSERT_GT(shell, 0);
    }
    void TearDown() override {
        // A program that did not end is ended here, by its own process id.
        int pid = program();
        if (pid > 0) ::kill(pid, SIGKILL);
    }
    // The program: the shell's child.
    int program() {
        std::ifstream in("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
        int pid = -1;
        in >> pid;
        return pid;
    }
    // A skipped line: a job the print menu holds until the menu is left or another command prints.
    void pendingJob() {
        ASSERT_TRUE(tmux.sendKeys({"F1"}));
        ASSERT_TRUE(tmux.waitForText("WORKSHEET: ", WAIT_MS)) << tmux.screenText();
        ASSERT_TRUE(tmux.sendKeys({"F2"}));
        ASSERT_TRUE(tmux.waitForText("INPUT OUTPUT", WAIT_MS)) << tmux.screenText();
        ASSERT_TRUE(tmux.sendKeys({"F3"}));
        ASSERT_TRUE(tmux.waitForText("PRINT FUNCTIONS", WAIT_MS)) << tmux.screenText();
        ASSERT_TRUE(tmux.sendKeys({"F3"}));
        ASSERT_TRUE(tmux.waitForText("SKIP", WAIT_MS)) << tmux.screenText();
        ASSERT_TRUE(tmux.sendKeys({"F1"}));
        ASSERT_TRUE(tmux.waitForText("PRINT FUNCTIONS", WAIT_MS)) << tmux.screenText();
        EXPECT_FALSE(std::filesystem::exists(dir + "/job"));
    }
    // Waits for the file to hold the text.
    bool waitFor(const std::string& path, const std::string& text) {
        for (int i = 0; i < WAIT_MS / 10; ++i) {
            if (readAll(path) == text) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    testing_support::ScratchDir scratch;
    terminal_test::TmuxDriver tmux;
    std::string dir;
    int shell = -1;
};

TEST_F(QueueTerminalTest, AJobIsHandedOverOnSigterm) {
    pendingJob();
    int pid = program();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(waitFor(dir + "/ended", "0\n"));
    EXPECT_TRUE(waitFor(dir + "/job", "\r\n")) << readAll(dir + "/job");
}

TEST_F(QueueTerminalTest, AClosedTerminalEndsTheProgramAndHandsTheJobOver) {
    pendingJob();
    ASSERT_TRUE(tmux.closeTerminal());
    // The input's end is a hang-up: the program ends at once rather than reading nothing for ever.
    EXPECT_TRUE(waitFor(dir + "/ended", "0\n")) << "the program is still running";
    EXPECT_TRUE(waitFor(dir + "/job", "\r\n")) << readAll(dir + "/job");
}

TEST_F(QueueTerminalTest, AClosedTerminalAtTheMainMenuEndsTheProgram) {
    ASSERT_TRUE(tmux.closeTerminal());
    EXPECT_TRUE(waitFor(dir + "/ended", "0\n")) << "the program is still running";
    EXPECT_FALSE(std::filesystem::exists(dir + "/job"));
}

}  // namespace
