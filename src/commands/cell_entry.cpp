// Cell entry (SC): typing into the cursor cell, storing the entry, and the EDIT CELL line editor.
#include "commands/cell_entry.h"

#include "base/arena.h"
#include "base/cell_flags.h"
#include "commands/display.h"
#include "commands/display_internal.h"
#include "commands/undo_commands.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/menus.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "formula/evaluator.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/table_view.h"
#include "sheet/worksheet.h"
#include "store/dimensions.h"

namespace sheet {

namespace {

const char* const EDIT_CELL_BAR = "..savstr..savnum..tabnam..dimel ";
const char* const EDIT_CELL_TITLE = "EDIT CELL";

struct CellEntryState {
    EditState shared;
    // What the buffer held when the cell was loaded: an entry that changed neither text nor flags stores
    // nothing, so that Tab, Ins or an edit undone by hand never replaces a number by its rounded display.
    PString<72> loadedText;
    uint16_t loadedFlags = 0;
    // EDIT CELL wrote its own menu over the worksheet menu's rows.
    bool menuOverwritten = false;
};
CellEntryState state;

// Short names for the fields this file works on.
bool& editLoaded = state.shared.editLoaded;
bool& editing = state.shared.editing;
int& editLine = state.shared.editLine;
int& editCol = state.shared.editCol;
uint16_t& editFlags = state.shared.editFlags;
bool& editWasEmpty = state.shared.editWasEmpty;
bool& editTooLong = state.shared.editTooLong;
PString<72>& loadedText = state.loadedText;
uint16_t& loadedFlags = state.loadedFlags;
bool& menuOverwritten = state.menuOverwritten;

// Loads the cell at (line, col) into the edit buffer with the editor's cursor on cursorChar.
bool (*keyStringHook)(int line, int col) = nullptr;

void loadEdit(int line, int col) {
    // Asked first: it reads the cells beside this one.
    const bool keyString = keyStringHook != nullptr && keyStringHook(line, col);
    const CellValue shown = shownCell(line, col);
    console::setEditText(shown.text.view());
    const CellKind cell = cellKind(line, col);
    editLine = line;
    editCol = col;
    // A table view's cells are never empty words: a table cell always holds a number or a text.
    editWasEmpty = tableview::active() ? shown.empty : !cell.stored;
    editFlags = cell.flags;
    // An empty cell's entry starts as a number, unless it is a macro's key string.
    if (editWasEmpty && !keyString) editFlags = uint16_t(editFlags & ~cell_flags::STRING);
    editTooLong = console::lineEditor().editBuffer.length() > columnWidth(col);
    loadedText = console::lineEditor().editBuffer;
    loadedFlags = editFlags;
    console::resetEditor();
    int c = writableCurWindow().cursorChar;
    if (c < 1) c = 1;
    if (c > console::lineEditor().editBuffer.length() + 1) c = console::lineEditor().editBuffer.length() + 1;
    console::setEditCursor(c);
    editing = false;
    editLoaded = true;
}

bool numberChar(uint8_t c) { return c == ' ' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e'; }

void showBufferInCell() {
    const PString<255>& buffer = console::lineEditor().editBuffer;
    drawCellText(editLine, editCol, buffer.data(), buffer.length());
}

// Stores the buffer (Enter, savstr, savnum). Inside EDIT CELL a refused text stays in the buffer so
// that the user can mend it or store it another way.
bool storeFromEditCell() {
    PString<255> typed = console::lineEditor().editBuffer;
    uint16_t flags = editFlags;
    if (commitEdit()) return true;
    console::setEditText(typed.view());
    editFlags = flags;
    console::setEditCursor(console::lineEditor().editBuffer.length() + 1);
    editing = true;
    return false;
}

// Puts back the buffer and its cursor as they were before a pick that came to nothing.
void restoreBuffer(const PString<255>& typed, int cursor) {
    console::setEditText(typed.view());
    console::setEditCursor(cursor);
}

std::string_view trimmedField(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return text::trimRightView(s);
}

// The picked name becomes the buffer, stored as a string.
bool storePickedName(std::string_view name) {
    console::setEditText(name);
    editFlags = uint16_t(editFlags | cell_flags::STRING);
    editing = true;
    return storeFromEditCell();
}

// F3 "tabnam": the buffer becomes the name of a table picked from the table files, as picked, stored as
// a string. False, with the buffer as it was, when the prompt was left with Esc or gave no name, or the
// store was refused.
bool storeTableName() {
    PString<255> typed = console::lineEditor().editBuffer;
    int typedCursor = console::lineEditor().editCursor;
    console::PromptFields fields;
    bool answered = console::runPrompt("pick table name: \"FD", fields);
    std::string name(answered ? trimmedField(fields.text[1].view()) : std::string_view());
    if (name.empty()) {
        if (answered) console::beep();
        restoreBuffer(typed, typedCursor);
        return false;
    }
    nameStep(cellStepName("table name", editLine, editCol));
    return storePickedName(name);
}

// F4 "dimel": a dimension picked from the dimension files, then one of its elements; the element's name
// becomes the buffer, stored as a string. False, with the buffer as it was, when a prompt was left with
// Esc, the dimension would not load (its load has said why) or has no elements, or no name was given.
bool storeElementName() {
    PString<255> typed = console::lineEditor().editBuffer;
    int typedCursor = console::lineEditor().editCursor;
    console::PromptFields fields;
    if (!console::runPrompt("get element from dimension: \"FI", fields)) {
        restoreBuffer(typed, typedCursor);
        return false;
    }
    dimensions::Dimension dim;
    std::string_view dimension = trimmedField(fields.text[1].view());
    if (dimension.empty() || !dimensions::loadDimension(dimension, dim) || dimensions::elementCount(dim) == 0) {
        if (dimension.empty() || dim.loaded()) console::beep();
        restoreBuffer(typed, typedCursor);
        return false;
    }
    console::PromptFields pick;
    bool answered = console::runPrompt("pick element: \"Fx", pick);
    std::string element(answered ? trimmedField(pick.text[1].view()) : std::string_view());
    if (element.empty()) {
        if (answered) console::beep();
        restoreBuffer(typed, typedCursor);
        return false;
    }
    nameStep(cellStepName("element", editLine, editCol));
    return storePickedName(element);
}

// The EDIT CELL menu and the line editor on the cell line, until a store succeeds or Esc.
void runEditCell() {
    menuOverwritten = true;
    for (;;) {
        console::drawMenu(EDIT_CELL_BAR, EDIT_CELL_TITLE);
        console::showEditLine();
        console::getKey();
        if (console::lastKey() == console::K_REFRESH) continue;
        if (console::editKey()) {
            editing = true;
            continue;
        }
        bool done = false;
        switch (console::lastKey()) {
            case console::K_ENTER:
                done = storeFromEditCell();
                break;
            case console::K_ESC:
                writableCurWindow().cursorChar = 1;
                loadEdit(editLine, editCol);
                done = true;
                break;
            case console::K_F1:
                editFlags = uint16_t(editFlags | cell_flags::STRING);
                editing = true;
                done = storeFromEditCell();
                break;
            case console::K_F2:
                editFlags = uint16_t(editFlags & ~cell_flags::STRING);
                editing = true;
                done = storeFromEditCell();
                break;
            case console::K_F3:
                done = storeTableName();
                break;
            case console::K_F4:
                done = storeElementName();
                break;
            case console::K_F10:
                if (!console::showContextHelp()) console::beep();
                break;
            default:
                console::beep();
                break;
        }
        if (done) break;
    }
    writableCurWindow().cursorChar = 1;
    drawCell(editLine, editCol);
    showCursor();
}

// The cell under the cursor of the current window is in the buffer. Without a pending change the cell is
// read again, since a command may have changed it under the cursor.
void ensureLoaded() {
    const WindowRecord& w = writableCurWindow();
    if (!editing || !editLoaded || editLine != w.cursorLine || editCol != w.cursorCol)
        loadEdit(w.cursorLine, w.cursorCol);
}

bool typeChar() {
    ensureLoaded();
    WindowRecord& w = writableCurWindow();
    int width = columnWidth(editCol);
    if ((w.cursorChar == width && (editFlags & cell_flags::FORMULA)) || !(editFlags & cell_flags::INPUT)) {
        console::beep();
        return true;
    }
    bool number = !(editFlags & cell_flags::STRING) && !editWasEmpty;
    if (number && !numberChar(console::lastChar())) {
        console::beep();
        return true;
    }
    // Typing into a number replaces it; typing into a string edits it at the text cursor.
    if (number && !editing) {
        console::setEditText({});
        console::setEditCursor(1);
    }
    console::editKey();
    editing = true;
    ++w.cursorChar;
    showBufferInCell();
    if (w.cursorChar > width) runEditCell();
    return true;
}

bool typeTab() {
    ensureLoaded();
    WindowRecord& w = writableCurWindow();
    int width = columnWidth(editCol);
    if (w.cursorChar >= width && editCol >= header().colCount) {
        console::beep();
        return true;
    }
    console::editKey();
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
    console::editKey();
    editing = true;
    writableCurWindow().cursorChar = console::lineEditor().editCursor;
    showBufferInCell();
    return true;
}
}  // namespace

void forgetEdit() {
    editLoaded = false;
    editing = false;
}

const EditState& editState() { return state.shared; }

void resetCellEntry() { state = CellEntryState{}; }

std::optional<std::string_view> pendingEditAt(int line, int col) {
    if (!editing || line != editLine || col != editCol) return std::nullopt;
    return console::lineEditor().editBuffer.view();
}

bool commitEdit() {
    if (!editing) return true;
    bool ok = true;
    bool stored = false;
    StoreOutcome outcome = StoreOutcome::STORED;
    if (!(console::lineEditor().editBuffer == loadedText) || editFlags != loadedFlags) {
        nameStep(cellStepName("entry", editLine, editCol));
        outcome = storeTypedText(editLine, editCol, console::lineEditor().editBuffer.view(), true, editFlags);
        ok = outcome == StoreOutcome::STORED;
        stored = true;
        // A formula that takes input (a ">>" table reference) evaluates with the typed value on its
        // stack and table writes on, so that the value reaches the table as well as the cell.
        if (ok && (editFlags & cell_flags::FORMULA)) {
            formula::setTableWrites(true);
            formula::evaluateCell(editLine, editCol, true);
        }
    }
    bool wasTooLong = editTooLong;
    int keepChar = writableCurWindow().cursorChar;
    loadEdit(editLine, editCol);
    writableCurWindow().cursorChar = keepChar;
    const int storedLength = console::lineEditor().editBuffer.length();
    // In a table view the cell may be a member of the consolidations shown around it.
    if (stored && (wasTooLong || storedLength > columnWidth(editCol) || tableview::active())) redisplayWorksheet();
    else drawCell(editLine, editCol);
    if (!ok) {
        // The stores refuse quietly when memory ran out: the user is told, and the text stays.
        if (outcome == StoreOutcome::NO_MEMORY) arena::reportOutOfMemory();
        console::beep();
        writableCurWindow().cursorChar = 1;
        return false;
    }
    drawCellLine();
    return true;
}

bool entryKey() {
    switch (console::lastKey()) {
        case console::K_CHAR:
        case console::K_DIGIT:
            if (console::lastChar() < ' ' || console::lastChar() == 127) return false;
            return typeChar();
        case console::K_TAB:
            return typeTab();
        case console::K_BACKSPACE:
        case console::K_DEL:
        case console::K_INS:
        case console::K_BACKTAB:
        case console::K_CTRL_END:
            return editingKey();
        case console::K_ESC:
            if (!editing) return false;
            writableCurWindow().cursorChar = 1;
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
    if (editFlags & cell_flags::FORMULA) {
        console::beep();
        return;
    }
    runEditCell();
}

bool takeMenuOverwritten() {
    bool was = menuOverwritten;
    menuOverwritten = false;
    return was;
}

void setKeyStringHook(bool (*isKeyString)(int line, int col)) { keyStringHook = isKeyString; }

}  // namespace sheet
