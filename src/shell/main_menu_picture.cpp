// The main-menu picture (LO).
#include "shell/main_menu_picture.h"

#include <string>

#include "console/screen.h"

namespace shell {
namespace {

// Code page 437 block and line characters.
constexpr char FULL = char(219), LOWER = char(220), UPPER = char(223);
// The codes above 127 may be negative where char is signed, which is why the drawing helpers cast
// them to uint8_t before a fill.
constexpr char TOP_LEFT = char(218), TOP_RIGHT = char(191), BOTTOM_LEFT = char(192),
               BOTTOM_RIGHT = char(217), HORIZONTAL = char(196), VERTICAL = char(179);

// The name in block letters, slanted: '#' full block, '^' upper half, '_' lower half.
const char* const LOGO_ROW2 = " #^^# #   #^^ ^_^ #^^#";
// One character shorter than the row above and drawn from the same column, so the strokes sit one
// column further left; that shift makes the slant.
const char* const LOGO_ROW3 = "#^^^ #__ ##_ _^_ #__#";

// Swaps one character for one and lets blanks through, so the result is as long as the pattern and
// its size can serve as the width to write.
std::string blocks(const char* pattern) {
    std::string s(pattern);
    for (char& c : s) c = c == '#' ? FULL : c == '^' ? UPPER : c == '_' ? LOWER : c;
    return s;
}

// Both ends are included, hence the + 1: from 7 to 21 fills 15 cells.
void hline(int row, int from, int to, int attr) { console::fill(uint8_t(HORIZONTAL), attr, to - from + 1, row, from); }
// A fill runs along a row, so a vertical line takes one single-cell fill per row; with from beyond
// to it draws nothing.
void vline(int col, int from, int to, int attr) {
    for (int r = from; r <= to; ++r) console::fill(uint8_t(VERTICAL), attr, 1, r, col);
}
void put(int row, int col, char c, int attr) { console::fill(uint8_t(c), attr, 1, row, col); }

// A framed box: filled with blanks in its attribute; the top and left edges first, then (unless only
// those are wanted) the bottom and right edges and the remaining corners.
void box(int top, int left, int bottom, int right, int attr, bool topLeftOnly = false) {
    // The blanks go first because they wipe whatever lies beneath, which lets a later box cover
    // part of an earlier one.
    for (int r = top; r <= bottom; ++r) console::fill(' ', attr, right - left + 1, r, left);
    put(top, left, TOP_LEFT, attr);
    // Without the other corners the edge runs on into the corner cell: for cols 8 to 19 it covers
    // 9 to 19, otherwise 9 to 18, leaving 19 for TOP_RIGHT.
    hline(top, left + 1, right - (topLeftOnly ? 0 : 1), attr);
    vline(left, top + 1, bottom - (topLeftOnly ? 0 : 1), attr);
    if (topLeftOnly) return;
    put(bottom, left, BOTTOM_LEFT, attr);
    hline(bottom, left + 1, right - 1, attr);
    vline(right, top + 1, bottom - 1, attr);
    put(top, right, TOP_RIGHT, attr);
    put(bottom, right, BOTTOM_RIGHT, attr);
}

void drawHeader() {
    std::string r2 = blocks(LOGO_ROW2), r3 = blocks(LOGO_ROW3);
    console::writeText(r2, console::A_NORMAL, int(r2.size()), 2, 1);
    console::writeText(r3, console::A_NORMAL, int(r3.size()), 3, 1);
    console::writeText("RELEASE 2.0", console::A_NORMAL, 11, 3, 65);
    console::fill(uint8_t(UPPER), console::A_NORMAL, console::screenCols(), 5, 1);
}

void drawTablesBox(const char* caption) {
    box(10, 30, 18, 49, console::A_NORMAL);
    console::writeText(caption, console::A_NORMAL, 11, 31);
    hline(12, 31, 48, console::A_NORMAL);
    // Three overlapping cards, each one row lower and two cols further left. The order matters:
    // the second covers cols 36 to 44 of rows 14 and 15, so the first keeps its top row and right
    // edge.
    box(13, 36, 15, 46, console::A_REVERSE);
    box(14, 34, 16, 44, console::A_REVERSE);
    box(15, 32, 17, 42, console::A_REVERSE);
}
}  // namespace

void drawMainMenuPicture() {
    console::videoOff();
    console::fill(' ', console::A_NORMAL, console::screenRows() * console::screenCols(), 1, 1);
    drawHeader();

    box(10, 6, 18, 22, console::A_NORMAL);
    console::writeText("F1 - WORKSHEETS", console::A_NORMAL, 15, 11, 7);
    hline(12, 7, 21, console::A_NORMAL);
    box(13, 8, 16, 19, console::A_REVERSE, true);

    // Seven cells, a head at both ends: from col 23 they fill the gap up to col 29, between the
    // frames at 22 and 30.
    std::string doubleArrow = std::string(1, char(17)) + std::string(5, char(205)) + std::string(1, char(16));
    console::writeText(doubleArrow, console::A_NORMAL, 7, 14, 23);

    drawTablesBox("  F2 - TABLES");

    // Also seven cells, for cols 50 to 56, but with a head on the left only.
    std::string arrow = std::string(1, char(17)) + std::string(6, char(205));
    console::writeText(arrow, console::A_NORMAL, 7, 14, 50);

    box(10, 57, 18, 73, console::A_NORMAL);
    console::writeText("F3 - DIMENSIONS", console::A_NORMAL, 15, 11, 58);
    hline(12, 58, 72, console::A_NORMAL);
    box(13, 62, 17, 66, console::A_REVERSE);
    console::videoOn();
}

void drawTablesPicture() {
    console::videoOff();
    console::fill(' ', console::A_NORMAL, console::screenRows() * console::screenCols(), 1, 1);
    drawHeader();
    drawTablesBox("     TABLES");
    console::videoOn();
}

}  // namespace shell
