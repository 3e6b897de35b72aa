// The second way to the function keys a terminal keeps for itself (F10 and F11 in GNOME Terminal), as
// terminals send it: Esc followed by a digit, - or = (in one write, as Alt with the key gives it, or typed
// one after the other), and the key number's digit at a menu.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "terminal/terminal_fixture.h"

using terminal_test::WAIT_MS;

namespace {

struct KeyAlternatives : terminal_test::ProgramTerminalTest {
    // Help at its first page (at the main menu), or at the page of the worksheet (F10 there is its help).
    void expectHelpThenBack(const std::string& back, const std::string& page = "PLEXO HELP") {
        ASSERT_TRUE(tmux.waitForText(page, WAIT_MS)) << tmux.screenText();
        ASSERT_TRUE(tmux.sendKeys({"Escape"}));
        ASSERT_TRUE(tmux.waitForText(back, WAIT_MS)) << tmux.screenText();
    }
    bool indicators(const std::string& start) {
        return tmux.waitUntil([&](const std::vector<std::string>& s) { return s[0].rfind(start, 0) == 0; },
                              WAIT_MS);
    }
};

}  // namespace

TEST_F(KeyAlternatives, DigitsAtMenusAndEscapeDigitsEverywhere) {
    // At the main menu the digit 0 is F10, help.
    ASSERT_TRUE(tmux.sendKeys({"0"}));
    ASSERT_NO_FATAL_FAILURE(expectHelpThenBack("PICK OPTION USING FUNCTION KEYS"));
    ASSERT_TRUE(tmux.sendKeys({"1"}));
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: ", WAIT_MS)) << tmux.screenText();

    // In the worksheet a digit is typed into the cell; Esc 0 in one write (Alt-0) is help.
    ASSERT_TRUE(tmux.sendKeys({"Escape", "0"}));
    ASSERT_NO_FATAL_FAILURE(expectHelpThenBack("WORKSHEET: ", "THE WORKSHEET MENU"));
    // Esc, then 0 typed a moment later.
    ASSERT_TRUE(tmux.sendKeysAtOnce({"Escape"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(tmux.sendKeysAtOnce({"0"}));
    ASSERT_NO_FATAL_FAILURE(expectHelpThenBack("WORKSHEET: ", "THE WORKSHEET MENU"));
    // Esc 2 is F2, the INPUT OUTPUT menu, whose items take their digits.
    ASSERT_TRUE(tmux.sendKeys({"Escape", "2"}));
    ASSERT_TRUE(tmux.waitForText("INPUT OUTPUT", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"2"}));
    ASSERT_TRUE(tmux.waitForText(" 1wrksht 2text   3dif", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(tmux.waitForText("WORKSHEET: ", WAIT_MS)) << tmux.screenText();

    // Esc - and Esc = are F11 and F12, the lock keys.
    ASSERT_TRUE(tmux.sendKeys({"Escape", "-"}));
    ASSERT_TRUE(indicators(" N")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeysAtOnce({"Escape"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(tmux.sendKeysAtOnce({"-"}));
    ASSERT_TRUE(tmux.sendKeys({"Escape", "="}));
    ASSERT_TRUE(indicators("  S")) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"Escape", "="}));
    ASSERT_TRUE(indicators("   ")) << tmux.screenText();

    // A lone Esc is still Esc, also with another key right after it: the leave question (which, as every
    // question, drops the keys typed before it).
    ASSERT_TRUE(tmux.sendKeysAtOnce({"Escape"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(tmux.sendKeysAtOnce({"x"}));
    ASSERT_TRUE(tmux.waitForText("Do you want to exit worksheet?", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"y"}));
    ASSERT_TRUE(tmux.waitForText("PICK OPTION USING FUNCTION KEYS", WAIT_MS)) << tmux.screenText();
}
