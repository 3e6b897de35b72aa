// Printing in a real terminal: the PRINT FUNCTIONS menu through the function keys, a block printed to
// the print device named in the preferences file.
#include <gtest/gtest.h>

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

}  // namespace
