// Worksheet display (SC): drawing the windows, the cursor, the cell line and the block highlight, and the
// window, title frame and layout commands.
#include "commands/display.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "base/cell_flags.h"
#include "base/check.h"
#include "base/work_mode.h"
#include "commands/cell_entry.h"
#include "commands/display_internal.h"
#include "commands/window_geometry.h"
#include "console/screen.h"
#include "sheet/cell_values.h"
#include "sheet/ref_text.h"
#include "sheet/worksheet.h"

namespace sheet {

namespace {

const uint8_t HALF_BLOCK = 0xDE;
// The work area's rows and the screen's width, 22 x 80 on the classic screen.
int workRows() { return console::screen().lastWorkRow; }
int screenCols() { return console::screenCols(); }

// The block being highlighted by a block prompt, in the window current when it was shown.
struct Block {
    bool active = false;
    int window = 0;
    int line1 = 0, line2 = 0, col1 = 0, col2 = 0;
};

// The cursor as painted now, so that moving it can give the cell its own attribute back.
struct Painted {
    bool valid = false;
    int window = 0;
    int rowIndex = 0;
};

// What the display keeps besides the shared state: the highlight, the painted cursor and the two-slot
// stack of layouts.
struct DisplayPrivate {
    DisplayState shared;
    Block block;
    Painted painted;
    Layout layoutStack[2];
    int layoutDepth = 0;
    bool held = false;  // a macro switched the display off
};
DisplayPrivate state;

// Short names for the fields most of this file works on.
WindowRecord (&windows)[2] = state.shared.windows;
int& windowCount = state.shared.windowCount;
int& currentWindow = state.shared.currentWindow;
Block& block = state.block;
Painted& painted = state.painted;

WindowRecord& curWin() { return windows[currentWindow]; }

// The screen writes of the worksheet display. While the display is held they write nothing: the windows,
// the cursor and the block are worked out exactly as when they are drawn, so that releasing the display
// draws what would have been there.
void screenFill(uint8_t ch, int attr, int n, int row, int col) {
    if (!state.held) console::fill(ch, attr, n, row, col);
}
void screenAttributes(int attr, int n, int row, int col) {
    if (!state.held) console::setAttributes(attr, n, row, col);
}
void screenText(std::string_view text, int attr, int n, int row, int col) {
    if (!state.held) console::writeText(text, attr, n, row, col);
}
void screenCursor(int row, int col) {
    if (!state.held) console::setCursor(row, col);
}
void screenIndicators() {
    if (!state.held) console::drawIndicators();
}

bool inBlock(int w, int line, int col) {
    return block.active && block.window == w && line >= block.line1 && line <= block.line2 && col >= block.col1 &&
           col <= block.col2;
}

int gutterAttr(const WindowRecord& w) { return w.titleCol == 1 ? console::A_REVERSE : console::A_NORMAL; }

// The header of a col: its number right-aligned in 4 characters and centred in the width (only the last
// width - 1 digits below width 5), ending in the half block, or a blank under title lines.
std::string colHeader(int col, int width, bool titleLines) {
    // A col without its width (memory ran out as its worksheet was made) has no header to draw.
    if (width < 1) return {};
    char num[16];
    std::snprintf(num, sizeof num, "%4d", col);
    std::string digits(num);
    std::string h(size_t(width), ' ');
    if (width >= 5) {
        h.replace(size_t((width - 4) / 2), digits.size(), digits);
    } else if (width > 1) {
        h.replace(0, size_t(width - 1), digits.substr(digits.size() - size_t(width - 1)));
    }
    h.resize(size_t(width));
    h[size_t(width - 1)] = titleLines ? ' ' : char(HALF_BLOCK);
    return h;
}

// Writes text at window position pos of screen row, cut at the window's right edge.
void writeInWindow(const WindowRecord& w, std::string_view text, int attr, int row, int pos) {
    int room = w.width - pos + 1;
    if (room <= 0) return;
    int n = int(text.size()) < room ? int(text.size()) : room;
    screenText(text, attr, n, row, w.left + pos - 1);
}

// Counts the cols that fit and writes the header row.
void drawHeader(WindowRecord& w) {
    screenFill(' ', console::A_NORMAL, w.width, w.top, w.left);
    bool titleLines = w.titleLine != 1;
    int attr = titleLines ? console::A_NORMAL : console::A_REVERSE;
    w.visibleCols = 0;
    for (int j = 1;; ++j) {
        int col = colAtIndex(w, j);
        if (col < 1 || col > header().colCount || !colFits(w, col)) break;
        w.visibleCols = j;
        int width = columnWidth(col);
        writeInWindow(w, colHeader(col, width, titleLines), attr, w.top, colOffset(w, col));
    }
}

// Whether drawRow writes something at the cell: a pending entry, or a cell that is not empty.
bool cellWritten(int line, int col) {
    if (pendingEditAt(line, col)) return true;
    return !cellValue(line, col).empty;
}

void paintRowAttributes(int wi, int k) {
    PLEXO_ASSERT(wi >= 0 && wi < windowCount);
    WindowRecord& w = windows[wi];
    int row = w.top + k;
    int line = lineAtRow(w, k);
    if (w.width > 3) screenAttributes(console::A_NORMAL, w.width - 3, row, w.left + 3);
    if (line < 1 || line > header().lineCount) return;
    // The line number takes four positions in the gutter's attribute; a first cell that shows something
    // covers the fourth in its own.
    if (w.width > 3 && gutterAttr(w) != console::A_NORMAL &&
        (w.visibleCols < 1 || !cellWritten(line, colAtIndex(w, 1))))
        screenAttributes(gutterAttr(w), 1, row, w.left + 3);
    for (int j = 1; j <= w.visibleCols; ++j) {
        int col = colAtIndex(w, j);
        if (k < w.titleRows || j < w.titleCols || inBlock(wi, line, col))
            screenAttributes(console::A_REVERSE, columnWidth(col), row, w.left + colOffset(w, col) - 1);
    }
}

// Draws row index k of a window: line number, then the cells left to right; an empty cell writes
// nothing, so a text runs on over empty cells until a filled cell or the window edge.
void drawRow(int wi, int k) {
    PLEXO_ASSERT(wi >= 0 && wi < windowCount);
    WindowRecord& w = windows[wi];
    int row = w.top + k;
    screenFill(' ', console::A_NORMAL, w.width, row, w.left);
    int line = lineAtRow(w, k);
    if (line < 1 || line > header().lineCount) return;
    char num[16];
    std::snprintf(num, sizeof num, "%-4d", line);
    writeInWindow(w, std::string_view(num, 4), gutterAttr(w), row, 1);
    for (int j = 1; j <= w.visibleCols; ++j) {
        int col = colAtIndex(w, j);
        int width = columnWidth(col);
        PLEXO_ASSERT(width >= 1);
        int pos = colOffset(w, col);
        // A cell that shows something ends a text running on from the left: it is written with blanks
        // up to the window edge, which the cells to its right then cover.
        int room = w.width - pos + 1;
        std::string t;
        if (std::optional<std::string_view> pending = pendingEditAt(line, col)) {
            t.assign(pending->substr(0, size_t(width)));
        } else {
            const CellValue shown = shownCell(line, col);
            if (shown.empty) continue;
            t.assign(shown.text.view());
        }
        if (int(t.size()) < room) t.resize(size_t(room), ' ');
        writeInWindow(w, t, console::A_NORMAL, row, pos);
    }
    paintRowAttributes(wi, k);
}

void drawWindow(int wi) {
    PLEXO_ASSERT(wi >= 0 && wi < windowCount);
    WindowRecord& w = windows[wi];
    if (w.topLine > header().lineCount) w.topLine = header().lineCount;
    if (w.leftCol > header().colCount) w.leftCol = header().colCount;
    if (w.topLine < w.titleLine) w.topLine = w.titleLine;
    if (w.leftCol < w.titleCol) w.leftCol = w.titleCol;
    drawHeader(w);
    for (int k = 1; k <= w.rows - 1; ++k) drawRow(wi, k);
    w.markFirst = block.active && block.window == wi ? block.line1 : 0;
    w.markLast = block.active && block.window == wi ? block.line2 : 0;
}

// Pulls the cursor into the visible scrolling area of its window.
void clampCursor(WindowRecord& w) {
    int lastCol = w.leftCol + w.visibleCols - w.titleCols;
    if (w.cursorCol > lastCol) w.cursorCol = lastCol;
    if (w.cursorCol < w.leftCol) w.cursorCol = w.leftCol;
    int lastLine = lastScrollLine(w);
    if (w.cursorLine > lastLine) w.cursorLine = lastLine;
    if (w.cursorLine < w.topLine) w.cursorLine = w.topLine;
}

void unpaintCursor() {
    if (!painted.valid) return;
    painted.valid = false;
    if (painted.window >= windowCount) return;
    paintRowAttributes(painted.window, painted.rowIndex);
}

// Highlights the cursor cell of the current window and puts the hardware cursor in it.
void paintCursor() {
    WindowRecord& w = curWin();
    int k = rowOfLine(w, w.cursorLine);
    int j = indexOfCol(w, w.cursorCol);
    if (k == 0 || j == 0) {
        screenCursor(w.top, w.left);
        return;
    }
    int row = w.top + k;
    int col = w.left + colOffset(w, w.cursorCol) - 1;
    screenAttributes(console::A_REVERSE, columnWidth(w.cursorCol), row, col);
    screenCursor(row, col + w.cursorChar - 1);
    painted = Painted{true, currentWindow, k};
}

std::string trimmed(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return std::string();
    size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

void defaultWindow(WindowRecord& w, int line, int col) {
    w = WindowRecord{};
    w.top = 1;
    w.rows = workRows();
    w.left = 1;
    w.width = screenCols();
    w.titleLine = w.topLine = w.cursorLine = w.titleRows = line;
    w.titleCol = w.leftCol = w.cursorCol = w.titleCols = col;
    w.cursorChar = 1;
}

// Commands that need two windows refuse with one.
bool needTwoWindows() {
    if (windowCount == 2) return true;
    console::beep();
    return false;
}
}  // namespace

DisplayState& displayState() { return state.shared; }
const DisplayState& display() { return state.shared; }

const WindowRecord& window(int i) {
    PLEXO_ASSERT(i == 0 || i == 1);
    return windows[i];
}

const WindowRecord& curWindow() { return curWin(); }

Layout currentLayout() {
    Layout l;
    l.windows[0] = windows[0];
    l.windows[1] = windows[1];
    l.windowCount = windowCount;
    l.currentWindow = currentWindow;
    l.syncHoriz = state.shared.syncHoriz;
    l.syncVert = state.shared.syncVert;
    return l;
}

void setLayout(const Layout& l) {
    PLEXO_ASSERT(l.windowCount == 1 || l.windowCount == 2);
    PLEXO_ASSERT(l.currentWindow >= 0 && l.currentWindow < l.windowCount);
    windows[0] = l.windows[0];
    windows[1] = l.windows[1];
    windowCount = l.windowCount;
    currentWindow = l.currentWindow;
    state.shared.syncHoriz = l.syncHoriz;
    state.shared.syncVert = l.syncVert;
}

void setPromptOwnsBottom(bool owns) { state.shared.promptOwnsBottom = owns; }

void resetDisplay() { state = DisplayPrivate{}; }

void holdDisplay(bool held) { state.held = held; }

int cursorLine() { return curWin().cursorLine; }
int cursorCol() { return curWin().cursorCol; }

namespace {

// A window made smaller: titles set in the larger one may take all of it, so the title lines and cols
// nearest the scrolling area stay where it keeps a row and a col (the one at its left) to show; then it
// scrolls so that the cursor stays where it was and in view.
void fitToSmallerWindow(WindowRecord& w) {
    if (w.hasTitles) {
        w.titleRows = std::min(w.titleRows, std::max(1, w.rows - 1));
        while (w.titleCols > 1 && !colFits(w, w.leftCol)) --w.titleCols;
    }
    int scrollRows = w.rows - w.titleRows;
    if (w.cursorLine >= w.topLine + scrollRows) w.topLine = w.cursorLine - scrollRows + 1;
    while (w.leftCol < w.cursorCol && !colFits(w, w.cursorCol)) ++w.leftCol;
}

void layWindows() {
    int rows = workRows(), cols = screenCols();
    WindowRecord& w1 = windows[0];
    WindowRecord& w2 = windows[1];
    if (windowCount == 1) {
        w1.top = w1.left = 1;
        w1.rows = rows;
        w1.width = cols;
        return;
    }
    if (w2.top > 1) {  // split across: one above the other
        w1.rows = std::clamp(w1.rows, 2, rows - 2);
        w2.top = 1 + w1.rows;
        w2.rows = rows - w1.rows;
        w1.width = w2.width = cols;
    } else {
        w1.width = std::clamp(w1.width, 5, cols - 5);
        w2.left = 1 + w1.width;
        w2.width = cols - w1.width;
        w1.rows = w2.rows = rows;
    }
}

// The windows on a work area of another size: one window fills it; of two, the first keeps its rows or
// cols where the second still gets room (2 rows, 5 cols), and the second takes the rest. A window made
// smaller keeps its cursor in view.
void fitWindows() {
    int rowsBefore[2] = {windows[0].rows, windows[1].rows};
    int widthBefore[2] = {windows[0].width, windows[1].width};
    layWindows();
    for (int wi = 0; wi < windowCount; ++wi) {
        WindowRecord& w = windows[wi];
        if (w.rows < rowsBefore[wi] || w.width < widthBefore[wi]) fitToSmallerWindow(w);
    }
}

}  // namespace

void redisplayWorksheet() {
    // The screen may have changed size since the windows were laid out.
    fitWindows();
    console::videoOff();
    painted.valid = false;
    screenFill(' ', console::A_NORMAL, screenCols() * workRows(), 1, 1);
    for (int wi = 0; wi < windowCount; ++wi) drawWindow(wi);
    for (int wi = 0; wi < windowCount; ++wi) clampCursor(windows[wi]);
    showCursor();
    screenIndicators();
    console::videoOn();
}

void showCursor() {
    unpaintCursor();
    paintCursor();
    drawCellLine();
}

void drawCellLine() {
    if (state.shared.promptOwnsBottom) return;
    if (shell::workMode() == shell::TABLE_VIEW) {
        if (!state.held) console::writeLine("", console::A_NORMAL, console::cellLineRow());
        return;
    }
    const WindowRecord& w = curWin();
    std::string s = formula::formatRef(CellRef{0, int16_t(w.cursorLine), int16_t(w.cursorCol)}, w.cursorLine,
                                       w.cursorCol);
    const CellValue cell = cellValue(w.cursorLine, w.cursorCol);
    PString<255> source;
    if (cell.isFormula()) {
        // The cell holds a formula, so there is a source.
        (void)formulaSourceAt(w.cursorLine, w.cursorCol, source);
        s += " C: ";
        s.append(source.view());
    } else if (cell.empty) {
        // Nothing but the position.
    } else if (cell.isText()) {
        s += " S: ";
        s.append(cell.text.view());
    } else {
        s += " N: ";
        s += trimmed(shownCell(w.cursorLine, w.cursorCol).text.view());
    }
    if (state.held) return;
    console::waitRetrace();
    console::writeLine(s, console::A_NORMAL, console::cellLineRow());
}

void drawCell(int line, int col) {
    console::videoOff();
    bool cursorRowRedrawn = false;
    for (int wi = 0; wi < windowCount; ++wi) {
        int k = rowOfLine(windows[wi], line);
        if (k == 0 || indexOfCol(windows[wi], col) == 0) continue;
        drawRow(wi, k);
        if (painted.valid && painted.window == wi && painted.rowIndex == k) cursorRowRedrawn = true;
    }
    if (cursorRowRedrawn) {
        painted.valid = false;
        paintCursor();
    }
    console::videoOn();
}

void drawCellText(int line, int col, const char* text, int length) {
    console::videoOff();
    int width = columnWidth(col);
    std::string t(text, size_t(length < 0 ? 0 : length));
    t.resize(size_t(width), ' ');
    for (int wi = 0; wi < windowCount; ++wi) {
        WindowRecord& w = windows[wi];
        int k = rowOfLine(w, line);
        int j = indexOfCol(w, col);
        if (k == 0 || j == 0) continue;
        bool cursorCell = wi == currentWindow && w.cursorLine == line && w.cursorCol == col;
        int attr = cursorCell || k < w.titleRows || j < w.titleCols ? console::A_REVERSE : console::A_NORMAL;
        writeInWindow(w, t, attr, w.top + k, colOffset(w, col));
    }
    WindowRecord& w = curWin();
    int k = rowOfLine(w, w.cursorLine);
    if (k != 0 && indexOfCol(w, w.cursorCol) != 0)
        screenCursor(w.top + k, w.left + colOffset(w, w.cursorCol) - 1 + w.cursorChar - 1);
    console::videoOn();
}

void showBlock(CellRef a, CellRef b) {
    console::videoOff();
    int old = block.active ? block.window : -1;
    int oldFirst = block.line1, oldLast = block.line2;
    block.active = true;
    block.window = currentWindow;
    block.line1 = std::min(a.line, b.line);
    block.line2 = std::max(a.line, b.line);
    block.col1 = std::min(a.col, b.col);
    block.col2 = std::max(a.col, b.col);
    // The lines highlighted before go back to their own attributes, then the block is painted.
    if (old >= 0 && old < windowCount) {
        for (int line = oldFirst; line <= oldLast && line <= header().lineCount; ++line) {
            int k = rowOfLine(windows[old], line);
            if (k) paintRowAttributes(old, k);
        }
    }
    WindowRecord& w = curWin();
    for (int line = block.line1; line <= block.line2 && line <= header().lineCount; ++line) {
        int k = rowOfLine(w, line);
        if (k) paintRowAttributes(currentWindow, k);
    }
    w.markFirst = block.line1;
    w.markLast = block.line2;
    painted.valid = false;
    paintCursor();
    console::videoOn();
}

void clearBlock() {
    if (!block.active) return;
    console::videoOff();
    block.active = false;
    int wi = block.window;
    if (wi < windowCount) {
        for (int line = block.line1; line <= block.line2 && line <= header().lineCount; ++line) {
            int k = rowOfLine(windows[wi], line);
            if (k) paintRowAttributes(wi, k);
        }
        windows[wi].markFirst = windows[wi].markLast = 0;
    }
    painted.valid = false;
    paintCursor();
    console::videoOn();
}

// ---- Layout commands.

void resetWindows(int line, int col) {
    defaultWindow(windows[0], line, col);
    windows[1] = windows[0];
    windowCount = 1;
    currentWindow = 0;
    state.shared.syncHoriz = state.shared.syncVert = false;
    block.active = false;
    painted.valid = false;
    forgetEdit();
}

bool splitHorizontal() {
    if (windowCount != 1) {
        console::beep();
        return false;
    }
    WindowRecord& w1 = windows[0];
    int r = cursorRowIndex(w1);
    int rows2 = workRows() - r - 1;
    if (rows2 < 2) {
        console::beep();
        return false;
    }
    if (!commitEdit()) return false;
    windows[1] = w1;
    WindowRecord& w2 = windows[1];
    w2.top = 1 + r + 1;
    w2.rows = rows2;
    w1.rows = r + 1;
    w2.cursorLine = w2.topLine;
    w2.cursorCol = w2.leftCol;
    w2.cursorChar = 1;
    windowCount = 2;
    currentWindow = 1;
    state.shared.syncHoriz = state.shared.syncVert = false;
    forgetEdit();
    redisplayWorksheet();
    return true;
}

bool splitVertical() {
    if (windowCount != 1) {
        console::beep();
        return false;
    }
    WindowRecord& w1 = windows[0];
    int left2 = colOffset(w1, w1.cursorCol) + columnWidth(w1.cursorCol) + 1;
    int width2 = screenCols() - left2 + 1;
    // A window narrower than its line numbers and one col position shows nothing to work in.
    if (width2 < 5) {
        console::beep();
        return false;
    }
    if (!commitEdit()) return false;
    windows[1] = w1;
    WindowRecord& w2 = windows[1];
    w2.left = left2;
    w2.width = width2;
    w1.width = screenCols() - width2;
    w2.cursorChar = 1;
    windowCount = 2;
    currentWindow = 1;
    state.shared.syncHoriz = state.shared.syncVert = false;
    forgetEdit();
    redisplayWorksheet();
    return true;
}

bool clearSplit() {
    if (!needTwoWindows()) return false;
    if (!commitEdit()) return false;
    WindowRecord& w = windows[0];
    w.top = 1;
    w.rows = workRows();
    w.left = 1;
    w.width = screenCols();
    w.cursorChar = 1;
    windowCount = 1;
    currentWindow = 0;
    state.shared.syncHoriz = state.shared.syncVert = false;
    block.active = false;
    forgetEdit();
    redisplayWorksheet();
    return true;
}

bool otherWindow() {
    if (!needTwoWindows()) return false;
    if (!commitEdit()) return false;
    unpaintCursor();
    curWin().cursorChar = 1;
    currentWindow = 1 - currentWindow;
    curWin().cursorChar = 1;
    forgetEdit();
    showCursor();
    return true;
}

bool synchronise(bool horiz, bool vert) {
    if (!needTwoWindows()) return false;
    if (horiz) state.shared.syncHoriz = true;
    if (vert) state.shared.syncVert = true;
    return true;
}

bool clearSynchronisation() {
    if (!needTwoWindows()) return false;
    state.shared.syncHoriz = state.shared.syncVert = false;
    return true;
}

bool setTitleFrame() {
    WindowRecord& w = curWin();
    if (w.hasTitles) {
        console::beep();
        return false;
    }
    int rowIndex = cursorRowIndex(w);
    int colIndex = cursorColIndex(w);
    w.titleRows = rowIndex;
    w.titleCols = colIndex;
    w.titleLine = w.topLine = w.cursorLine;
    w.titleCol = w.leftCol = w.cursorCol;
    w.hasTitles = true;
    redisplayWorksheet();
    return true;
}

bool clearTitleFrame() {
    WindowRecord& w = curWin();
    if (!w.hasTitles) {
        console::beep();
        return false;
    }
    if (!commitEdit()) return false;
    w.topLine = w.titleLine - w.titleRows + 1;
    w.leftCol = w.titleCol - w.titleCols + 1;
    w.cursorLine = w.titleLine;
    w.cursorCol = w.titleCol;
    w.cursorChar = 1;
    w.titleLine = w.titleCol = w.titleRows = w.titleCols = 1;
    w.hasTitles = false;
    forgetEdit();
    redisplayWorksheet();
    return true;
}

void setShowValues(bool values) {
    setValuesShown(values);
    redisplayWorksheet();
}

void saveLayout() {
    if (state.layoutDepth >= 2) return;
    state.layoutStack[state.layoutDepth++] = currentLayout();
}

void restoreLayout() {
    if (state.layoutDepth <= 0) return;
    setLayout(state.layoutStack[--state.layoutDepth]);
    block.active = false;
    painted.valid = false;
}

}  // namespace sheet
