// The tmux driver itself, on a small shell script, so that a terminal test failing means the program.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "support/scratch_dir.h"
#include "terminal/tmux_driver.h"

using terminal_test::TmuxDriver;

namespace {

// Prints its directory and a box-drawing character, echoes a line, rings the bell, then ends with status 3
// after one more line.
const char* SCRIPT =
    "pwd; printf 'ready \\342\\224\\202\\n'; read line; printf 'got:%s\\n' \"$line\"; printf '\\a'; "
    "read more; exit 3";

}  // namespace

TEST(TmuxDriver, KeysScreenBellAndExit) {
    if (!TmuxDriver::available()) GTEST_SKIP() << "tmux is not installed";
    testing_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string& dir = scratch.path();
    TmuxDriver t;
    ASSERT_TRUE(t.start({"/bin/sh", "-c", SCRIPT}, dir)) << t.lastError();
    ASSERT_TRUE(t.waitForText("ready")) << t.screenText();

    std::vector<std::string> lines = t.screen();
    ASSERT_EQ(lines.size(), 25u);
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(dir.c_str(), resolved), nullptr);
    EXPECT_EQ(lines[0], resolved);
    EXPECT_EQ(lines[1], "ready \u2502");
    EXPECT_FALSE(t.bell());
    EXPECT_FALSE(t.exited());
    EXPECT_EQ(t.exitStatus(), -1);

    ASSERT_TRUE(t.sendText("x;y \u00e9"));
    ASSERT_TRUE(t.sendKeys({"Enter"}));
    EXPECT_TRUE(t.waitForText("got:x;y \u00e9")) << t.screenText();
    EXPECT_TRUE(t.waitForBell());
    EXPECT_FALSE(t.bell()) << "the bell flag was not cleared";

    ASSERT_TRUE(t.sendKeys({"Enter"}));
    ASSERT_TRUE(t.waitForExit()) << t.screenText();
    EXPECT_EQ(t.exitStatus(), 3);
}

TEST(TmuxDriver, ResizeAndKeyNames) {
    if (!TmuxDriver::available()) GTEST_SKIP() << "tmux is not installed";
    TmuxDriver t;
    // stty reports the size; od shows the bytes a key sends (";" must arrive as a key, not end the command).
    ASSERT_TRUE(t.start({"/bin/sh", "-c", "stty size; stty raw -echo; head -c 2 | od -An -c; sleep 30"}, "/tmp"))
        << t.lastError();
    ASSERT_TRUE(t.waitForText("25 80")) << t.screenText();
    ASSERT_TRUE(t.sendKeys({";", "q"}));
    EXPECT_TRUE(t.waitForText(";   q")) << t.screenText();
    ASSERT_TRUE(t.resize(100, 30));
    EXPECT_EQ(t.screen().size(), 30u);
}

TEST(TmuxDriver, RefusesBadCommands) {
    if (!TmuxDriver::available()) GTEST_SKIP() << "tmux is not installed";
    TmuxDriver t;
    EXPECT_FALSE(t.start({}, "/tmp"));
    EXPECT_FALSE(t.sendKeys({"a"})) << "keys before start";
    EXPECT_TRUE(t.screen().size() == 25u);
    ASSERT_TRUE(t.start({"/nonexistent/program"}, "/tmp")) << t.lastError();
    EXPECT_TRUE(t.waitForExit());
    EXPECT_NE(t.exitStatus(), 0);
    EXPECT_FALSE(t.start({"/bin/true"}, "/tmp")) << "a driver runs one command";
}
