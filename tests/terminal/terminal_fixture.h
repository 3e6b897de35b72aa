// The real program in tmux at 80 x 25, started in a scratch directory of its own, for the terminal tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "terminal/tmux_driver.h"

namespace terminal_test {

// CI machines can be slow: every wait allows ten seconds.
constexpr int WAIT_MS = 10000;

// Starts the program and waits for its main menu; skipped where tmux is not installed. The directory
// goes when the test ends.
class ProgramTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxDriver::available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(scratch.ok());
        ASSERT_TRUE(tmux.start({PLEXO_BINARY}, scratch.path())) << tmux.lastError();
        ASSERT_TRUE(tmux.waitForText("RELEASE 2.0", WAIT_MS)) << tmux.screenText();
    }

    std::string row(int r) { return tmux.screen()[size_t(r - 1)]; }
    // Waits until screen row r reads exactly `text` (trailing blanks aside).
    bool waitRow(int r, const std::string& text) {
        return tmux.waitUntil([&](const std::vector<std::string>& s) { return s[size_t(r - 1)] == text; },
                              WAIT_MS);
    }
    bool waitRowStart(int r, const std::string& text) {
        return tmux.waitUntil(
            [&](const std::vector<std::string>& s) { return s[size_t(r - 1)].rfind(text, 0) == 0; }, WAIT_MS);
    }
    // One key, then what row r reads once it was taken. Movement keys go one at a time: the program
    // drops a movement key when another one is already waiting, as the keyboard layer does for held-down
    // arrows.
    void key(const std::string& k, int r, const std::string& text) {
        ASSERT_TRUE(tmux.sendKeys({k}));
        ASSERT_TRUE(waitRow(r, text)) << k << "\n" << tmux.screenText();
    }

    // Declared first, so that the program has ended before its directory is removed.
    testing_support::ScratchDir scratch;
    TmuxDriver tmux;
};

// The same, gone on into the worksheet with F1, with the bell flag cleared.
class WorksheetTerminalTest : public ProgramTerminalTest {
protected:
    void SetUp() override {
        ProgramTerminalTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(tmux.sendKeys({"F1"}));
        ASSERT_TRUE(tmux.waitForText("WORKSHEET: ", WAIT_MS)) << tmux.screenText();
        tmux.bell(true);
    }
};

}  // namespace terminal_test
