// The main-menu picture (LO).
#include "shell/main_menu_picture.h"

#include <string>

#include "console/screen.h"

namespace shell {
namespace {
using namespace console;

// Code page 437 block and line characters.
constexpr char FULL = char(219), LOWER = char(220), UPPER = char(223);
constexpr char TOP_LEFT = char(218), TOP_RIGHT = char(191), BOTTOM_LEFT = char(192),
               BOTTOM_RIGHT = char(217), HORIZONTAL = char(196), VERTICAL = char(179);

// The name in block letters, slanted: '#' full block, '^' upper half, '_' lower half.
const char* const LOGO_ROW2 = " #^^# #   #^^ ^_^ #^^#";
const char* const LOGO_ROW3 = "#^^^ #__ ##_ _^_ #__#";

std::string blocks(const char* pattern) {
    std::string s(pattern);
    for (char& c : s) c = c == '#' ? FULL : c == '^' ? UPPER : c == '_' ? LOWER : c;
    return s;
}

void hline(int row, int from, int to, int attr) { fill(uint8_t(HORIZONTAL), attr, to - from + 1, row, from); }
void vline(int col, int from, int to, int attr) {
    for (int r = from; r <= to; ++r) fill(uint8_t(VERTICAL), attr, 1, r, col);
}
void put(int row, int col, char c, int attr) { fill(uint8_t(c), attr, 1, row, col); }

// A framed box: filled with blanks in its attribute; the top and left edges first, then (unless only
// those are wanted) the bottom and right edges and the remaining corners.
void box(int top, int left, int bottom, int right, int attr, bool topLeftOnly = false) {
    for (int r = top; r <= bottom; ++r) fill(' ', attr, right - left + 1, r, left);
    put(top, left, TOP_LEFT, attr);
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
    writeText(r2, A_NORMAL, int(r2.size()), 2, 1);
    writeText(r3, A_NORMAL, int(r3.size()), 3, 1);
    writeText("RELEASE 2.0", A_NORMAL, 11, 3, 65);
    fill(uint8_t(UPPER), A_NORMAL, COLS, 5, 1);
}

void drawTablesBox(const char* caption) {
    box(10, 30, 18, 49, A_NORMAL);
    writeText(caption, A_NORMAL, 11, 31);
    hline(12, 31, 48, A_NORMAL);
    box(13, 36, 15, 46, A_REVERSE);
    box(14, 34, 16, 44, A_REVERSE);
    box(15, 32, 17, 42, A_REVERSE);
}
}  // namespace

void drawMainMenuPicture() {
    videoOff();
    fill(' ', A_NORMAL, ROWS * COLS, 1, 1);
    drawHeader();

    box(10, 6, 18, 22, A_NORMAL);
    writeText("F1 - WORKSHEETS", A_NORMAL, 15, 11, 7);
    hline(12, 7, 21, A_NORMAL);
    box(13, 8, 16, 19, A_REVERSE, true);

    std::string doubleArrow = std::string(1, char(17)) + std::string(5, char(205)) + std::string(1, char(16));
    writeText(doubleArrow, A_NORMAL, 7, 14, 23);

    drawTablesBox("  F2 - TABLES");

    std::string arrow = std::string(1, char(17)) + std::string(6, char(205));
    writeText(arrow, A_NORMAL, 7, 14, 50);

    box(10, 57, 18, 73, A_NORMAL);
    writeText("F3 - DIMENSIONS", A_NORMAL, 15, 11, 58);
    hline(12, 58, 72, A_NORMAL);
    box(13, 62, 17, 66, A_REVERSE);
    videoOn();
}

void drawTablesPicture() {
    videoOff();
    fill(' ', A_NORMAL, ROWS * COLS, 1, 1);
    drawHeader();
    drawTablesBox("     TABLES");
    videoOn();
}

}  // namespace shell
