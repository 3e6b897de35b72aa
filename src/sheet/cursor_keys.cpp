// Worksheet cursor (SC): the movement keys, single-step scrolling, paging, the End jumps and go to.
#include <algorithm>

#include "console/keyboard.h"
#include "console/screen.h"
#include "sheet/cell_entry.h"
#include "sheet/display.h"
#include "sheet/window_geometry.h"
#include "sheet/worksheet.h"
#include "base/work_mode.h"

namespace sheet {

namespace {
using namespace console;

bool scrollLockOn() { return (shiftState() & SCROLL_LOCK) != 0; }

bool isMovement(uint8_t key) {
    switch (key) {
        case K_UP: case K_DOWN: case K_LEFT: case K_RIGHT: case K_ENTER: case K_HOME: case K_PGUP:
        case K_PGDN: case K_CTRL_PGUP: case K_CTRL_PGDN: case K_CTRL_LEFT: case K_CTRL_RIGHT:
            return true;
        default:
            return false;
    }
}

WindowRecord* otherIf(bool synced) { return synced && windowCount == 2 ? &windows[1 - currentWindow] : nullptr; }

// The other window follows a synchronised scroll: it moves by the same amount and its cursor goes to its
// first scrolling cell.
void followVert(int delta) {
    WindowRecord* o = otherIf(syncVert);
    if (!o || delta == 0) return;
    o->topLine = std::clamp(o->topLine + delta, o->titleLine, std::max(o->titleLine, lineCount));
    o->cursorLine = o->topLine;
    o->cursorCol = o->leftCol;
    o->cursorChar = 1;
}
void followHoriz(int delta) {
    WindowRecord* o = otherIf(syncHoriz);
    if (!o || delta == 0) return;
    o->leftCol = std::clamp(o->leftCol + delta, o->titleCol, std::max(o->titleCol, colCount));
    o->cursorLine = o->topLine;
    o->cursorCol = o->leftCol;
    o->cursorChar = 1;
}

// One line up (d = -1) or down (+1); scrolls when the cursor leaves the area, and on every step while
// ScrollLock is on.
void stepLine(int d) {
    WindowRecord& w = curWindow();
    int target = w.cursorLine + d;
    if (target < w.titleLine || target > lineCount) {
        beep();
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
    WindowRecord& w = curWindow();
    int target = w.cursorCol + d;
    if (target < w.titleCol || target > colCount) {
        beep();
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
    WindowRecord* affected[2] = {&curWindow(), otherIf(syncVert)};
    for (WindowRecord* w : affected) {
        if (!w) continue;
        int n = whole ? w->rows - w->titleRows : (w->rows - w->titleRows) / 2;
        if (n < 1) n = 1;
        w->topLine = std::clamp(w->topLine + dir * n, w->titleLine, std::max(w->titleLine, lineCount));
    }
    curWindow().cursorChar = 1;
    forgetEdit();
    redisplayWorksheet();
}

void pageCols(int dir) {
    WindowRecord* affected[2] = {&curWindow(), otherIf(syncHoriz)};
    for (WindowRecord* w : affected) {
        if (!w) continue;
        int n = w->visibleCols - w->titleCols + 1;
        if (n < 1) n = 1;
        w->leftCol = std::clamp(w->leftCol + dir * n, w->titleCol, std::max(w->titleCol, colCount));
    }
    curWindow().cursorChar = 1;
    forgetEdit();
    redisplayWorksheet();
}

bool cellEmpty(int line, int col) {
    // Every cell of a table counts as filled.
    if (shell::workMode == shell::TABLE_VIEW) return false;
    curLine = line;
    curCol = col;
    loadCell();
    return curEmpty;
}

// End and an arrow: to the edge of the run of filled cells, or across empty cells to the next filled one.
void jump(int dl, int dc) {
    const WindowRecord& w = curWindow();
    int line = w.cursorLine, col = w.cursorCol;
    auto canStep = [&] {
        int l = line + dl, c = col + dc;
        return l >= w.titleLine && l <= lineCount && c >= w.titleCol && c <= colCount;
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
    if (key < K_F7 || key > K_F10 || !numLockOn()) return key;
    static const uint8_t arrows[4] = {K_UP, K_DOWN, K_LEFT, K_RIGHT};
    return arrows[key - K_F7];
}
}  // namespace

void goTo(int line, int col) {
    WindowRecord& w = curWindow();
    line = std::clamp(line, w.titleLine, std::max(w.titleLine, lineCount));
    col = std::clamp(col, w.titleCol, std::max(w.titleCol, colCount));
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
    WindowRecord& w = curWindow();
    if (line < w.titleLine || col < w.titleCol || line > lineCount || col > colCount) {
        beep();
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
    commitEdit();
    goTo(line, col);
}

bool cursorKey() {
    uint8_t key = lastKey;
    bool end = false;
    if (key == K_END) {
        // The next key is read in End mode; End again switches it off.
        endModeShown = true;
        getKey();
        if (lastKey == K_END) return true;
        key = lastKey;
        end = true;
    }
    key = numLockArrow(key);
    if (!isMovement(key)) return false;
    if (!commitEdit()) return true;
    const WindowRecord& w = curWindow();
    switch (key) {
        case K_UP: end ? jump(-1, 0) : stepLine(-1); break;
        case K_DOWN: end ? jump(1, 0) : stepLine(1); break;
        case K_LEFT: end ? jump(0, -1) : stepCol(-1); break;
        case K_RIGHT: end ? jump(0, 1) : stepCol(1); break;
        case K_ENTER:
            if (w.cursorLine >= lineCount) {
                beep();
                break;
            }
            stepLine(1);
            goTo(w.cursorLine, w.leftCol);
            break;
        case K_HOME: goTo(w.titleLine, w.titleCol); break;
        case K_PGUP: end ? goTo(w.titleLine, w.cursorCol) : pageLines(-1, false); break;
        case K_PGDN: end ? goTo(lineCount, w.cursorCol) : pageLines(1, false); break;
        case K_CTRL_PGUP: pageLines(-1, true); break;
        case K_CTRL_PGDN: pageLines(1, true); break;
        case K_CTRL_LEFT: end ? goTo(w.cursorLine, w.titleCol) : pageCols(-1); break;
        case K_CTRL_RIGHT: end ? goTo(w.cursorLine, colCount) : pageCols(1); break;
        default: break;
    }
    return true;
}

}  // namespace sheet
