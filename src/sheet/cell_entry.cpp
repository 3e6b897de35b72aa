// Cell entry (SC): typing into the cursor cell, storing the entry, and the EDIT CELL line editor.
#include "sheet/cell_entry.h"

#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/menus.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "sheet/display.h"
#include "sheet/worksheet.h"

namespace sheet {

bool editLoaded = false;
bool editing = false;
int editLine = 0;
int editCol = 0;
uint16_t editFlags = 0;
bool editWasEmpty = false;
bool editTooLong = false;

namespace {
using namespace console;

const char* const EDIT_CELL_BAR = "..savstr..savnum..tabnam..dimel ";
const char* const EDIT_CELL_TITLE = "EDIT CELL";

// What the buffer held when the cell was loaded: an entry that changed neither text nor flags stores
// nothing, so that Tab, Ins or an edit undone by hand never replaces a number by its rounded display.
PString<72> loadedText;
uint16_t loadedFlags = 0;
// EDIT CELL wrote its own menu over the worksheet menu's rows.
bool menuOverwritten = false;

// Loads the cell at (line, col) into the edit buffer with the editor's cursor on cursorChar.
void loadEdit(int line, int col) {
    curLine = line;
    curCol = col;
    cellText();
    editBuffer = curText;
    loadFlags();
    editLine = line;
    editCol = col;
    editWasEmpty = curWord == 0;
    editFlags = curFlags;
    if (editWasEmpty) editFlags = uint16_t(editFlags & ~STRING);
    editTooLong = editBuffer.length() > columnWidth(col);
    loadedText = editBuffer;
    loadedFlags = editFlags;
    resetEditor();
    int c = curWindow().cursorChar;
    if (c < 1) c = 1;
    if (c > editBuffer.length() + 1) c = editBuffer.length() + 1;
    editCursor = c;
    editing = false;
    editLoaded = true;
}

bool numberChar(uint8_t c) { return c == ' ' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e'; }

void showBufferInCell() {
    drawCellText(editLine, editCol, editBuffer.data(), editBuffer.length());
}

// Stores the buffer (Enter, savstr, savnum). Inside EDIT CELL a refused text stays in the buffer so
// that the user can mend it or store it another way.
bool storeFromEditCell() {
    PString<255> typed = editBuffer;
    uint16_t flags = editFlags;
    if (commitEdit()) return true;
    editBuffer = typed;
    editFlags = flags;
    editCursor = editBuffer.length() + 1;
    editing = true;
    return false;
}

// F3 "tabnam": the buffer becomes the name of a table picked from the table files, stored as a string.
// False, with the buffer as it was, when the prompt was left with Esc or gave no name, or the store was
// refused.
bool storeTableName() {
    PString<255> typed = editBuffer;
    int typedCursor = editCursor;
    console::setFieldText(1, "");
    bool answered = console::runPrompt("pick table name: \"FD");
    std::string name = answered ? text::normaliseName(console::fieldText[1].view()) : std::string();
    if (name.empty()) {
        if (answered) beep();
        editBuffer = typed;
        editCursor = typedCursor;
        return false;
    }
    editBuffer = name;
    editFlags = uint16_t(editFlags | STRING);
    editing = true;
    return storeFromEditCell();
}

// The EDIT CELL menu and the line editor on the cell line, until a store succeeds or Esc.
void runEditCell() {
    menuOverwritten = true;
    for (;;) {
        drawMenu(EDIT_CELL_BAR, EDIT_CELL_TITLE);
        showEditLine();
        getKey();
        if (lastKey == K_REFRESH) continue;
        if (editKey()) {
            editing = true;
            continue;
        }
        bool done = false;
        switch (lastKey) {
            case K_ENTER:
                done = storeFromEditCell();
                break;
            case K_ESC:
                curWindow().cursorChar = 1;
                loadEdit(editLine, editCol);
                done = true;
                break;
            case K_F1:
                editFlags = uint16_t(editFlags | STRING);
                editing = true;
                done = storeFromEditCell();
                break;
            case K_F2:
                editFlags = uint16_t(editFlags & ~STRING);
                editing = true;
                done = storeFromEditCell();
                break;
            case K_F3:
                done = storeTableName();
                break;
            default:
                // F4 "dimel" picks from a dimension's elements, which need the dimension files.
                beep();
                break;
        }
        if (done) break;
    }
    curWindow().cursorChar = 1;
    drawCell(editLine, editCol);
    showCursor();
}

// The cell under the cursor of the current window is in the buffer. Without a pending change the cell is
// read again, since a command may have changed it under the cursor.
void ensureLoaded() {
    const WindowRecord& w = curWindow();
    if (!editing || !editLoaded || editLine != w.cursorLine || editCol != w.cursorCol)
        loadEdit(w.cursorLine, w.cursorCol);
}

bool typeChar() {
    ensureLoaded();
    WindowRecord& w = curWindow();
    int width = columnWidth(editCol);
    if ((w.cursorChar == width && (editFlags & FORMULA)) || !(editFlags & INPUT)) {
        beep();
        return true;
    }
    bool number = !(editFlags & STRING) && !editWasEmpty;
    if (number && !numberChar(lastChar)) {
        beep();
        return true;
    }
    // Typing into a number replaces it; typing into a string edits it at the text cursor.
    if (number && !editing) {
        editBuffer.clear();
        editCursor = 1;
    }
    editKey();
    editing = true;
    ++w.cursorChar;
    showBufferInCell();
    if (w.cursorChar > width) runEditCell();
    return true;
}

bool typeTab() {
    ensureLoaded();
    WindowRecord& w = curWindow();
    int width = columnWidth(editCol);
    if (w.cursorChar >= width && editCol >= colCount) {
        beep();
        return true;
    }
    editKey();
    editing = true;
    ++w.cursorChar;
    showBufferInCell();
    if (w.cursorChar > width) {
        w.cursorChar = width;
        if (commitEdit()) goTo(editLine, editCol + 1);
    }
    return true;
}

bool editingKey() {
    ensureLoaded();
    editKey();
    editing = true;
    curWindow().cursorChar = editCursor;
    showBufferInCell();
    return true;
}
}  // namespace

void beginEdit() {
    const WindowRecord& w = curWindow();
    loadEdit(w.cursorLine, w.cursorCol);
}

void forgetEdit() {
    editLoaded = false;
    editing = false;
}

bool pendingEditAt(int line, int col, std::string_view& text) {
    if (!editing || line != editLine || col != editCol) return false;
    text = editBuffer.view();
    return true;
}

bool commitEdit() {
    if (!editing) return true;
    bool ok = true;
    bool stored = false;
    if (!(editBuffer == loadedText) || editFlags != loadedFlags) {
        curText = editBuffer;
        curLine = editLine;
        curCol = editCol;
        curFlags = editFlags;
        ok = acceptText(true);
        stored = true;
    }
    bool wasTooLong = editTooLong;
    int keepChar = curWindow().cursorChar;
    loadEdit(editLine, editCol);
    curWindow().cursorChar = keepChar;
    if (stored && (wasTooLong || editBuffer.length() > columnWidth(editCol))) redisplayWorksheet();
    else drawCell(editLine, editCol);
    if (!ok) {
        beep();
        curWindow().cursorChar = 1;
        return false;
    }
    drawCellLine();
    return true;
}

bool entryKey() {
    switch (lastKey) {
        case K_CHAR:
        case K_DIGIT:
            if (lastChar < ' ' || lastChar == 127) return false;
            return typeChar();
        case K_TAB:
            return typeTab();
        case K_BACKSPACE:
        case K_DEL:
        case K_INS:
        case K_BACKTAB:
        case K_CTRL_END:
            return editingKey();
        case K_ESC:
            if (!editing) return false;
            curWindow().cursorChar = 1;
            loadEdit(editLine, editCol);
            drawCell(editLine, editCol);
            showCursor();
            return true;
        default:
            return false;
    }
}

void editCell() {
    ensureLoaded();
    if (editFlags & FORMULA) {
        beep();
        return;
    }
    runEditCell();
}

bool takeMenuOverwritten() {
    bool was = menuOverwritten;
    menuOverwritten = false;
    return was;
}

}  // namespace sheet
