// Window geometry (SC): which line and col a window shows where, and what fits in it.
#pragma once
#include <algorithm>

#include "commands/display.h"
#include "sheet/worksheet.h"

namespace sheet {

inline int firstTitleCol(const WindowRecord& w) { return w.titleCol - w.titleCols + 1; }
inline int firstTitleLine(const WindowRecord& w) { return w.titleLine - w.titleRows + 1; }

// Line shown on row index k (1..rows-1) and col shown at col index j.
inline int lineAtRow(const WindowRecord& w, int k) {
    return k < w.titleRows ? k - w.titleRows + w.titleLine : k - w.titleRows + w.topLine;
}
inline int colAtIndex(const WindowRecord& w, int j) {
    return j < w.titleCols ? j - w.titleCols + w.titleCol : j - w.titleCols + w.leftCol;
}

// Row index showing the line, 0 when the window does not show it.
inline int rowOfLine(const WindowRecord& w, int line) {
    if (line < 1 || line > header().lineCount) return 0;
    int k;
    if (line < w.titleLine) k = line >= firstTitleLine(w) ? line - w.titleLine + w.titleRows : 0;
    else k = line >= w.topLine ? line - w.topLine + w.titleRows : 0;
    return k >= 1 && k <= w.rows - 1 ? k : 0;
}
// Col index showing the col, 0 when the window did not draw it at its last redraw.
inline int indexOfCol(const WindowRecord& w, int col) {
    if (col < 1 || col > header().colCount) return 0;
    int j;
    if (col < w.titleCol) j = col >= firstTitleCol(w) ? col - w.titleCol + w.titleCols : 0;
    else j = col >= w.leftCol ? col - w.leftCol + w.titleCols : 0;
    return j >= 1 && j <= w.visibleCols ? j : 0;
}

// Position (from 1 at the window's left) where a shown col starts: the first cell starts at 4, after the
// line numbers.
inline int colOffset(const WindowRecord& w, int col) {
    int first = columnStart(firstTitleCol(w));
    if (col < w.titleCol) return 4 + columnStart(col) - first;
    return 4 + (columnStart(w.titleCol) - first) + columnStart(col) - columnStart(w.leftCol);
}
// A col is drawn only when all of it fits; the window's last position stays free.
inline bool colFits(const WindowRecord& w, int col) { return colOffset(w, col) + columnWidth(col) <= w.width; }

// Last line of the scrolling area on screen.
inline int lastScrollLine(const WindowRecord& w) { return std::min(header().lineCount, w.topLine + w.rows - w.titleRows - 1); }
// Last col of the scrolling area that fits with leftCol where it is; leftCol - 1 when none does.
inline int lastScrollCol(const WindowRecord& w) {
    int c = w.leftCol;
    if (w.titleCol > firstTitleCol(w) && !colFits(w, w.titleCol - 1)) return w.leftCol - 1;
    while (c <= header().colCount && colFits(w, c)) ++c;
    return c - 1;
}

inline int cursorRowIndex(const WindowRecord& w) { return w.cursorLine + w.titleRows - w.topLine; }
inline int cursorColIndex(const WindowRecord& w) { return w.cursorCol + w.titleCols - w.leftCol; }

}  // namespace sheet
