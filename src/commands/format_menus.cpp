// Number formats (FT): the PICK FORMAT and PICK DEFAULT FORMAT menus and the three format commands.
#include "commands/format_menus.h"

#include <algorithm>

#include "backend/keys.h"
#include "base/arena.h"
#include "base/cell_flags.h"
#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/number_format.h"
#include "sheet/worksheet.h"

namespace sheet {

namespace {

constexpr const char* FORMAT_BAR = "..deflt ..fixed ..scient..dollar..commas..percnt";
constexpr const char* DEFAULT_FORMAT_BAR = "..      ..fixed ..scient..dollar..commas";
constexpr const char* DECIMALS_PROMPT = "enter number of decimal places (0:15)  \"n ";
constexpr int OFFERED_DECIMALS = 2;

// The decimals of a format that has them; none on Esc or an answer outside 0..15.
std::optional<int> askDecimals() {
    console::PromptFields f;
    f.ref[1] = CellRef{0, OFFERED_DECIMALS, 0};
    if (!console::runPrompt(DECIMALS_PROMPT, f)) return std::nullopt;
    int d = f.ref[1].line;
    if (d < 0 || d > MAX_DECIMALS) return std::nullopt;
    return d;
}

// The format word for the kind chosen with a function key of either menu (F1 is kind 0, F2 fixed, ...).
std::optional<uint16_t> formatForKind(int kind) {
    if (kind == FORMAT_SCIENT) return makeFormat(kind, 0);
    std::optional<int> decimals = askDecimals();
    if (!decimals) return std::nullopt;
    return makeFormat(kind, *decimals);
}

}  // namespace

std::optional<uint16_t> pickFormat() {
    uint8_t key = console::chooseFromMenu(FORMAT_BAR, "PICK FORMAT");
    if (key < console::K_F1 || key > console::K_F6) return std::nullopt;
    int kind = key - console::K_F1;
    if (kind == FORMAT_DEFAULT) {
        if (!console::askYesNo("reset format to default")) return std::nullopt;
        return makeFormat(FORMAT_DEFAULT, 0);
    }
    return formatForKind(kind);
}

std::optional<uint16_t> pickDefaultFormat() {
    uint8_t key = console::chooseFromMenu(DEFAULT_FORMAT_BAR, "PICK DEFAULT FORMAT");
    if (key < console::K_F2 || key > console::K_F5) return std::nullopt;
    return formatForKind(key - console::K_F1);
}

bool formatColumnsCommand() {
    console::PromptFields f;
    console::presetFromCursor(f, 1);
    console::presetFromCursor(f, 2);
    if (!console::runPrompt("set format for cols: \"C1:\"C2", f)) return false;
    int c1 = f.ref[1].col;
    int c2 = f.ref[2].col;
    if (c1 > c2) std::swap(c1, c2);
    std::optional<uint16_t> formatWord = pickFormat();
    if (!formatWord) return false;
    nameStep(rangeStepName("format cols", c1, c2));
    bool stored = true;
    for (int c = c1; c <= c2; ++c) stored = setColumnFormat(c, *formatWord) && stored;
    setChanged(true);
    redisplayWorksheet();
    // The cell store refuses quietly when memory ran out; the cols it could not format are told of.
    if (!stored) arena::reportOutOfMemory();
    return true;
}

bool formatBlockCommand() {
    console::PromptFields f;
    console::presetBlock(f, false, 1, CellRef{}, CellRef{});
    if (!console::runPrompt("set format for block \"c1:\"c2", f)) return false;
    console::orderCorners(f, 1, 2);
    CellRef a = f.ref[1];
    CellRef b = f.ref[2];
    std::optional<uint16_t> picked = pickFormat();
    if (!picked) return false;
    uint16_t formatWord = *picked;
    nameStep(blockStepName("format block", a.line, a.col, b.line, b.col));
    for (int line = a.line; line <= b.line; ++line) {
        for (int col = a.col; col <= b.col; ++col) {
            // Empty cells and texts refuse: they keep their flags.
            (void)storeFormatAt(line, col, formatWord);
        }
    }
    redisplayWorksheet();
    return true;
}

bool formatGlobalCommand() {
    std::optional<uint16_t> formatWord = pickDefaultFormat();
    if (!formatWord) return false;
    nameStep("global format");
    setDefaultFormat(formatKind(*formatWord), formatDecimals(*formatWord));
    setChanged(true);
    redisplayWorksheet();
    return true;
}

}  // namespace sheet
