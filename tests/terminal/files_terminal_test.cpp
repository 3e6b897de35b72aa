// Files in a real terminal: saving and loading a worksheet through the menus, the update question, the
// file utilities, the colour choice kept in the preferences file for the next start, and the start-up
// worksheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "terminal/tmux_driver.h"

using terminal_test::TmuxDriver;

namespace {

// CI machines can be slow: every wait allows ten seconds.
constexpr int WAIT_MS = 10000;

const char* const MAIN_BAR = " 1wrksht 2tables 3dimens 4       5       6       7files  8       9global 0help";
const char* const WORKSHEET_BAR =
    " 1formul 2in/out 3modify 4disply 5graph  6jmp w  7recalc 8goto   9edit   0help";
// Attribute 1 of the colour set has a blue background; the monochrome set shows it reversed.
const char* const BLUE_BACKGROUND = "\x1b[44m";
const char* const REVERSE = "\x1b[7m";

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> listDir(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string word(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }

std::string real(double v) {
    char b[8];
    std::memcpy(b, &v, 8);
    return std::string(b, 8);
}

// The file of a 40 x 20 worksheet holding the number n in [1,1] and the text "abc" in [2,1]: the header,
// twenty cols of width 9 without a format, the number section, one text record and the end mark.
std::string sheetBytes(double n) {
    std::string b = word(40) + word(20) + word(1) + word(0);
    for (int c = 1; c <= 20; ++c) b += word(9) + word(0);
    b += word(1) + word(0x2000) + real(n) + word(0xFFFF);
    b += word(0xA000) + "\x03" "abc" + word(0) + word(21) + word(0xFFFF);
    b += word(0xFFFF);
    return b;
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

struct FilesTerminal : ::testing::Test {
    // Declared first, so that the program has ended before its directory is removed.
    testing_support::ScratchDir scratch;
    std::unique_ptr<TmuxDriver> tmux;
    std::filesystem::path dir;

    void SetUp() override {
        if (!TmuxDriver::available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(scratch.ok());
        // The program records its directory as the system names it.
        dir = std::filesystem::canonical(scratch.path());
    }

    // Starts the program in the scratch directory (again, after an exit) and waits for its first screen.
    void start(const std::string& firstText) {
        tmux = std::make_unique<TmuxDriver>();
        ASSERT_TRUE(tmux->start({PLEXO_BINARY}, dir.string())) << tmux->lastError();
        ASSERT_TRUE(tmux->waitForText(firstText, WAIT_MS)) << tmux->screenText();
        tmux->bell(true);
    }
    std::string row(int r) { return tmux->screen()[size_t(r - 1)]; }
    bool waitRow(int r, const std::string& text) {
        return tmux->waitUntil([&](const std::vector<std::string>& s) { return s[size_t(r - 1)] == text; },
                               WAIT_MS);
    }
    // One key, then the row that shows it was taken (surplus movement keys are dropped, so each waits).
    bool key(const std::string& k, int r, const std::string& text) {
        if (tmux->sendKeys({k}) && waitRow(r, text)) return true;
        ADD_FAILURE() << k << " then row " << r << " \"" << text << "\"\n" << tmux->screenText();
        return false;
    }
    bool keyThenText(const std::string& k, const std::string& text) {
        if (tmux->sendKeys({k}) && tmux->waitForText(text, WAIT_MS)) return true;
        ADD_FAILURE() << k << " then \"" << text << "\"\n" << tmux->screenText();
        return false;
    }
    // A key that asks a yes/no question: the question is shown and rings the bell.
    bool question(const std::string& k, const std::string& text) {
        if (!keyThenText(k, text)) return false;
        if (tmux->waitForBell(WAIT_MS)) return true;
        ADD_FAILURE() << "no bell with \"" << text << "\"";
        return false;
    }
    bool typeText(const std::string& text) { return tmux->sendText(text); }
    // Waits until the screen is drawn in the colour set (or, with colour false, the monochrome set).
    bool waitAttributes(bool colour) {
        return tmux->waitUntil(
            [&](const std::vector<std::string>&) {
                std::vector<std::string> shown = tmux->screenWithAttributes();
                return contains(shown, BLUE_BACKGROUND) == colour && contains(shown, REVERSE) != colour;
            },
            WAIT_MS);
    }
    bool leaveProgram() {
        return question("Escape", "Do you want to exit Plexo? - Press Y/N.") && tmux->sendKeys({"y"}) &&
               tmux->waitForExit(WAIT_MS);
    }
};

}  // namespace

TEST_F(FilesTerminal, SaveLoadAndTheUpdateQuestion) {
    ASSERT_NO_FATAL_FAILURE(start("RELEASE 2.0"));
    ASSERT_TRUE(key("F1", 25, WORKSHEET_BAR));
    ASSERT_TRUE(typeText("12"));
    ASSERT_TRUE(waitRow(2, "1  12")) << tmux->screenText();
    ASSERT_TRUE(key("Down", 23, "[2,1]"));
    ASSERT_TRUE(typeText("abc"));
    ASSERT_TRUE(key("Down", 23, "[3,1]"));
    ASSERT_TRUE(keyThenText("F2", "INPUT OUTPUT"));
    ASSERT_TRUE(keyThenText("F2", "SAVE"));
    ASSERT_TRUE(key("F1", 25, "save .WRK file: ???"));
    ASSERT_TRUE(typeText("budget"));
    ASSERT_TRUE(key("Enter", 25, WORKSHEET_BAR));
    EXPECT_EQ(row(24).substr(0, 17), "WORKSHEET: budget");
    EXPECT_EQ(readAll(dir / "budget.wrk"), sheetBytes(12));

    // Leave it, and load it back into the new worksheet of the next turn.
    ASSERT_TRUE(question("Escape", "Do you want to exit worksheet? - Press Y/N."));
    ASSERT_TRUE(key("y", 25, MAIN_BAR));
    ASSERT_TRUE(key("F1", 25, WORKSHEET_BAR));
    EXPECT_EQ(row(2), "1");
    ASSERT_TRUE(keyThenText("F2", "INPUT OUTPUT"));
    ASSERT_TRUE(keyThenText("F1", "LOAD"));
    ASSERT_TRUE(key("F1", 25, "load .WRK file: ???"));
    EXPECT_EQ(row(23), "budget");  // the pick list
    ASSERT_TRUE(key("Right", 25, "load .WRK file: budget"));
    ASSERT_TRUE(key("Enter", 25, WORKSHEET_BAR));
    EXPECT_EQ(row(2), "1        12");
    EXPECT_EQ(row(3), "2  abc");
    EXPECT_EQ(row(23), "[1,1] N: 12");
    EXPECT_EQ(row(24).substr(0, 17), "WORKSHEET: budget");

    // Saving over it asks; no leaves the file as it was, yes replaces it and leaves no backup behind.
    ASSERT_TRUE(typeText("34"));
    ASSERT_TRUE(key("Down", 23, "[2,1] S: abc"));
    for (char answer : {'n', 'y'}) {
        ASSERT_TRUE(keyThenText("F2", "INPUT OUTPUT"));
        ASSERT_TRUE(keyThenText("F2", "SAVE"));
        ASSERT_TRUE(key("F1", 25, "save .WRK file: budget"));
        ASSERT_TRUE(question("Enter", "Do you want to update file: budget.wrk? - Press Y/N."));
        ASSERT_TRUE(key(std::string(1, answer), 25, WORKSHEET_BAR));
        EXPECT_EQ(readAll(dir / "budget.wrk"), sheetBytes(answer == 'n' ? 12 : 34)) << answer;
    }
    // No new contents left behind; the lock that tells other sessions the file is open here stands.
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{".budget.wrk.lock", "budget.wrk"}));
    EXPECT_FALSE(tmux->bell(true));
}

TEST_F(FilesTerminal, FileUtilitiesCopyRenameAndErase) {
    writeAll(dir / "budget.wrk", sheetBytes(7));
    ASSERT_NO_FATAL_FAILURE(start("RELEASE 2.0"));
    ASSERT_TRUE(keyThenText("F7", "FILE UTILITIES"));
    EXPECT_EQ(row(25), " 1erase  2copy   3rename");

    // Copy: the type first, then the two names; the copy is the same file byte for byte.
    ASSERT_TRUE(key("F2", 25, "pick file type: wrk"));
    ASSERT_TRUE(key("Enter", 25, "copy file: budget  to"));
    ASSERT_TRUE(key("Tab", 25, "copy file: budget  to budget"));
    ASSERT_TRUE(typeText("copy1"));
    ASSERT_TRUE(key("Enter", 25, " 1erase  2copy   3rename"));
    EXPECT_EQ(readAll(dir / "copy1.wrk"), readAll(dir / "budget.wrk"));

    ASSERT_TRUE(key("F3", 25, "pick file type: wrk"));
    ASSERT_TRUE(key("Enter", 25, "rename file: budget  to"));
    ASSERT_TRUE(typeText("copy1"));
    ASSERT_TRUE(key("Tab", 25, "rename file: copy1  to budget"));
    ASSERT_TRUE(typeText("moved"));
    ASSERT_TRUE(key("Enter", 25, " 1erase  2copy   3rename"));
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"budget.wrk", "moved.wrk"}));
    EXPECT_EQ(readAll(dir / "moved.wrk"), sheetBytes(7));

    // Erase asks without naming the file; no keeps it, and the prompt comes back until Esc.
    ASSERT_TRUE(key("F1", 25, "pick file type: wrk"));
    ASSERT_TRUE(key("Enter", 25, "erase file: budget"));
    ASSERT_TRUE(typeText("moved"));
    ASSERT_TRUE(question("Enter", "Do you want to erase file? - Press Y/N."));
    ASSERT_TRUE(key("n", 25, "erase file: budget"));
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"budget.wrk", "moved.wrk"}));
    ASSERT_TRUE(typeText("moved"));
    ASSERT_TRUE(question("Enter", "Do you want to erase file? - Press Y/N."));
    ASSERT_TRUE(key("y", 25, "erase file: budget"));
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"budget.wrk"});
    ASSERT_TRUE(key("Escape", 25, " 1erase  2copy   3rename"));
    ASSERT_TRUE(key("Escape", 25, MAIN_BAR));
    EXPECT_FALSE(tmux->bell(true));
}

TEST_F(FilesTerminal, TheColourChoiceIsSavedAndUsedAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(start("RELEASE 2.0"));
    EXPECT_TRUE(waitAttributes(false)) << tmux->screenText();
    ASSERT_TRUE(keyThenText("F9", "SET/SAVE GLOBAL DEFAULT OPTIONS"));
    ASSERT_TRUE(keyThenText("F2", "PICK VIDEO TYPE"));
    EXPECT_EQ(row(25), " 1b&w    2color  3herc");
    ASSERT_TRUE(keyThenText("F2", "SET/SAVE GLOBAL DEFAULT OPTIONS"));
    EXPECT_TRUE(waitAttributes(true)) << tmux->screenText();
    // Save closes the menu; the file holds the six lines, each ended by CR LF.
    ASSERT_TRUE(key("F1", 25, MAIN_BAR));
    EXPECT_EQ(readAll(dir / "plx.prf"), "cy\r\nfn\r\nda:\r\nop\r\nod" + dir.string() + "\r\npfprn\r\n");
    ASSERT_TRUE(leaveProgram());

    ASSERT_NO_FATAL_FAILURE(start("RELEASE 2.0"));
    EXPECT_TRUE(waitAttributes(true)) << tmux->screenText();
    // Back to b&w for the rest of this run; the file keeps what was saved.
    ASSERT_TRUE(keyThenText("F9", "SET/SAVE GLOBAL DEFAULT OPTIONS"));
    ASSERT_TRUE(keyThenText("F2", "PICK VIDEO TYPE"));
    ASSERT_TRUE(keyThenText("F1", "SET/SAVE GLOBAL DEFAULT OPTIONS"));
    EXPECT_TRUE(waitAttributes(false)) << tmux->screenText();
    // Saving again asks before it replaces the file; no keeps it.
    ASSERT_TRUE(question("F1", "Do you want to update file: plx.prf? - Press Y/N."));
    ASSERT_TRUE(key("n", 25, MAIN_BAR));
    EXPECT_EQ(readAll(dir / "plx.prf").substr(0, 4), "cy\r\n");
    ASSERT_TRUE(leaveProgram());
}

TEST_F(FilesTerminal, TheStartUpWorksheetIsLoadedAtOnce) {
    writeAll(dir / "autoexec.wrk", sheetBytes(5));
    ASSERT_NO_FATAL_FAILURE(start("WORKSHEET: autoexec"));
    EXPECT_EQ(row(25), WORKSHEET_BAR);
    EXPECT_EQ(row(2), "1         5");
    EXPECT_EQ(row(3), "2  abc");
    EXPECT_EQ(row(23), "[1,1] N: 5");
    // Leaving it shows the main menu; the next worksheet is a new, empty one.
    ASSERT_TRUE(question("Escape", "Do you want to exit worksheet? - Press Y/N."));
    ASSERT_TRUE(key("y", 25, MAIN_BAR));
    ASSERT_TRUE(key("F1", 25, WORKSHEET_BAR));
    EXPECT_EQ(row(2), "1");
    EXPECT_EQ(row(24).substr(0, 11), "WORKSHEET: ");
    EXPECT_EQ(row(24).find("autoexec"), std::string::npos);
}

// Under a file-size limit a save that outgrows it fails as on a full disk: the program goes on, no file
// is left, and the worksheet still counts as changed.
TEST_F(FilesTerminal, ASaveOverTheFileSizeLimitIsADiskFull) {
    tmux = std::make_unique<TmuxDriver>();
    ASSERT_TRUE(tmux->start({"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\"", PLEXO_BINARY}, dir.string()))
        << tmux->lastError();
    ASSERT_TRUE(tmux->waitForText("RELEASE 2.0", WAIT_MS)) << tmux->screenText();
    ASSERT_TRUE(key("F1", 25, WORKSHEET_BAR));
    for (int line = 1; line <= 24; ++line) {
        const std::string text = "line " + std::to_string(line) + " " + std::string(60, 'x');
        ASSERT_TRUE(typeText(text));
        ASSERT_TRUE(tmux->waitForText(text, WAIT_MS)) << tmux->screenText();
        ASSERT_TRUE(key("Enter", 25, WORKSHEET_BAR));
        ASSERT_TRUE(key("Down", 23, "[" + std::to_string(line + 1) + ",1]"));
    }
    ASSERT_TRUE(keyThenText("F2", "INPUT OUTPUT"));
    ASSERT_TRUE(keyThenText("F2", "SAVE"));
    ASSERT_TRUE(key("F1", 25, "save .WRK file: ???"));
    ASSERT_TRUE(typeText("big"));
    ASSERT_TRUE(keyThenText("Enter", "disk full")) << tmux->screenText();
    ASSERT_TRUE(key("x", 25, WORKSHEET_BAR));
    EXPECT_EQ(listDir(dir), std::vector<std::string>{});
    ASSERT_TRUE(question("Escape", "Do you want to ignore changes to worksheet? - Press Y/N."));
    ASSERT_TRUE(key("y", 25, MAIN_BAR));
    ASSERT_TRUE(leaveProgram());
}
