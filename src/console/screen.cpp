// Screen output (PS): writes into the cell buffer; the backend shows it once per frame.
#include "console/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/check.h"
#include "base/options.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/pick_list.h"

namespace console {

namespace {
// The one picture shared by the functions below: writers change its cells and mark it dirty, and
// flushScreen hands it to the backend once the last videoOff bracket has closed.
ScreenState state;
// Not owned, and kept outside ScreenState so that a reset leaves it in place; null until
// setBackend has been called.
Backend* current = nullptr;
ResizeHandler resizeHandler = nullptr;

// Both sets are indexed by Attr and copied whole by selectAttributes, so they must keep its order
// and its six entries.
const uint8_t MONOCHROME_SET[6] = {0x07, 0x70, 0x0F, 0xF0, 0x0F, 0x78};
const uint8_t COLOUR_SET[6] = {0x02, 0x13, 0x0C, 0x97, 0x0F, 0x0F};

void changed() { state.dirty = true; }
// An index outside 0..5 falls back to A_NORMAL, which keeps attributeByte inside the six bytes.
int clampAttr(int a) { return a < 0 || a > 5 ? 0 : a; }

// The buffer index of a position on the screen.
int positionOf(int row, int col) {
    // Positions count from 1, the buffer from 0: on 25 x 80, row 2, col 1 is index 80 and row 25,
    // col 80 is index 1999.
    PLEXO_ASSERT(row >= 1 && row <= state.size.rows && col >= 1 && col <= state.size.cols);
    return (row - 1) * state.size.cols + (col - 1);
}
int cellCount() { return state.size.rows * state.size.cols; }

// Gives the buffer a new size: the rows of the work area stay where they are (cut or padded), the three
// fixed lines move to the new bottom rows; a cursor on them moves with them.
void resizeBuffer(ScreenSize to) {
    const ScreenSize from = state.size;
    std::vector<Cell> cells(size_t(to.rows) * size_t(to.cols), Cell{' ', attributeByte(A_NORMAL)});
    auto copyRow = [&](int fromRow, int toRow) {
        for (int c = 0; c < std::min(from.cols, to.cols); ++c)
            cells[size_t((toRow - 1) * to.cols + c)] = state.screenCells[size_t((fromRow - 1) * from.cols + c)];
    };
    // From 25 to 30 rows, rows 1 to 22 are copied, 23 to 27 stay blank, and the old 23 to 25
    // become 28 to 30. From 30 to 25, the old rows 23 to 27 are dropped.
    for (int r = 1; r <= std::min(from.rows, to.rows) - 3; ++r) copyRow(r, r);
    for (int k = 0; k < 3; ++k) copyRow(from.rows - k, to.rows - k);
    state.screenCells = std::move(cells);
    // Measured against the old size: a cursor on row 25 of 25 goes to row 30 of 30, one on row 10
    // stays.
    if (state.cursor.row > from.rows - 3) state.cursor.row += to.rows - from.rows;
    state.cursor.row = std::clamp(state.cursor.row, 1, to.rows);
    state.cursor.col = std::clamp(state.cursor.col, 1, to.cols);
    state.size = to;
    state.lastWorkRow = to.rows - 3;
    changed();
}
}  // namespace

int screenRows() { return state.size.rows; }
int screenCols() { return state.size.cols; }
int cellLineRow() { return state.size.rows - 2; }
int titleRow() { return state.size.rows - 1; }
int barRow() { return state.size.rows; }

ScreenSize screenSizeFor(ScreenSize window, bool classic) {
    ScreenSize s = window;
    if (classic) s = {std::min(s.rows, ROWS), COLS};
    return {std::clamp(s.rows, MIN_ROWS, MAX_ROWS), std::clamp(s.cols, MIN_COLS, MAX_COLS)};
}

bool fitScreenToWindow() {
    if (current == nullptr) return false;
    ScreenSize window = current->windowSize();
    state.windowTooSmall = window.rows < MIN_ROWS || window.cols < MIN_COLS;
    // The flag is set on both outcomes, so it clears by itself once the window is large enough
    // again.
    if (state.windowTooSmall) return false;
    ScreenSize want = screenSizeFor(window, options::get().classicScreen);
    if (want == state.size) return false;
    resizeBuffer(want);
    return true;
}

ResizeHandler setResizeHandler(ResizeHandler handler) {
    ResizeHandler old = resizeHandler;
    resizeHandler = handler;
    return old;
}

void followWindowSize() {
    if (!fitScreenToWindow()) return;
    // The fixed lines as they stand (a prompt, a question, the menu) outlive the redraw of the work area.
    std::vector<Cell> bottom(state.screenCells.end() - 3 * state.size.cols, state.screenCells.end());
    // Taken after the resize, so the cursor already has its new row.
    CursorState cursorBefore = state.cursor;
    // The bracket spans the handler's redraw and the restored lines, so that both reach the
    // backend as one frame.
    videoOff();
    bool wholeScreen = resizeHandler && resizeHandler();
    if (!wholeScreen) {
        std::copy(bottom.begin(), bottom.end(), state.screenCells.end() - 3 * state.size.cols);
        // A cursor in the work area stays where the handler put it; only one on the fixed lines is
        // put back.
        if (cursorBefore.row > state.lastWorkRow) state.cursor = cursorBefore;
    }
    changed();
    videoOn();
}

void ScreenState::reset() { *this = ScreenState{}; }

const ScreenState& screen() { return state; }

void setBackend(Backend* b) {
    current = b;
    // A new backend has shown nothing yet, so the next flush must present the buffer even if no
    // cell changed.
    state.dirty = true;
}
// Needs a backend to be set: the pointer is dereferenced unchecked, unlike in beep or flushScreen.
Backend& backend() { return *current; }

void resetScreenState() { state.reset(); }

void copyScreen(ScreenCopy& copy) {
    copy.size = state.size;
    copy.cells = state.screenCells;
    copy.cursor = state.cursor;
}

bool restoreScreen(const ScreenCopy& copy) {
    // The cell count alone would not do: 20 x 100 and 25 x 80 both hold 2000 cells.
    if (copy.size.rows != state.size.rows || copy.size.cols != state.size.cols ||
        copy.cells.size() != state.screenCells.size())
        return false;
    state.screenCells = copy.cells;
    state.cursor = copy.cursor;
    changed();
    return true;
}

void initConsole() {
    resetScreenState();
    (void)fitScreenToWindow();  // a blank screen: nothing to redraw
    resetKeyboardState();
    resetLineEditorState();
    resetPickListState();
    resetMessagesState();
    resetMenuPlace();
    // Must follow the reset, which zeroes the attribute bytes.
    selectAttributes();
}

void selectAttributes() {
    const uint8_t* set = options::get().colourPreference ? COLOUR_SET : MONOCHROME_SET;
    // Cells hold the byte, not the index: what is already written keeps its old attribute until it
    // is drawn again.
    std::memcpy(state.attributes, set, 6);
    if (current) current->setColourSet(options::get().colourPreference);
    changed();
}

uint8_t attributeByte(int index) { return state.attributes[clampAttr(index)]; }

void setCursor(int row, int col) {
    PLEXO_ASSERT(row >= 1 && row <= state.size.rows && col >= 1 && col <= state.size.cols);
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
    // Tested before the position, so a refused or empty write neither checks row and col nor marks
    // the screen dirty.
    if (n > state.size.cols || n <= 0) return;
    if (n > int(text.size())) n = int(text.size());
    int pos = positionOf(row, col);
    uint8_t a = attributeByte(attr);
    // Text runs on into the next row and stops only at the last cell: on 25 x 80, ten characters
    // at row 25, col 78 start at 1997 and end after three.
    const int end = pos + std::min(n, cellCount() - pos);  // as fill works it out
    auto* cells = state.screenCells.data();
    for (int i = 0; pos < end; ++i, ++pos) cells[size_t(pos)] = {uint8_t(text[size_t(i)]), a};
    changed();
}

void setAttributes(int attr, int count, int row, int col) {
    int pos = positionOf(row, col);
    uint8_t a = attributeByte(attr);
    const int end = count <= 0 ? pos : pos + std::min(count, cellCount() - pos);  // as fill works it out
    auto* cells = state.screenCells.data();
    for (; pos < end; ++pos) cells[size_t(pos)].attr = a;
    changed();
}

void fill(uint8_t ch, int attr, int count, int row, int col) {
    int pos = positionOf(row, col);
    uint8_t a = attributeByte(attr);
    // The end worked out once: the cells' bytes may alias the screen's size for the compiler.
    const int end = count <= 0 ? pos : pos + std::min(count, cellCount() - pos);
    auto* cells = state.screenCells.data();
    for (; pos < end; ++pos) cells[size_t(pos)] = {ch, a};
    changed();
}

void writeLine(std::string_view text, int attr, int row) {
    int cols = state.size.cols;
    fill(' ', attr, cols, row, 1);
    // The length is cut here because writeText would refuse a longer one and leave the row blank.
    writeText(text, attr, int(text.size() > size_t(cols) ? cols : text.size()), row, 1);
}

void clearScreen() {
    videoOff();
    fill(' ', A_NORMAL, cellCount(), 1, 1);
    videoOn();
}

void videoOff() { ++state.videoOffDepth; }
void videoOn() {
    // Every videoOn closes a videoOff: one more would leave the depth short for the next bracket.
    PLEXO_ASSERT(state.videoOffDepth > 0);
    if (state.videoOffDepth > 0) --state.videoOffDepth;
    // Only the outermost bracket shows the frame: from depth 2 to 1 nothing is presented, from 1
    // to 0 the buffer is flushed.
    if (state.videoOffDepth == 0) flushScreen();
}
void waitRetrace() {}

void setIndicatorText(const char text[4]) { std::memcpy(state.indicators, text, 4); }

void drawIndicators() {
    if (state.graphOnScreen) return;
    // The length is given because the four characters have no terminator.
    writeText(std::string_view(state.indicators, 4), A_NORMAL, 4, state.indicatorRow, 1);
}

void beep() {
    if (current) current->bell(false);
}
void questionBeep() {
    if (current) current->bell(true);
}

void flushScreen() {
    // A flush held back leaves dirty set, so the change is shown by a later one.
    if (!state.dirty || state.videoOffDepth > 0 || current == nullptr) return;
    state.dirty = false;
    current->present(state.screenCells.data(), state.size, state.cursor);
}
void touchScreen() { state.dirty = true; }

// The pointer goes stale when the buffer is replaced, as a resize or a reset does.
const Cell* cells() { return state.screenCells.data(); }
Cell cellAt(int row, int col) { return state.screenCells[positionOf(row, col)]; }
std::string rowText(int row, int from, int to) {
    // With to at 0 on 80 columns the loop runs through col 80; a from beyond to gives an empty
    // string.
    if (to == 0) to = state.size.cols;
    std::string s;
    for (int c = from; c <= to; ++c) s.push_back(char(cellAt(row, c).ch));
    return s;
}

}  // namespace console
