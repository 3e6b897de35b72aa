// Number formats (FT): the PICK FORMAT and PICK DEFAULT FORMAT menus and the three format commands.
#include "sheet/format_menus.h"

#include <algorithm>

#include "console/keys.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "sheet/display.h"
#include "sheet/number_format.h"
#include "sheet/worksheet.h"

namespace sheet {

namespace {

constexpr const char* FORMAT_BAR = "..deflt ..fixed ..scient..dollar..commas..percnt";
constexpr const char* DEFAULT_FORMAT_BAR = "..      ..fixed ..scient..dollar..commas";
constexpr const char* DECIMALS_PROMPT = "enter number of decimal places (0:15)  \"n ";
constexpr int OFFERED_DECIMALS = 2;

// The decimals of a format that has them; false on Esc or an answer outside 0..15.
bool askDecimals(int& decimals) {
    console::PromptFields f;
    f.ref[1] = CellRef{0, OFFERED_DECIMALS, 0};
    if (!console::runPrompt(DECIMALS_PROMPT, f)) return false;
    int d = f.ref[1].line;
    if (d < 0 || d > MAX_DECIMALS) return false;
    decimals = d;
    return true;
}

// The format word for the kind chosen with a function key of either menu (F1 is kind 0, F2 fixed, ...).
bool formatForKind(int kind, uint16_t& formatWord) {
    int decimals = 0;
    if (kind != FORMAT_SCIENT && !askDecimals(decimals)) return false;
    formatWord = makeFormat(kind, decimals);
    return true;
}

}  // namespace

bool pickFormat(uint16_t& formatWord) {
    uint8_t key = console::chooseFromMenu(FORMAT_BAR, "PICK FORMAT");
    if (key < console::K_F1 || key > console::K_F6) return false;
    int kind = key - console::K_F1;
    if (kind == FORMAT_DEFAULT) {
        if (!console::askYesNo("reset format to default")) return false;
        formatWord = makeFormat(FORMAT_DEFAULT, 0);
        return true;
    }
    return formatForKind(kind, formatWord);
}

bool pickDefaultFormat(uint16_t& formatWord) {
    uint8_t key = console::chooseFromMenu(DEFAULT_FORMAT_BAR, "PICK DEFAULT FORMAT");
    if (key < console::K_F2 || key > console::K_F5) return false;
    return formatForKind(key - console::K_F1, formatWord);
}

bool formatColumnsCommand() {
    console::PromptFields f;
    console::presetFromCursor(f, 1);
    console::presetFromCursor(f, 2);
    if (!console::runPrompt("set format for cols: \"C1:\"C2", f)) return false;
    int c1 = f.ref[1].col;
    int c2 = f.ref[2].col;
    if (c1 > c2) std::swap(c1, c2);
    uint16_t formatWord;
    if (!pickFormat(formatWord)) return false;
    for (int c = c1; c <= c2; ++c) setColumnFormat(c, formatWord);
    changed = true;
    redisplayWorksheet();
    return true;
}

bool formatBlockCommand() {
    console::PromptFields f;
    console::presetBlock(f, false, 1, CellRef{}, CellRef{});
    if (!console::runPrompt("set format for block \"c1:\"c2", f)) return false;
    console::orderCorners(f, 1, 2);
    CellRef a = f.ref[1];
    CellRef b = f.ref[2];
    uint16_t formatWord;
    if (!pickFormat(formatWord)) return false;
    for (int line = a.line; line <= b.line; ++line) {
        for (int col = a.col; col <= b.col; ++col) {
            curLine = line;
            curCol = col;
            loadFlags();
            // Empty cells read as STRING, so they stay empty; text keeps its flags.
            if (curFlags & STRING) continue;
            curFlags = uint16_t((curFlags & ~FORMAT_MASK) | formatWord);
            storeFlags();
        }
    }
    redisplayWorksheet();
    return true;
}

bool formatGlobalCommand() {
    uint16_t formatWord;
    if (!pickDefaultFormat(formatWord)) return false;
    defaultFormatKind = formatKind(formatWord);
    defaultDecimals = formatDecimals(formatWord);
    changed = true;
    redisplayWorksheet();
    return true;
}

}  // namespace sheet
