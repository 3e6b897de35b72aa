// The line editor (SE).
#include "console/line_editor.h"

#include <string>

#include "console/keyboard.h"
#include "console/screen.h"

namespace console {

PString<255> editBuffer;
int editMax = 72;
int editCursor = 1;
int editScroll = 1;
bool insertMode = false;
PString<80> editPreview;

namespace {

// The cursor may stand at most 79 characters right of the first one shown, so it stays on screen.
constexpr int MAX_CURSOR_OFFSET = 79;

bool cursorLeft(int n) {
    if (editCursor - n < 1) {
        beep();
        return false;
    }
    editCursor -= n;
    if (editCursor < editScroll) editScroll = editCursor;
    return true;
}

bool cursorRight(int n) {
    if (editCursor + n > editBuffer.length() + 1) {
        beep();
        return false;
    }
    editCursor += n;
    if (editCursor - editScroll > MAX_CURSOR_OFFSET) editScroll = editCursor - MAX_CURSOR_OFFSET;
    return true;
}

bool deleteChars(int n) {
    int len = editBuffer.length();
    if (editCursor > len) {
        beep();
        return false;
    }
    if (n > len - editCursor + 1) n = len - editCursor + 1;
    std::string s(editBuffer.view());
    s.erase(size_t(editCursor - 1), size_t(n));
    editBuffer = s;
    return true;
}

}  // namespace

void resetEditor() {
    editScroll = 1;
    editCursor = 1;
    editMax = 72;
}

void resetLongEditor() {
    resetEditor();
    editMax = 255;
    if (editBuffer.length() > 0) cursorRight(editBuffer.length());
    showEditLine();
}

void setInsertMode(bool on) {
    insertMode = on;
    setCursorShape(on);
}

void showEditLine(std::string_view leading) {
    int previewLength = editPreview.length();
    if (editCursor + previewLength - editScroll > MAX_CURSOR_OFFSET)
        editScroll = editCursor + previewLength - MAX_CURSOR_OFFSET;
    std::string line;
    int from = editScroll;
    if (from >= 1 && from <= editBuffer.length()) {
        std::string_view rest = editBuffer.view().substr(size_t(from - 1));
        line.assign(rest.substr(0, COLS));
    }
    line.resize(COLS, ' ');
    line.insert(0, leading);
    size_t at = size_t(editCursor - editScroll);
    if (at > line.size()) at = line.size();
    line.insert(at, editPreview.view());
    line.resize(COLS, ' ');
    waitRetrace();
    writeText(line, A_NORMAL, COLS, 23, 1);
    setCursor(23, editCursor - editScroll + 1);
}

bool editInsert(std::string_view text) {
    if (editBuffer.length() + int(text.size()) > editMax) {
        beep();
        return false;
    }
    std::string s(editBuffer.view());
    s.insert(size_t(editCursor - 1), text);
    editBuffer = s;
    if (!text.empty()) cursorRight(int(text.size()));
    return true;
}

bool editKey() {
    int len = editBuffer.length();
    switch (lastKey) {
        case K_CHAR:
        case K_DIGIT:
            if (editCursor > len || insertMode) {
                char c = char(lastChar);
                editInsert(std::string_view(&c, 1));
            } else {
                editBuffer.set(editCursor, lastChar);
                cursorRight(1);
            }
            return true;
        case K_BACKSPACE:
            if (cursorLeft(1) && insertMode) deleteChars(1);
            return true;
        case K_TAB:
            if (editCursor > len) editInsert(" ");
            else cursorRight(1);
            return true;
        case K_BACKTAB:
        case K_LEFT:
            cursorLeft(1);
            return true;
        case K_RIGHT:
            cursorRight(1);
            return true;
        case K_HOME:
            cursorLeft(editCursor - 1);
            return true;
        case K_END:
            cursorRight(len + 1 - editCursor);
            return true;
        case K_PGUP:
            cursorLeft(editCursor - 1 < 5 ? editCursor - 1 : 5);
            return true;
        case K_PGDN:
            cursorRight(len + 1 - editCursor < 5 ? len + 1 - editCursor : 5);
            return true;
        case K_INS:
            setInsertMode(!insertMode);
            return true;
        case K_DEL:
            deleteChars(1);
            return true;
        case K_CTRL_END:
            deleteChars(len - editCursor + 1);
            return true;
        default:
            return false;
    }
}

}  // namespace console
