// A graph in a real terminal without pixel graphics (tmux passes none): the picture in braille cells with
// its texts readable over it, kept through a lock toggle and a resize, ended by one key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/terminal_fixture.h"

using terminal_test::WAIT_MS;

namespace {

using GraphTerminal = terminal_test::WorksheetTerminalTest;

const std::string BLANK_BRAILLE = "\xE2\xA0\x80";  // U+2800

bool showsBraille(const std::vector<std::string>& s) {
    int rows = 0;
    for (const std::string& r : s) rows += r.find("\xE2\xA0") != std::string::npos || r.find("\xE2\xA1") != std::string::npos;
    return rows >= 20;
}

TEST_F(GraphTerminal, ShownInBrailleWithReadableTexts) {
    // Curves A and B over the points 1, 2, 3.
    const std::vector<std::string> keys = {"Right", "A", "Right", "B", "Home", "Down", "1", "Right", "5",
                                           "Right", "7", "Left", "Left", "Down", "2", "Right", "9", "Right",
                                           "4", "Left", "Left", "Down", "3", "Right", "2", "Right", "8", "Home"};
    // Movement keys go one at a time, each waited for on the cell line: the program drops a movement key
    // that finds another one waiting, so a burst of them on a busy machine would land values elsewhere.
    int line = 1, col = 1;
    for (const std::string& k : keys) {
        if (k.size() == 1) {
            ASSERT_TRUE(tmux.sendText(k));
            continue;
        }
        if (k == "Right") ++col;
        if (k == "Left") --col;
        if (k == "Down") ++line;
        if (k == "Home") line = 1, col = 1;
        ASSERT_TRUE(tmux.sendKeys({k}));
        const std::string at = "[" + std::to_string(line) + "," + std::to_string(col) + "]";
        ASSERT_TRUE(waitRowStart(23, at)) << k << " to " << at << "\n" << tmux.screenText();
    }
    ASSERT_TRUE(tmux.sendKeys({"F5"}));
    ASSERT_TRUE(tmux.waitForText("GRAPH FUNCTIONS", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"F2"}));
    ASSERT_TRUE(tmux.waitForText("get curves from block", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendText("[1,1]"));
    ASSERT_TRUE(tmux.sendKeys({"Tab"}));
    ASSERT_TRUE(tmux.sendText("[4,3]"));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitForText("CURVES OCCUR AS:", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"F2"}));
    ASSERT_TRUE(tmux.waitForText("GRAPH FUNCTIONS", WAIT_MS)) << tmux.screenText();
    ASSERT_TRUE(tmux.sendKeys({"F1"}));
    // The whole picture, down to the legend's names on the bottom row (the terminal may show a frame
    // half drawn).
    auto wholePicture = [](const std::vector<std::string>& s) {
        return showsBraille(s) && s[24].find("A") != std::string::npos && s[24].find("B") != std::string::npos;
    };
    ASSERT_TRUE(tmux.waitUntil(wholePicture, WAIT_MS)) << tmux.screenText();

    // The tick labels of the y axis at the left.
    std::string all = tmux.screenText();
    EXPECT_NE(all.find("0."), std::string::npos) << all;
    EXPECT_NE(all.find("8."), std::string::npos) << all;
    EXPECT_NE(all.find(BLANK_BRAILLE), std::string::npos);
    EXPECT_EQ(all.find("GRAPH FUNCTIONS"), std::string::npos);

    // A lock toggle and a resize redraw the picture; the key that follows ends it.
    ASSERT_TRUE(tmux.sendKeys({"F11"}));
    ASSERT_TRUE(tmux.resize(90, 30));
    ASSERT_TRUE(tmux.resize(80, 25));
    ASSERT_TRUE(tmux.waitUntil(wholePicture, WAIT_MS)) << tmux.screenText();
    EXPECT_EQ(tmux.screenText().find("GRAPH FUNCTIONS"), std::string::npos);
    ASSERT_TRUE(tmux.sendText("x"));
    // The text screen comes back whole, with nothing of the picture left.
    ASSERT_TRUE(tmux.waitUntil(
        [](const std::vector<std::string>& s) {
            std::string all;
            for (const std::string& r : s) all += r;
            return all.find("GRAPH FUNCTIONS") != std::string::npos && all.find(BLANK_BRAILLE) == std::string::npos;
        },
        WAIT_MS))
        << tmux.screenText();
}

}  // namespace
