// The line editor (SE).
#include "console/line_editor.h"

#include <string>

#include "base/check.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace console {

namespace {

// Edits one line of text held in a single shared state and draws it on the cell line row. editKey
// turns the key last read into cursor moves, insertions and deletions; the helpers behind it beep
// and change nothing when they refuse. Positions count from 1, and length + 1 is the place after
// the last character. Key edits do not draw, so the caller runs showEditLine to make a change
// visible.
LineEditorState state;

// The cursor may stand at most 79 characters right of the first one shown, so it stays on screen.
constexpr int MAX_CURSOR_OFFSET = 79;

// A move that does not fit is refused whole, not shortened: 5 left from position 3 stays at 3. A
// move of 0 succeeds silently.
[[nodiscard]] bool cursorLeft(int n) {
    if (state.editCursor - n < 1) {
        beep();
        return false;
    }
    state.editCursor -= n;
    if (state.editCursor < state.editScroll) state.editScroll = state.editCursor;
    return true;
}

[[nodiscard]] bool cursorRight(int n) {
    if (state.editCursor + n > state.editBuffer.length() + 1) {
        beep();
        return false;
    }
    state.editCursor += n;
    // Scrolls just enough to keep the cursor in the last column: with scroll 1, cursor 80 still
    // fits, and cursor 81 makes the scroll 2.
    if (state.editCursor - state.editScroll > MAX_CURSOR_OFFSET)
        state.editScroll = state.editCursor - MAX_CURSOR_OFFSET;
    return true;
}

[[nodiscard]] bool deleteChars(int n) {
    int len = state.editBuffer.length();
    if (state.editCursor > len) {
        beep();
        return false;
    }
    // Unlike the cursor moves, a count too large is cut to what is left: length 5, cursor 4 and n
    // 10 delete 2 characters.
    if (n > len - state.editCursor + 1) n = len - state.editCursor + 1;
    std::string s(state.editBuffer.view());
    s.erase(size_t(state.editCursor - 1), size_t(n));
    state.editBuffer = s;
    return true;
}

}  // namespace

const LineEditorState& lineEditor() { return state; }
void resetLineEditorState() { state.reset(); }

void setEditText(std::string_view text) { state.editBuffer = text; }

void setEditCursor(int position) {
    // Checked against the present buffer, so the text must be set first. The scroll does not
    // follow; a cursor placed left of it needs setEditScroll too.
    PLEXO_ASSERT(position >= 1 && position <= state.editBuffer.length() + 1);
    state.editCursor = position;
}

void setEditScroll(int position) {
    PLEXO_ASSERT(position >= 1);
    state.editScroll = position;
}

void setEditPreview(std::string_view text) { state.editPreview = text; }

void resetEditor() {
    state.editScroll = 1;
    state.editCursor = 1;
    state.editMax = 72;
}

void resetLongEditor() {
    // Comes first because it sets editMax to 72, and because the move below counts from cursor 1.
    resetEditor();
    state.editMax = 255;
    // Always within the buffer: the cursor stands at 1.
    if (state.editBuffer.length() > 0) (void)cursorRight(state.editBuffer.length());
    showEditLine();
}

void setInsertMode(bool on) {
    state.insertMode = on;
    setCursorShape(on);
}

void showEditLine(std::string_view leading) {
    int previewLength = state.editPreview.length();
    // The preview has to fit as well: cursor 70, scroll 1 and a preview of 15 give 84, so the
    // scroll becomes 6.
    if (state.editCursor + previewLength - state.editScroll > MAX_CURSOR_OFFSET)
        state.editScroll = state.editCursor + previewLength - MAX_CURSOR_OFFSET;
    std::string line;
    int from = state.editScroll;
    if (from >= 1 && from <= state.editBuffer.length()) {
        std::string_view rest = state.editBuffer.view().substr(size_t(from - 1));
        line.assign(rest.substr(0, COLS));
    }
    line.resize(COLS, ' ');
    line.insert(0, leading);
    size_t at = size_t(state.editCursor - state.editScroll);
    if (at > line.size()) at = line.size();
    line.insert(at, state.editPreview.view());
    // The insertions made the line longer; this cuts off what they pushed past the last column.
    line.resize(COLS, ' ');
    waitRetrace();
    fill(' ', A_NORMAL, screenCols(), cellLineRow(), 1);
    writeText(line, A_NORMAL, COLS, cellLineRow(), 1);
    setCursor(cellLineRow(), state.editCursor - state.editScroll + 1);
}

bool editInsert(std::string_view text) {
    // All or nothing: with editMax 72 and 70 characters present, a text of 3 is refused, not cut.
    if (state.editBuffer.length() + int(text.size()) > state.editMax) {
        beep();
        return false;
    }
    std::string s(state.editBuffer.view());
    s.insert(size_t(state.editCursor - 1), text);
    state.editBuffer = s;
    // Room was checked above: the cursor may move past the text inserted.
    if (!text.empty()) (void)cursorRight(int(text.size()));
    return true;
}

bool editKey() {
    int len = state.editBuffer.length();
    // A refused key has beeped; the key counts as used all the same, so the failures below are dropped.
    switch (lastKey()) {
        case K_CHAR:
        case K_DIGIT:
            // At the end there is nothing to overwrite, so the character is inserted in either
            // mode. Only this path can meet the editMax limit.
            if (state.editCursor > len || state.insertMode) {
                char c = char(lastChar());
                (void)editInsert(std::string_view(&c, 1));
            } else {
                state.editBuffer.set(state.editCursor, lastChar());
                (void)cursorRight(1);
            }
            return true;
        case K_BACKSPACE:
            // When overwriting, Backspace only moves left. At position 1 the failed move skips the
            // deletion, which would otherwise take the first character.
            if (cursorLeft(1) && state.insertMode) (void)deleteChars(1);
            return true;
        case K_TAB:
            if (state.editCursor > len) (void)editInsert(" ");
            else (void)cursorRight(1);
            return true;
        case K_BACKTAB:
        case K_LEFT:
            (void)cursorLeft(1);
            return true;
        case K_RIGHT:
            (void)cursorRight(1);
            return true;
        // The distance is computed to fit, so Home at position 1 moves by 0 without a beep.
        case K_HOME:
            (void)cursorLeft(state.editCursor - 1);
            return true;
        case K_END:
            (void)cursorRight(len + 1 - state.editCursor);
            return true;
        case K_PGUP:
            (void)cursorLeft(state.editCursor - 1 < 5 ? state.editCursor - 1 : 5);
            return true;
        case K_PGDN:
            (void)cursorRight(len + 1 - state.editCursor < 5 ? len + 1 - state.editCursor : 5);
            return true;
        case K_INS:
            setInsertMode(!state.insertMode);
            return true;
        case K_DEL:
            (void)deleteChars(1);
            return true;
        // At the end of the text this asks for 0 characters, yet deleteChars still beeps.
        case K_CTRL_END:
            (void)deleteChars(len - state.editCursor + 1);
            return true;
        default:
            return false;
    }
}

}  // namespace console
