// Modify commands (DO): the prompts of the MODIFY menu's commands. Each asks its operands, runs the
// operation and redraws the worksheet; Esc at a prompt changes nothing.
#include "commands/modify_commands.h"

#include <string>

#include "backend/keys.h"
#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "sheet/history.h"
#include "sheet/worksheet.h"

namespace sheet {
namespace {

using console::PromptFields;

constexpr int OFFERED_COUNT = 1;

// A block prompt: the first corner at the cursor, the second to be given.
bool askBlock(const char* templ, PromptFields& f) {
    console::presetBlock(f, false, 1, CellRef{}, CellRef{});
    if (!console::runPrompt(templ, f)) return false;
    console::orderCorners(f, 1, 2);
    return true;
}

Block blockOf(const PromptFields& f, int first, int second) {
    return Block{f.ref[first].line, f.ref[first].col, f.ref[second].line, f.ref[second].col};
}

// Both fields of a line or col range start at the cursor.
bool askRange(const char* templ, PromptFields& f) {
    console::presetFromCursor(f, 1);
    console::presetFromCursor(f, 2);
    return console::runPrompt(templ, f);
}

void copyCellsCommand(const char* templ, bool valuesOnly) {
    PromptFields f;
    console::presetBlock(f, false, 1, CellRef{}, CellRef{});
    console::presetBlock(f, false, 3, CellRef{}, CellRef{});
    if (!console::runPrompt(templ, f)) return;
    console::orderCorners(f, 1, 2);
    nameStep(blockStepName(valuesOnly ? "copy values" : "copy block", f.ref[1].line, f.ref[1].col,
                           f.ref[2].line, f.ref[2].col));
    Corner end;
    if (f.isSet(4)) end = Corner{f.ref[4].line, f.ref[4].col};
    // Refused or not, the user has been told and the worksheet is redrawn.
    (void)copyBlock(blockOf(f, 1, 2), Corner{f.ref[3].line, f.ref[3].col}, end, valuesOnly);
    redisplayWorksheet();
}

void stringPrompt(const char* verb, StringMode mode) {
    std::string templ = verb;
    templ += "string cells in block \"c1:\"c2";
    PromptFields f;
    if (!askBlock(templ.c_str(), f)) return;
    nameStep(
        blockStepName(text::trimRightView(verb), f.ref[1].line, f.ref[1].col, f.ref[2].line, f.ref[2].col));
    stringCells(mode, blockOf(f, 1, 2));
    redisplayWorksheet();
}

// "dimens": the block, then the dimension whose element names fill it.
void dimensionStringsPrompt() {
    PromptFields f;
    if (!askBlock("bring strings into block \"c1:\"c2 from dimension:\"FI", f)) return;
    std::string name(text::trimRightView(f.text[3].view()));
    size_t first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first);
    if (name.empty()) {
        console::beep();
        return;
    }
    nameStep(blockStepName("strings of " + name, f.ref[1].line, f.ref[1].col, f.ref[2].line, f.ref[2].col));
    // A dimension that would not load has said why; a full memory has said so too.
    (void)dimensionStrings(name, blockOf(f, 1, 2));
    redisplayWorksheet();
}

}  // namespace

bool showMoveResult(MoveResult result) {
    switch (result.outcome) {
        case MoveOutcome::DONE: return true;
        case MoveOutcome::BAD_RANGE:
        case MoveOutcome::NO_ROOM: console::beep(); break;
        case MoveOutcome::TOO_MANY_LINES: console::showMessage("number of lins too big."); break;
        case MoveOutcome::TOO_MANY_COLS: console::showMessage("number of cols too big."); break;
        case MoveOutcome::CANNOT_MOVE: console::showMessage("cannot move"); break;
        case MoveOutcome::OUTSIDE: console::showMessage("attempting to move ouside worksheet"); break;
    }
    return false;
}

void insertLinesCommand() {
    PromptFields f;
    f.ref[1] = CellRef{0, OFFERED_COUNT, 0};
    console::presetFromCursor(f, 2);
    if (!console::runPrompt("insert \"n  blank lines after line \"0 ", f)) return;
    nameStep(rangeStepName("insert lines", f.ref[2].line + 1, f.ref[2].line + f.ref[1].line));
    showMoveResult(insertLines(f.ref[1].line, f.ref[2].line));
    redisplayWorksheet();
}

void insertColsCommand() {
    PromptFields f;
    f.ref[1] = CellRef{0, OFFERED_COUNT, 0};
    console::presetFromCursor(f, 2);
    if (!console::runPrompt("insert \"n  blank cols after col \"1 ", f)) return;
    nameStep(rangeStepName("insert cols", f.ref[2].col + 1, f.ref[2].col + f.ref[1].line));
    showMoveResult(insertCols(f.ref[1].line, f.ref[2].col));
    redisplayWorksheet();
}

void deleteLinesCommand() {
    PromptFields f;
    if (!askRange("delete lines: \"L1:\"L2", f)) return;
    nameStep(rangeStepName("delete lines", f.ref[1].line, f.ref[2].line));
    showMoveResult(deleteLines(f.ref[1].line, f.ref[2].line));
    redisplayWorksheet();
}

void deleteColsCommand() {
    PromptFields f;
    if (!askRange("delete cols: \"C1:\"C2", f)) return;
    nameStep(rangeStepName("delete cols", f.ref[1].col, f.ref[2].col));
    showMoveResult(deleteCols(f.ref[1].col, f.ref[2].col));
    redisplayWorksheet();
}

void copyLinesCommand() {
    PromptFields f;
    console::presetFromCursor(f, 1);
    console::presetFromCursor(f, 2);
    console::presetFromCursor(f, 3);
    f.ref[4].line = -1;
    if (!console::runPrompt("copy lines \"L1:\"L2 to \"L1:\"L2", f)) return;
    nameStep(rangeStepName("copy lines", f.ref[1].line, f.ref[2].line));
    // Refused or not, the user has been told and the worksheet is redrawn.
    (void)copyLines(f.ref[1].line, f.ref[2].line, f.ref[3].line, f.isSet(4) ? f.ref[4].line : 0);
    redisplayWorksheet();
}

void copyBlockCommand() { copyCellsCommand("copy block \"c1:\"c2  to  \"c1:\"c2", false); }

void copyValuesCommand() { copyCellsCommand("copy values \"c1:\"c2  to  \"c1:\"c2", true); }

void moveLinesCommand() {
    PromptFields f;
    console::presetFromCursor(f, 1);
    console::presetFromCursor(f, 2);
    console::presetFromCursor(f, 3);
    if (!console::runPrompt("move lines \"L1:\"L2 after line \"L ", f)) return;
    nameStep(rangeStepName("move lines", f.ref[1].line, f.ref[2].line));
    showMoveResult(moveLines(f.ref[1].line, f.ref[2].line, f.ref[3].line));
    redisplayWorksheet();
}

void moveBlockCommand() {
    PromptFields f;
    console::presetBlock(f, false, 1, CellRef{}, CellRef{});
    console::presetFromCursor(f, 3);
    if (!console::runPrompt("move block \"c1:\"c2 to location \"c ", f)) return;
    console::orderCorners(f, 1, 2);
    nameStep(blockStepName("move block", f.ref[1].line, f.ref[1].col, f.ref[2].line, f.ref[2].col));
    showMoveResult(moveBlockInside(blockOf(f, 1, 2), f.ref[3].line, f.ref[3].col));
    redisplayWorksheet();
}

void widthsRangeCommand() {
    PromptFields f;
    console::presetFromCursor(f, 1);
    console::presetFromCursor(f, 2);
    f.ref[3] = CellRef{0, int16_t(columnWidth(cursorCol())), 0};
    if (!console::runPrompt("set width of cols: \"C1:\"C2 to \"n  chars", f)) return;
    nameStep(rangeStepName("widths of cols", f.ref[1].col, f.ref[2].col));
    // Refused or not, the user has been told and the worksheet is redrawn.
    (void)setColumnWidths(f.ref[1].col, f.ref[2].col, f.ref[3].line);
    redisplayWorksheet();
}

void alignColumnsCommand() {
    if (!console::askYesNo("align columns per commas in line 1")) return;
    nameStep("align cols");
    // Refused or not, the user has been told and the worksheet is redrawn.
    (void)alignColumns();
    redisplayWorksheet();
}

void widenCommand() {
    nameStep(rangeStepName("widen col", cursorCol(), cursorCol()));
    // Refused or not, the user has been told and the worksheet is redrawn.
    (void)changeColumnWidth(cursorCol(), 1);
    redisplayWorksheet();
}

void narrowCommand() {
    nameStep(rangeStepName("narrow col", cursorCol(), cursorCol()));
    // Refused or not, the user has been told and the worksheet is redrawn.
    (void)changeColumnWidth(cursorCol(), -1);
    redisplayWorksheet();
}

void eraseCommand() {
    PromptFields f;
    if (!askBlock("erase block \"c1:\"c2", f)) return;
    nameStep(blockStepName("erase block", f.ref[1].line, f.ref[1].col, f.ref[2].line, f.ref[2].col));
    eraseBlock(blockOf(f, 1, 2));
    redisplayWorksheet();
}

void stringCellsCommand() {
    uint8_t key = console::chooseFromMenu("..left  ..center..right ..number..dimens", "MODIFY STRING CELLS");
    switch (key) {
        case console::K_F1: stringPrompt("left-justify ", StringMode::LEFT); break;
        case console::K_F2: stringPrompt("center ", StringMode::CENTER); break;
        case console::K_F3: stringPrompt("right-justify ", StringMode::RIGHT); break;
        case console::K_F4: stringPrompt("convert to number ", StringMode::NUMBER); break;
        case console::K_F5: dimensionStringsPrompt(); break;
        default: break;
    }
}

}  // namespace sheet
