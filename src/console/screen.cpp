// Screen output (PS): writes into the cell buffer; the backend shows it once per frame.
#include "console/screen.h"

#include <cstring>
#include <string>

#include "base/check.h"
#include "base/options.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/messages.h"
#include "console/pick_list.h"

namespace console {

namespace {
ScreenState state;
Backend* current = nullptr;

const uint8_t MONOCHROME_SET[6] = {0x07, 0x70, 0x0F, 0xF0, 0x0F, 0x78};
const uint8_t COLOUR_SET[6] = {0x02, 0x13, 0x0C, 0x97, 0x0F, 0x0F};

void changed() { state.dirty = true; }
int clampAttr(int a) { return a < 0 || a > 5 ? 0 : a; }

// The buffer index of a position on the screen.
int positionOf(int row, int col) {
    PLEXO_ASSERT(row >= 1 && row <= ROWS && col >= 1 && col <= COLS);
    return (row - 1) * COLS + (col - 1);
}
}  // namespace

void ScreenState::reset() { *this = ScreenState{}; }

const ScreenState& screen() { return state; }

void setBackend(Backend* b) {
    current = b;
    state.dirty = true;
}
Backend& backend() { return *current; }

void resetScreenState() { state.reset(); }

void initConsole() {
    resetScreenState();
    resetKeyboardState();
    resetLineEditorState();
    resetPickListState();
    resetMessagesState();
    selectAttributes();
}

void selectAttributes() {
    const uint8_t* set = options::get().colourPreference ? COLOUR_SET : MONOCHROME_SET;
    std::memcpy(state.attributes, set, 6);
    if (current) current->setColourSet(options::get().colourPreference);
    changed();
}

uint8_t attributeByte(int index) { return state.attributes[clampAttr(index)]; }

void setCursor(int row, int col) {
    PLEXO_ASSERT(row >= 1 && row <= ROWS && col >= 1 && col <= COLS);
    state.cursor.row = row;
    state.cursor.col = col;
    changed();
}
void setCursorShape(bool big) {
    state.cursor.big = big;
    changed();
}
CursorState cursor() { return state.cursor; }

void setEndModeShown(bool shown) { state.endModeShown = shown; }
void setGraphOnScreen(bool shown) { state.graphOnScreen = shown; }

void writeText(std::string_view text, int attr, int n, int row, int col) {
    if (n > COLS || n <= 0) return;
    if (n > int(text.size())) n = int(text.size());
    int pos = positionOf(row, col);
    uint8_t a = attributeByte(attr);
    for (int i = 0; i < n && pos < ROWS * COLS; ++i, ++pos) state.screenCells[pos] = {uint8_t(text[size_t(i)]), a};
    changed();
}

void setAttributes(int attr, int count, int row, int col) {
    int pos = positionOf(row, col);
    uint8_t a = attributeByte(attr);
    for (int i = 0; i < count && pos < ROWS * COLS; ++i, ++pos) state.screenCells[pos].attr = a;
    changed();
}

void fill(uint8_t ch, int attr, int count, int row, int col) {
    int pos = positionOf(row, col);
    uint8_t a = attributeByte(attr);
    for (int i = 0; i < count && pos < ROWS * COLS; ++i, ++pos) state.screenCells[pos] = {ch, a};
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

void videoOff() { ++state.videoOffDepth; }
void videoOn() {
    // Every videoOn closes a videoOff: one more would leave the depth short for the next bracket.
    PLEXO_ASSERT(state.videoOffDepth > 0);
    if (state.videoOffDepth > 0) --state.videoOffDepth;
    if (state.videoOffDepth == 0) flushScreen();
}
void waitRetrace() {}

void setIndicatorText(const char text[4]) { std::memcpy(state.indicators, text, 4); }

void drawIndicators() {
    if (state.graphOnScreen) return;
    writeText(std::string_view(state.indicators, 4), A_NORMAL, 4, state.indicatorRow, 1);
}

void beep() {
    if (current) current->bell(false);
}
void questionBeep() {
    if (current) current->bell(true);
}

void flushScreen() {
    if (!state.dirty || state.videoOffDepth > 0 || current == nullptr) return;
    state.dirty = false;
    current->present(state.screenCells, state.cursor);
}
void touchScreen() { state.dirty = true; }

const Cell* cells() { return state.screenCells; }
Cell cellAt(int row, int col) { return state.screenCells[positionOf(row, col)]; }
std::string rowText(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s.push_back(char(cellAt(row, c).ch));
    return s;
}

}  // namespace console
