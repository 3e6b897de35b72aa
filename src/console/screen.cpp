// Screen output (PS): writes into the cell buffer; the backend shows it once per frame.
#include "console/screen.h"

#include <cstring>
#include <string>

#include "base/options.h"

namespace console {

bool colourAdapter = true;
int indicatorRow = 1;
int lastWorkRow = 22;
bool endModeShown = false;
bool graphOnScreen = false;
GraphicsGeometry graphics{200, 640, 8, 8};

namespace {
Cell screenCells[ROWS * COLS];
uint8_t attributeTable[6];
const uint8_t MONOCHROME_SET[6] = {0x07, 0x70, 0x0F, 0xF0, 0x0F, 0x78};
const uint8_t COLOUR_SET[6] = {0x02, 0x13, 0x0C, 0x97, 0x0F, 0x0F};
CursorState cursorState;
int videoOffDepth = 0;
bool dirty = true;
char indicators[4] = {' ', ' ', ' ', ' '};
Backend* current = nullptr;

void changed() { dirty = true; }
int clampAttr(int a) { return a < 0 || a > 5 ? 0 : a; }
}  // namespace

void setBackend(Backend* b) {
    current = b;
    dirty = true;
}
Backend& backend() { return *current; }

void initConsole() {
    colourAdapter = true;
    selectAttributes();
    indicatorRow = 1;
    lastWorkRow = 22;
    graphics = {200, 640, 8, 8};
    videoOffDepth = 0;
    std::memset(indicators, ' ', 4);
}

void selectAttributes() {
    const uint8_t* set = options::get().colourPreference ? COLOUR_SET : MONOCHROME_SET;
    std::memcpy(attributeTable, set, 6);
    if (current) current->setColourSet(options::get().colourPreference);
    changed();
}

uint8_t attributeByte(int index) { return attributeTable[clampAttr(index)]; }

void setCursor(int row, int col) {
    cursorState.row = row;
    cursorState.col = col;
    changed();
}
void setCursorShape(bool big) {
    cursorState.big = big;
    changed();
}
CursorState cursor() { return cursorState; }

void writeText(std::string_view text, int attr, int n, int row, int col) {
    if (n > COLS || n <= 0) return;
    if (n > int(text.size())) n = int(text.size());
    int pos = (row - 1) * COLS + (col - 1);
    uint8_t a = attributeByte(attr);
    for (int i = 0; i < n; ++i, ++pos) {
        if (pos < 0) continue;
        if (pos >= ROWS * COLS) break;
        screenCells[pos] = {uint8_t(text[size_t(i)]), a};
    }
    changed();
}

void setAttributes(int attr, int count, int row, int col) {
    int pos = (row - 1) * COLS + (col - 1);
    uint8_t a = attributeByte(attr);
    for (int i = 0; i < count; ++i, ++pos) {
        if (pos < 0) continue;
        if (pos >= ROWS * COLS) break;
        screenCells[pos].attr = a;
    }
    changed();
}

void fill(uint8_t ch, int attr, int count, int row, int col) {
    int pos = (row - 1) * COLS + (col - 1);
    uint8_t a = attributeByte(attr);
    for (int i = 0; i < count; ++i, ++pos) {
        if (pos < 0) continue;
        if (pos >= ROWS * COLS) break;
        screenCells[pos] = {ch, a};
    }
    changed();
}

void writeLine(std::string_view text, int attr, int row) {
    fill(' ', attr, COLS, row, 1);
    writeText(text, attr, int(text.size() > size_t(COLS) ? COLS : text.size()), row, 1);
}

void clearScreen() {
    videoOff();
    fill(' ', A_NORMAL, ROWS * COLS, 1, 1);
    videoOn();
}

void videoOff() { ++videoOffDepth; }
void videoOn() {
    if (videoOffDepth > 0) --videoOffDepth;
    if (videoOffDepth == 0) flushScreen();
}
void waitRetrace() {}

void setIndicatorText(const char text[4]) { std::memcpy(indicators, text, 4); }
std::string_view indicatorText() { return std::string_view(indicators, 4); }

void drawIndicators() {
    if (graphOnScreen) return;
    writeText(std::string_view(indicators, 4), A_NORMAL, 4, indicatorRow, 1);
}

void beep() {
    if (current) current->bell(false);
}
void questionBeep() {
    if (current) current->bell(true);
}

void flushScreen() {
    if (!dirty || videoOffDepth > 0 || current == nullptr) return;
    dirty = false;
    current->present(screenCells, cursorState);
}
void touchScreen() { dirty = true; }

const Cell* cells() { return screenCells; }
Cell cellAt(int row, int col) { return screenCells[(row - 1) * COLS + (col - 1)]; }
std::string rowText(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s.push_back(char(cellAt(row, c).ch));
    return s;
}

}  // namespace console
