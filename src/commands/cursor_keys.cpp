// Worksheet cursor (SC): the movement keys, single-step scrolling, paging, the End jumps and go to.
#include <algorithm>

#include "base/work_mode.h"
#include "commands/cell_entry.h"
#include "commands/display.h"
#include "commands/display_internal.h"
#include "commands/window_geometry.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"

namespace sheet {

namespace {

bool scrollLockOn() { return (console::shiftState() & console::SCROLL_LOCK) != 0; }

bool isMovement(uint8_t key) {
    switch (key) {
        case console::K_UP: case console::K_DOWN: case console::K_LEFT: case console::K_RIGHT:
        case console::K_ENTER: case console::K_HOME: case console::K_PGUP: case console::K_PGDN:
        case console::K_CTRL_PGUP: case console::K_CTRL_PGDN: case console::K_CTRL_LEFT:
        case console::K_CTRL_RIGHT:
            return true;
        default:
            return false;
    }
}

WindowRecord* otherIf(bool synced) {
    const DisplayState& d = display();
    return synced && d.windowCount == 2 ? &writableWindow(1 - d.currentWindow) : nullptr;
}

// The other window follows a synchronised scroll: it moves by the same amount and its cursor goes to its
// first scrolling cell.
void followVert(int delta) {
    WindowRecord* o = otherIf(display().syncVert);
    if (!o || delta == 0) return;
    o->topLine = std::clamp(o->topLine + delta, o->titleLine, std::max(o->titleLine, header().lineCount));
    o->cursorLine = o->topLine;
    o->cursorCol = o->leftCol;
    o->cursorChar = 1;
}
void followHoriz(int delta) {
    WindowRecord* o = otherIf(display().syncHoriz);
    if (!o || delta == 0) return;
    o->leftCol = std::clamp(o->leftCol + delta, o->titleCol, std::max(o->titleCol, header().colCount));
    o->cursorLine = o->topLine;
    o->cursorCol = o->leftCol;
    o->cursorChar = 1;
}

// One line up (d = -1) or down (+1); scrolls when the cursor leaves the area, and on every step while
// ScrollLock is on.
void stepLine(int d) {
    WindowRecord& w = writableCurWindow();
    int target = w.cursorLine + d;
    if (target < w.titleLine || target > header().lineCount) {
        console::beep();
        return;
    }
    w.cursorLine = target;
    w.cursorChar = 1;
    forgetEdit();
    int oldTop = w.topLine;
    if (scrollLockOn()) w.topLine = std::clamp(w.topLine + d, w.titleLine, w.cursorLine);
    if (w.cursorLine < w.topLine) w.topLine = w.cursorLine;
    if (w.cursorLine > lastScrollLine(w)) w.topLine = w.cursorLine - (w.rows - w.titleRows) + 1;
    if (w.topLine == oldTop) {
        showCursor();
        return;
    }
    followVert(w.topLine - oldTop);
    redisplayWorksheet();
}

void stepCol(int d) {
    WindowRecord& w = writableCurWindow();
    int target = w.cursorCol + d;
    if (target < w.titleCol || target > header().colCount) {
        console::beep();
        return;
    }
    w.cursorCol = target;
    w.cursorChar = 1;
    forgetEdit();
    int oldLeft = w.leftCol;
    if (scrollLockOn()) w.leftCol = std::clamp(w.leftCol + d, w.titleCol, w.cursorCol);
    if (w.cursorCol < w.leftCol) w.leftCol = w.cursorCol;
    while (w.cursorCol > lastScrollCol(w) && w.leftCol < w.cursorCol) ++w.leftCol;
    if (w.leftCol == oldLeft) {
        showCursor();
        return;
    }
    followHoriz(w.leftCol - oldLeft);
    redisplayWorksheet();
}

// PgUp/PgDn (half a page) and Ctrl-PgUp/Ctrl-PgDn (a whole page) in the current window, and in the other
// one when vertical scrolling is synchronised; the redraw pulls the cursors into view.
void pageLines(int dir, bool whole) {
    WindowRecord* affected[2] = {&writableCurWindow(), otherIf(display().syncVert)};
    for (WindowRecord* w : affected) {
        if (!w) continue;
        int n = whole ? w->rows - w->titleRows : (w->rows - w->titleRows) / 2;
        if (n < 1) n = 1;
        w->topLine = std::clamp(w->topLine + dir * n, w->titleLine, std::max(w->titleLine, header().lineCount));
    }
    writableCurWindow().cursorChar = 1;
    forgetEdit();
    redisplayWorksheet();
}

void pageCols(int dir) {
    WindowRecord* affected[2] = {&writableCurWindow(), otherIf(display().syncHoriz)};
    for (WindowRecord* w : affected) {
        if (!w) continue;
        int n = w->visibleCols - w->titleCols + 1;
        if (n < 1) n = 1;
        w->leftCol = std::clamp(w->leftCol + dir * n, w->titleCol, std::max(w->titleCol, header().colCount));
    }
    writableCurWindow().cursorChar = 1;
    forgetEdit();
    redisplayWorksheet();
}

bool cellEmpty(int line, int col) {
    // Every cell of a table counts as filled.
    if (shell::workMode() == shell::TABLE_VIEW) return false;
    return cellValue(line, col).empty;
}

// End and an arrow: to the edge of the run of filled cells, or across empty cells to the next filled one.
void jump(int dl, int dc) {
    const WindowRecord& w = writableCurWindow();
    int line = w.cursorLine, col = w.cursorCol;
    auto canStep = [&] {
        int l = line + dl, c = col + dc;
        return l >= w.titleLine && l <= header().lineCount && c >= w.titleCol && c <= header().colCount;
    };
    if (canStep() && (cellEmpty(line, col) || cellEmpty(line + dl, col + dc))) {
        while (canStep()) {
            line += dl;
            col += dc;
            if (!cellEmpty(line, col)) break;
        }
    } else {
        while (canStep() && !cellEmpty(line + dl, col + dc)) {
            line += dl;
            col += dc;
        }
    }
    goTo(line, col);
}

uint8_t numLockArrow(uint8_t key) {
    if (key < console::K_F7 || key > console::K_F10 || !console::numLockOn()) return key;
    static const uint8_t arrows[4] = {console::K_UP, console::K_DOWN, console::K_LEFT, console::K_RIGHT};
    return arrows[key - console::K_F7];
}
}  // namespace

void goTo(int line, int col) {
    WindowRecord& w = writableCurWindow();
    line = std::clamp(line, w.titleLine, std::max(w.titleLine, header().lineCount));
    col = std::clamp(col, w.titleCol, std::max(w.titleCol, header().colCount));
    w.cursorLine = line;
    w.cursorCol = col;
    w.cursorChar = 1;
    forgetEdit();
    bool scrolled = false;
    if (line < w.topLine) {
        w.topLine = line;
        scrolled = true;
    } else if (line > lastScrollLine(w)) {
        w.topLine = std::max(w.titleLine, line - (w.rows - w.titleRows) + 1);
        scrolled = true;
    }
    if (col < w.leftCol) {
        w.leftCol = col;
        scrolled = true;
    } else if (col > lastScrollCol(w)) {
        // Back from the target while the title cols and the cols up to the target fit.
        int titleWidth = columnStart(w.titleCol) - columnStart(firstTitleCol(w));
        int left = col;
        while (left > w.titleCol && titleWidth + columnStart(col + 1) - columnStart(left - 1) <= w.width - 4) --left;
        w.leftCol = left;
        scrolled = true;
    }
    if (scrolled) redisplayWorksheet();
    else showCursor();
}

bool goToAndPlace(int line, int col) {
    WindowRecord& w = writableCurWindow();
    if (line < w.titleLine || col < w.titleCol || line > header().lineCount || col > header().colCount) {
        console::beep();
        return false;
    }
    if (!commitEdit()) return false;
    w.cursorLine = w.topLine = line;
    w.cursorCol = w.leftCol = col;
    w.cursorChar = 1;
    forgetEdit();
    redisplayWorksheet();
    return true;
}

void moveCursorTo(int line, int col) {
    // A refused entry has beeped and its text is dropped; the cursor goes on to the cell all the same.
    (void)commitEdit();
    goTo(line, col);
}

bool cursorKey() {
    uint8_t key = console::lastKey();
    bool end = false;
    if (key == console::K_END) {
        // The next key is read in End mode; End again switches it off.
        console::setEndModeShown(true);
        console::getKey();
        if (console::lastKey() == console::K_END) return true;
        key = console::lastKey();
        end = true;
    }
    key = numLockArrow(key);
    if (!isMovement(key)) return false;
    if (!commitEdit()) return true;
    const WindowRecord& w = writableCurWindow();
    switch (key) {
        case console::K_UP: end ? jump(-1, 0) : stepLine(-1); break;
        case console::K_DOWN: end ? jump(1, 0) : stepLine(1); break;
        case console::K_LEFT: end ? jump(0, -1) : stepCol(-1); break;
        case console::K_RIGHT: end ? jump(0, 1) : stepCol(1); break;
        case console::K_ENTER:
            if (w.cursorLine >= header().lineCount) {
                console::beep();
                break;
            }
            stepLine(1);
            goTo(w.cursorLine, w.leftCol);
            break;
        case console::K_HOME: goTo(w.titleLine, w.titleCol); break;
        case console::K_PGUP: end ? goTo(w.titleLine, w.cursorCol) : pageLines(-1, false); break;
        case console::K_PGDN: end ? goTo(header().lineCount, w.cursorCol) : pageLines(1, false); break;
        case console::K_CTRL_PGUP: pageLines(-1, true); break;
        case console::K_CTRL_PGDN: pageLines(1, true); break;
        case console::K_CTRL_LEFT: end ? goTo(w.cursorLine, w.titleCol) : pageCols(-1); break;
        case console::K_CTRL_RIGHT: end ? goTo(w.cursorLine, header().colCount) : pageCols(1); break;
        default: break;
    }
    return true;
}

}  // namespace sheet
