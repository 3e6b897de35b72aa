// Screen output (PS): the 25 x 80 cell buffer, the six display attributes, the cursor and the speaker.
#pragma once
#include <cstdint>
#include <string_view>

#include "console/backend.h"

namespace console {

// Attribute indexes.
enum Attr : int { A_NORMAL = 0, A_REVERSE = 1, A_BRIGHT = 2, A_BLINK = 3, A_BRIGHT2 = 4, A_DIM = 5 };

extern bool colourAdapter;
extern int indicatorRow;
extern int lastWorkRow;
extern bool endModeShown;
// Owned by the graph Parts: while a graph is shown, no indicator or message is drawn.
extern bool graphOnScreen;
// The graphics geometry the graph Parts work in.
struct GraphicsGeometry { int pixelRows, pixelCols, cellRows, cellCols; };
extern GraphicsGeometry graphics;

void initConsole();
void selectAttributes();
uint8_t attributeByte(int index);

void setCursor(int row, int col);
void setCursorShape(bool big);
CursorState cursor();

void writeText(std::string_view text, int attr, int n, int row, int col);
inline void writeText(std::string_view text, int attr, int row, int col) {
    writeText(text, attr, int(text.size()), row, col);
}
void setAttributes(int attr, int count, int row, int col);
void fill(uint8_t ch, int attr, int count, int row, int col);
void writeLine(std::string_view text, int attr, int row);
void clearScreen();
void videoOff();
void videoOn();
void waitRetrace();
void drawIndicators();
void setIndicatorText(const char text[4]);
std::string_view indicatorText();

void beep();
void questionBeep();

// Hands the buffer to the backend when something changed and no videoOff bracket is open.
void flushScreen();
// Marks the whole picture as changed (after the backend lost it, for example).
void touchScreen();

// Reading the buffer (tests, the graph and print Parts).
const Cell* cells();
Cell cellAt(int row, int col);
// The characters of one row, cols from..to (1-based, inclusive), as code page 437 bytes.
std::string rowText(int row, int from = 1, int to = COLS);

}  // namespace console
