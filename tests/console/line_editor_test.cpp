// The line editor: typing, deleting, cursor movement, scrolling and the edit line on row 23.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/headless_backend.h"

namespace {

// Drives the line editor one key at a time and compares its text, cursor, scroll position, bell
// count and the drawn row 23. A key goes straight into the console's last-key state and editKey
// acts on it, so the keyboard queue plays no part. The editor's state belongs to the console and
// outlives a test, which is why SetUp starts afresh. Cursor positions count from 1, so the cursor
// can stand one place past the text.
struct LineEditorTest : ::testing::Test {
    platform::HeadlessBackend backend;
    void SetUp() override {
        console::setBackend(&backend);
        console::initConsole();
        console::setEditPreview({});
        start("");
    }
    // Leaves the cursor at position 1. A test may call it again to begin another case, but the
    // backend's bell count runs on.
    void start(const std::string& text, bool insert = true) {
        console::setEditText(text);
        console::resetEditor();
        console::setInsertMode(insert);
    }
    // Applies one key; returns what editKey returned.
    static bool key(uint8_t code, uint8_t ch = 0) {
        console::setKey(code, ch);
        return console::editKey();
    }
    static void type(const std::string& s) {
        // Digits must arrive as K_DIGIT, the code getKey gives them, so that both codes are seen
        // to enter text.
        for (char c : s) key(c >= '0' && c <= '9' ? console::K_DIGIT : console::K_CHAR, uint8_t(c));
    }
    std::string text() const { return console::lineEditor().editBuffer.str(); }
};

TEST_F(LineEditorTest, TypingInsertsOrOverwrites) {
    start("abcd", true);
    key(console::K_RIGHT);
    type("X1");
    EXPECT_EQ(text(), "aX1bcd");
    // X went in at position 2 and 1 at position 3, which leaves the cursor at 4, on the b.
    EXPECT_EQ(console::lineEditor().editCursor, 4);

    start("abcd", false);
    key(console::K_RIGHT);
    type("XY");
    EXPECT_EQ(text(), "aXYd");
    type("ZW");  // overwrites the last character, then appends at the end
    EXPECT_EQ(text(), "aXYZW");
    EXPECT_EQ(backend.bells(), 0);
}

TEST_F(LineEditorTest, FullBufferRefusesMore) {
    start(std::string(72, 'a'));
    key(console::K_END);
    // The result is true although the character was refused: it tells that the key is one the
    // editor handles, not that the text changed.
    EXPECT_TRUE(key(console::K_CHAR, 'b'));
    EXPECT_EQ(backend.bells(), 1);
    EXPECT_EQ(text(), std::string(72, 'a'));
    // 73 is the place just after the last of 72 characters.
    EXPECT_EQ(console::lineEditor().editCursor, 73);
    // Overwriting inside a full buffer is fine; inserting is not.
    key(console::K_HOME);
    console::setInsertMode(false);
    key(console::K_CHAR, 'z');
    EXPECT_EQ(text()[0], 'z');
    console::setInsertMode(true);
    // Unlike editKey, editInsert answers false when the text does not fit.
    EXPECT_FALSE(console::editInsert("q"));
    EXPECT_EQ(backend.bells(), 2);
    EXPECT_EQ(console::lineEditor().editBuffer.length(), 72);
}

TEST_F(LineEditorTest, BackspaceByMode) {
    start("abc", true);
    EXPECT_TRUE(key(console::K_BACKSPACE));  // at position 1
    EXPECT_EQ(backend.bells(), 1);
    EXPECT_EQ(text(), "abc");

    key(console::K_END);
    key(console::K_BACKSPACE);
    EXPECT_EQ(text(), "ab");
    // Backspace at position 4 removed the c at 3 and the cursor followed it.
    EXPECT_EQ(console::lineEditor().editCursor, 3);

    console::setInsertMode(false);
    key(console::K_BACKSPACE);
    EXPECT_EQ(text(), "ab");  // overwrite mode only moves left
    EXPECT_EQ(console::lineEditor().editCursor, 2);
    EXPECT_EQ(backend.bells(), 1);
}

TEST_F(LineEditorTest, DeletingKeys) {
    start("abcdef");
    key(console::K_RIGHT);
    key(console::K_RIGHT);
    key(console::K_DEL);
    EXPECT_EQ(text(), "abdef");
    // The cursor still stands at 3, so Ctrl-End cuts "def" and leaves the cursor just past "ab".
    key(console::K_CTRL_END);
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(backend.bells(), 0);
    key(console::K_CTRL_END);  // at the end of the text
    key(console::K_DEL);
    // One bell for each of the two keys that found nothing to delete.
    EXPECT_EQ(backend.bells(), 2);
    EXPECT_EQ(text(), "ab");
}

TEST_F(LineEditorTest, CursorKeys) {
    using enum console::KeyCode;
    start("0123456789");
    // Cursor and bell count are those after the key, and the bells add up over the whole table, so
    // a new row affects the rows below it. The page keys move by 5 and stop silently at either end
    // (1, 6, 11, 11), while Left at 1 and Right at 11 ring.
    struct Step {
        uint8_t key;
        int cursor;
        int bells;
    } steps[] = {
        {K_LEFT, 1, 1},     {K_PGDN, 6, 1},  {K_PGDN, 11, 1}, {K_PGDN, 11, 1}, {K_RIGHT, 11, 2},
        {K_PGUP, 6, 2},     {K_BACKTAB, 5, 2}, {K_HOME, 1, 2}, {K_PGUP, 1, 2},  {K_END, 11, 2},
        {K_TAB, 12, 2},     // at the end Tab inserts a blank
        {K_HOME, 1, 2},     {K_TAB, 2, 2},   // elsewhere it moves right
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(console::lineEditor().editCursor, s.cursor) << int(s.key);
        EXPECT_EQ(backend.bells(), s.bells) << int(s.key);
    }
    EXPECT_EQ(text(), "0123456789 ");
}

TEST_F(LineEditorTest, InsToggleAndUnusedKeys) {
    start("abc", false);
    key(console::K_INS);
    EXPECT_TRUE(console::lineEditor().insertMode);
    EXPECT_TRUE(console::cursor().big);
    key(console::K_INS);
    EXPECT_FALSE(console::lineEditor().insertMode);
    EXPECT_FALSE(console::cursor().big);
    for (uint8_t k : {console::K_ENTER, console::K_ESC, console::K_F1, console::K_UP, console::K_DOWN,
                      console::K_CTRL_LEFT, console::K_CTRL_PGUP, console::K_CTRL_PGDN}) {
        // False leaves the key to the caller, with text and cursor untouched.
        EXPECT_FALSE(key(k)) << int(k);
    }
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(console::lineEditor().editCursor, 1);
    EXPECT_EQ(backend.bells(), 0);
}

TEST_F(LineEditorTest, LongTextScrollsToKeepTheCursorOnScreen) {
    std::string t;
    for (int i = 0; i < 100; ++i) t += char('a' + i % 26);
    console::setEditText(t);
    console::resetLongEditor();
    EXPECT_EQ(console::lineEditor().editMax, 255);
    EXPECT_EQ(console::lineEditor().editCursor, 101);
    // The scroll value is the text position shown in column 1: with the cursor at 101 in column
    // 80, that is 101 - 80 + 1 = 22.
    EXPECT_EQ(console::lineEditor().editScroll, 22);
    EXPECT_EQ(console::cursor().row, 23);
    EXPECT_EQ(console::cursor().col, 80);
    // Index 21 is position 22; the 79 characters from there leave column 80 blank for the cursor.
    EXPECT_EQ(console::rowText(23), t.substr(21) + " ");

    key(console::K_HOME);
    console::showEditLine();
    EXPECT_EQ(console::lineEditor().editScroll, 1);
    EXPECT_EQ(console::rowText(23), t.substr(0, 80));
    // A hundred steps take the cursor from 1 to 101, across the point where the line has to
    // scroll.
    for (int i = 0; i < 100; ++i) {
        key(console::K_RIGHT);
        console::showEditLine();
        ASSERT_LE(console::cursor().col, 80);
        ASSERT_EQ(console::cursor().col, console::lineEditor().editCursor - console::lineEditor().editScroll + 1);
    }
    EXPECT_EQ(console::lineEditor().editScroll, 22);
}

TEST_F(LineEditorTest, PreviewAndLeadingTextAreShownNotKept) {
    start("a+b");
    key(console::K_RIGHT);
    key(console::K_RIGHT);
    console::setEditPreview("[1,1]");
    console::showEditLine();
    // The preview is drawn at the cursor, between the plus sign and the b, and the cursor stays in
    // column 3 where the preview begins.
    EXPECT_EQ(console::rowText(23, 1, 8), "a+[1,1]b");
    EXPECT_EQ(console::cursor().col, 3);
    EXPECT_EQ(text(), "a+b");
    console::setEditPreview({});
    console::showEditLine(">");
    EXPECT_EQ(console::rowText(23, 1, 4), ">a+b");
}

}  // namespace
