// Worksheet display (SC): the windows, drawing, the cursor and its keys, title frames and the block highlight.
#pragma once
#include <cstdint>

#include "base/cell_ref.h"

namespace sheet {

// One window on the worksheet area (rows 1 to 22). Screen rows and cols count from 1; row index k counts
// from 1 below the window's header row, col index j from 1 at the first col shown.
struct WindowRecord {
    int top = 1;          // screen row of the header row
    int rows = 22;        // screen rows, header included
    int left = 1;         // first screen col
    int width = 80;       // screen cols
    int titleLine = 1;    // first line of the scrolling area: the cursor never goes above it
    int titleCol = 1;     // first col of the scrolling area: the cursor never goes left of it
    int titleRows = 1;    // row index where the scrolling area starts; title lines take 1..titleRows-1
    int titleCols = 1;    // col index where the scrolling cols start; title cols take 1..titleCols-1
    int topLine = 1;      // line on the first row of the scrolling area
    int leftCol = 1;      // first col of the scrolling area
    int cursorLine = 1;
    int cursorCol = 1;
    int cursorChar = 1;   // text cursor inside the cursor cell, from 1
    int visibleCols = 0;  // col indexes drawn at the last redraw, title cols included
    bool hasTitles = false;
    int markFirst = 0;    // lines of the block highlight drawn now; 0 = none
    int markLast = 0;
};

// The display's state: the windows and how they scroll together. Read by many; changed through the
// operations below (and, inside sheet/, through display_internal.h).
struct DisplayState {
    WindowRecord windows[2];
    int windowCount = 1;    // 1 or 2
    int currentWindow = 0;  // 0 or 1
    bool syncHoriz = false;
    bool syncVert = false;
    // Set while a prompt owns rows 23 to 25: the cell line is then left alone.
    bool promptOwnsBottom = false;
};
const DisplayState& display();
// Window i (0 or 1); the second record is kept even while one window is shown.
const WindowRecord& window(int i);
const WindowRecord& curWindow();

// Everything a layout holds: both windows, their count, which is current and the synchronisation.
struct Layout {
    WindowRecord windows[2];
    int windowCount = 1;
    int currentWindow = 0;
    bool syncHoriz = false;
    bool syncVert = false;
};
Layout currentLayout();
// Puts a layout taken by currentLayout back as it was; draws nothing.
void setLayout(const Layout& layout);

// A prompt takes rows 23 to 25 (true) or gives them back (false).
void setPromptOwnsBottom(bool owns);

// The display as at start-up: one default window, no block, no saved layouts, the cell line free.
void resetDisplay();

// ---- What the prompt engine and the commands use.

// Handles console::lastKey as a cursor movement (arrows, Enter, Home, End and its jumps, the page keys,
// F7..F10 as arrows while NumLock is on). True when it took the key. After End it reads the next key
// itself; when that key is no movement it returns false with the key left in lastKey for the caller.
bool cursorKey();
int cursorLine();
int cursorCol();
// Commits the pending edit and goes to the cell (clamped into the allowed area), scrolling as needed.
void moveCursorTo(int line, int col);
// Highlights the block between the two corners in the current window (corners in any order).
void showBlock(CellRef a, CellRef b);
void clearBlock();
// Full redraw of every window, the cursor and the cell line.
void redisplayWorksheet();
// While held (a macro's BORD OFF) the windows, the cursor and the cell line are not drawn, though they
// move and change as usual. The caller redraws the worksheet once it releases the hold.
void holdDisplay(bool held);

// ---- Cursor and drawing.

// Go to a cell, as the jumps, names, macros and commands do: clamped to the title line and col, scrolled
// into view. Does not commit the edit.
void goTo(int line, int col);
// The goto command: the target becomes the top-left cell of the scrolling area. False (with a beep) when
// the target is in the title frame or the pending edit could not be stored.
[[nodiscard]] bool goToAndPlace(int line, int col);
// Paints the cursor of the current window and writes the cell line.
void showCursor();
void drawCellLine();
// Redraws the cell in every window that shows it (its whole row, since texts run on over empty cells).
void drawCell(int line, int col);
// Shows text in place of the cell's content in every window that shows it, padded or cut to the col
// width, highlighted in the current window, with the hardware cursor on the current window's cursorChar.
void drawCellText(int line, int col, const char* text, int length);

// ---- Layout commands.

// One window of 22 rows and 80 cols whose cursor is on (line, col); the lines above line and the cols
// left of col are frozen as titles.
void resetWindows(int line, int col);
[[nodiscard]] bool splitHorizontal();
[[nodiscard]] bool splitVertical();
[[nodiscard]] bool clearSplit();
// Commits the pending edit and makes the other window current.
[[nodiscard]] bool otherWindow();
[[nodiscard]] bool synchronise(bool horiz, bool vert);
[[nodiscard]] bool clearSynchronisation();
[[nodiscard]] bool setTitleFrame();
[[nodiscard]] bool clearTitleFrame();
void setShowValues(bool values);
// The two-slot stack of layouts (both windows and the counters), used around table views.
void saveLayout();
void restoreLayout();

}  // namespace sheet
