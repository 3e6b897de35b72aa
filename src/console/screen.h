// Screen output (PS): the cell buffer, 25 x 80 on the classic screen and as large as the window
// otherwise, the six display attributes, the cursor and the speaker.
//
// The screen's rows from the bottom are the program's fixed lines, wherever the bottom is: the last
// holds the menu bar or the prompt (row 25 of the classic screen), the one above it the title and message
// line (24), and the one above that the cell line and the line editor (23). The rows above those are the
// work area, rows 1 to lastWorkRow (22 on the classic screen).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backend/backend.h"

namespace console {

// Attribute indexes.
enum Attr : int { A_NORMAL = 0, A_REVERSE = 1, A_BRIGHT = 2, A_BLINK = 3, A_BRIGHT2 = 4, A_DIM = 5 };

// The graphics geometry the graph commands work in.
struct GraphicsGeometry { int pixelRows, pixelCols, cellRows, cellCols; };

// Everything the screen layer keeps between calls. The backend in use is not part of it: the program
// entry or a test sets it once, and a reset keeps it.
struct ScreenState {
    ScreenSize size;  // 25 x 80 until the window gives another
    std::vector<Cell> screenCells = std::vector<Cell>(size_t(ROWS * COLS));  // size.rows x size.cols
    // The window is smaller than MIN_ROWS x MIN_COLS: the screen keeps its last size meanwhile.
    bool windowTooSmall = false;
    uint8_t attributes[6] = {};  // the attribute bytes of A_NORMAL..A_DIM in the set selected
    CursorState cursor;
    char indicators[4] = {' ', ' ', ' ', ' '};
    bool colourAdapter = true;
    int indicatorRow = 1;
    int lastWorkRow = 22;
    bool endModeShown = false;
    // While a graph is shown, no indicator or message is drawn.
    bool graphOnScreen = false;
    GraphicsGeometry graphics{200, 640, 8, 8};
    int videoOffDepth = 0;  // open videoOff brackets; never negative
    bool dirty = true;      // the buffer changed since the backend last showed it

    void reset();
};

const ScreenState& screen();

// Puts the whole console (screen, keyboard, line editor, pick list, messages) back to a fresh start and
// selects the attributes of the current colour preference. The backend and the installed hooks stay.
// The screen takes the size the window and the screen option give (fitScreenToWindow).
void initConsole();

// ---- The screen's size.
int screenRows();
int screenCols();
// The fixed lines at the bottom (23, 24 and 25 on the classic screen).
int cellLineRow();
int titleRow();
int barRow();
// The size the screen takes for a window of that size: the window's, or, with the classic screen option
// on, at most 25 x 80; never beyond MAX_ROWS x MAX_COLS.
ScreenSize screenSizeFor(ScreenSize window, bool classic);
// Asks the backend for the window's size and gives the screen the size that goes with it: the work area
// keeps what it shows from the top, the three fixed lines move to the new bottom. A window smaller than
// MIN_ROWS x MIN_COLS sets windowTooSmall and leaves the size as it was. True when the size changed; the
// caller then redraws the work area (the resize handler does, in the key reader).
bool fitScreenToWindow();
// Redraws what the screen shows after its size changed: the work area, and, when it returns true, the
// fixed lines too (otherwise they are kept as they were). Installed by the program; a viewer of the whole
// screen (help) puts its own in place while it runs. setResizeHandler returns the one it replaced.
using ResizeHandler = bool (*)();
ResizeHandler setResizeHandler(ResizeHandler handler);
// fitScreenToWindow and, when the size changed, the handler's redraw with the fixed lines kept.
void followWindowSize();
// The screen's part of initConsole: a blank buffer (every cell 0) shown again in full, the cursor at 1, 1.
void resetScreenState();
void selectAttributes();
uint8_t attributeByte(int index);

// The cursor stands on the screen: row 1..screenRows(), col 1..screenCols().
void setCursor(int row, int col);
void setCursorShape(bool big);
CursorState cursor();

// The "E" indicator of End: shown until the next key has been read.
void setEndModeShown(bool shown);
void setGraphOnScreen(bool shown);

// The writes start at a position on the screen and stop at its last cell. writeText writes nothing when
// n exceeds the screen's width; writeLine fills the whole row.
void writeText(std::string_view text, int attr, int n, int row, int col);
inline void writeText(std::string_view text, int attr, int row, int col) {
    writeText(text, attr, int(text.size()), row, col);
}
void setAttributes(int attr, int count, int row, int col);
void fill(uint8_t ch, int attr, int count, int row, int col);
void writeLine(std::string_view text, int attr, int row);
void clearScreen();
// A videoOff/videoOn bracket collects its writes into one frame; brackets nest.
void videoOff();
void videoOn();
void waitRetrace();
void drawIndicators();
void setIndicatorText(const char text[4]);

void beep();
void questionBeep();

// Hands the buffer to the backend when something changed and no videoOff bracket is open.
void flushScreen();
// Marks the whole picture as changed (after the backend lost it, for example).
void touchScreen();

// What the screen shows, kept to be put back after something drew over it (help opened from a menu or
// a prompt).
struct ScreenCopy {
    ScreenSize size;
    std::vector<Cell> cells;
    CursorState cursor;
};
void copyScreen(ScreenCopy& copy);
// Puts the copy back; false, with nothing done, when the screen has another size by now (the window
// was resized): the caller then draws its screen anew.
[[nodiscard]] bool restoreScreen(const ScreenCopy& copy);

// Reading the buffer (tests, the graph and print commands).
const Cell* cells();
Cell cellAt(int row, int col);
// The characters of one row, cols from..to (1-based, inclusive; to 0 for the last col), as code page
// 437 bytes.
std::string rowText(int row, int from = 1, int to = 0);

}  // namespace console
