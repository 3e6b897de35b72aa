// Modify commands (DO): the prompts of the MODIFY menu's commands. Each asks its operands, runs the
// operation and redraws the worksheet; Esc at a prompt changes nothing.
#include "sheet/modify_commands.h"

#include <string>

#include "console/keys.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "sheet/display.h"
#include "sheet/worksheet.h"

namespace sheet {
namespace {

using console::fieldRef;

// The count the insert prompts start with, so accepting them unchanged inserts one line or col.
constexpr int OFFERED_COUNT = 1;

bool fieldSet(int k) { return fieldRef[k].line != -1; }

// A block prompt: the first corner at the cursor, the second to be given.
bool askBlock(const char* templ) {
    console::presetBlock(false, 1, CellRef{}, CellRef{});
    if (!console::runPrompt(templ)) return false;
    // Corners may be typed in either order, but a Block whose line1 exceeds line2 counts as empty,
    // so they are put in order before blockOf reads them.
    console::orderCorners(1, 2);
    return true;
}

// Takes the fields as they stand; callers run orderCorners on them first.
Block blockOf(int first, int second) {
    return Block{fieldRef[first].line, fieldRef[first].col, fieldRef[second].line, fieldRef[second].col};
}

// Both fields of a line or col range start at the cursor.
bool askRange(const char* templ) {
    console::presetFromCursor(1);
    console::presetFromCursor(2);
    return console::runPrompt(templ);
}

// Fields 1 and 2 are the source corners, 3 and 4 the destination's; the two copy commands differ
// only in their prompt and valuesOnly.
void copyCellsCommand(const char* templ, bool valuesOnly) {
    console::presetBlock(false, 1, CellRef{}, CellRef{});
    console::presetBlock(false, 3, CellRef{}, CellRef{});
    if (!console::runPrompt(templ)) return;
    console::orderCorners(1, 2);
    Corner end;
    if (fieldSet(4)) end = Corner{fieldRef[4].line, fieldRef[4].col};
    copyBlock(blockOf(1, 2), Corner{fieldRef[3].line, fieldRef[3].col}, end, valuesOnly);
    redisplayWorksheet();
}

// The verb is joined directly to the rest of the prompt, so it must end in a blank.
void stringPrompt(const char* verb, StringMode mode) {
    std::string templ = verb;
    templ += "string cells in block \"c1:\"c2";
    if (!askBlock(templ.c_str())) return;
    stringCells(mode, blockOf(1, 2));
    redisplayWorksheet();
}

}  // namespace

void insertLinesCommand() {
    // A plain number travels in the line member of its field, here preset to 1 and read back from
    // there after the prompt.
    fieldRef[1] = CellRef{0, OFFERED_COUNT, 0};
    console::presetFromCursor(2);
    if (!console::runPrompt("insert \"n  blank lines after line \"0 ")) return;
    insertLines(fieldRef[1].line, fieldRef[2].line);
    redisplayWorksheet();
}

void insertColsCommand() {
    fieldRef[1] = CellRef{0, OFFERED_COUNT, 0};
    console::presetFromCursor(2);
    if (!console::runPrompt("insert \"n  blank cols after col \"1 ")) return;
    // The count is still in field 1's line, although the position comes from field 2's col.
    insertCols(fieldRef[1].line, fieldRef[2].col);
    redisplayWorksheet();
}

void deleteLinesCommand() {
    if (!askRange("delete lines: \"L1:\"L2")) return;
    deleteLines(fieldRef[1].line, fieldRef[2].line);
    redisplayWorksheet();
}

void deleteColsCommand() {
    if (!askRange("delete cols: \"C1:\"C2")) return;
    deleteCols(fieldRef[1].col, fieldRef[2].col);
    redisplayWorksheet();
}

void copyLinesCommand() {
    console::presetFromCursor(1);
    console::presetFromCursor(2);
    console::presetFromCursor(3);
    // The fields are shared by all prompts, so an old value here would otherwise pass for a
    // destination end.
    fieldRef[4].line = -1;
    if (!console::runPrompt("copy lines \"L1:\"L2 to \"L1:\"L2")) return;
    copyLines(fieldRef[1].line, fieldRef[2].line, fieldRef[3].line, fieldSet(4) ? fieldRef[4].line : 0);
    redisplayWorksheet();
}

void copyBlockCommand() { copyCellsCommand("copy block \"c1:\"c2  to  \"c1:\"c2", false); }

void copyValuesCommand() { copyCellsCommand("copy values \"c1:\"c2  to  \"c1:\"c2", true); }

void moveLinesCommand() {
    console::presetFromCursor(1);
    console::presetFromCursor(2);
    console::presetFromCursor(3);
    if (!console::runPrompt("move lines \"L1:\"L2 after line \"L ")) return;
    moveLines(fieldRef[1].line, fieldRef[2].line, fieldRef[3].line);
    redisplayWorksheet();
}

void moveBlockCommand() {
    console::presetBlock(false, 1, CellRef{}, CellRef{});
    console::presetFromCursor(3);
    if (!console::runPrompt("move block \"c1:\"c2 to location \"c ")) return;
    console::orderCorners(1, 2);
    moveBlockInside(blockOf(1, 2), fieldRef[3].line, fieldRef[3].col);
    redisplayWorksheet();
}

void widthsRangeCommand() {
    console::presetFromCursor(1);
    console::presetFromCursor(2);
    // Offers the cursor col's present width, again as a number in the line member.
    fieldRef[3] = CellRef{0, int16_t(columnWidth(cursorCol())), 0};
    if (!console::runPrompt("set width of cols: \"C1:\"C2 to \"n  chars")) return;
    setColumnWidths(fieldRef[1].col, fieldRef[2].col, fieldRef[3].line);
    redisplayWorksheet();
}

void alignColumnsCommand() {
    if (!console::askYesNo("align columns per commas in line 1")) return;
    alignColumns();
    redisplayWorksheet();
}

void widenCommand() {
    // Refused at width 72, since 73 breaks the 1..72 rule.
    changeColumnWidth(cursorCol(), 1);
    redisplayWorksheet();
}

void narrowCommand() {
    // Refused at width 1, since a col can't have width 0.
    changeColumnWidth(cursorCol(), -1);
    redisplayWorksheet();
}

void eraseCommand() {
    if (!askBlock("erase block \"c1:\"c2")) return;
    eraseBlock(blockOf(1, 2));
    redisplayWorksheet();
}

void stringCellsCommand() {
    uint8_t key = console::chooseFromMenu("..left  ..center..right ..number..dimens", "MODIFY STRING CELLS");
    switch (key) {
        case console::K_F1: stringPrompt("left-justify ", StringMode::LEFT); break;
        case console::K_F2: stringPrompt("center ", StringMode::CENTER); break;
        case console::K_F3: stringPrompt("right-justify ", StringMode::RIGHT); break;
        case console::K_F4: stringPrompt("convert to number ", StringMode::NUMBER); break;
        // Element names come from the dimensions, which are not part of the program yet.
        case console::K_F5: console::beep(); break;
        // Any other key leaves the menu with nothing changed or redrawn; stringPrompt does its own
        // redraw.
        default: break;
    }
}

}  // namespace sheet
