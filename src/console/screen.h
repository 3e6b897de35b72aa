// Screen output (PS): the 25 x 80 cell buffer, the six display attributes, the cursor and the speaker.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "backend/backend.h"

namespace console {

// Attribute indexes.
enum Attr : int { A_NORMAL = 0, A_REVERSE = 1, A_BRIGHT = 2, A_BLINK = 3, A_BRIGHT2 = 4, A_DIM = 5 };

// The graphics geometry the graph commands work in.
struct GraphicsGeometry { int pixelRows, pixelCols, cellRows, cellCols; };

// Everything the screen layer keeps between calls. The backend in use is not part of it: the program
// entry or a test sets it once, and a reset keeps it.
struct ScreenState {
    Cell screenCells[ROWS * COLS] = {};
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
void initConsole();
// The screen's part of initConsole: a blank buffer (every cell 0) shown again in full, the cursor at 1, 1.
void resetScreenState();
void selectAttributes();
uint8_t attributeByte(int index);

// The cursor stands on the screen: row 1..25, col 1..80.
void setCursor(int row, int col);
void setCursorShape(bool big);
CursorState cursor();

// The "E" indicator of End: shown until the next key has been read.
void setEndModeShown(bool shown);
void setGraphOnScreen(bool shown);

// The writes start at a position on the screen (row 1..25, col 1..80) and stop at its last cell.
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

// Reading the buffer (tests, the graph and print commands).
const Cell* cells();
Cell cellAt(int row, int col);
// The characters of one row, cols from..to (1-based, inclusive), as code page 437 bytes.
std::string rowText(int row, int from = 1, int to = COLS);

}  // namespace console
