// Undo and redo (SC): the commands on the worksheet's history, and the names of steps.
#include "commands/undo_commands.h"

#include <algorithm>

#include "commands/cell_entry.h"
#include "commands/display.h"
#include "console/screen.h"
#include "sheet/history.h"
#include "sheet/worksheet.h"

namespace sheet {

namespace {

std::string position(int line, int col) {
    return "[" + std::to_string(line) + "," + std::to_string(col) + "]";
}

// A pending entry becomes a step of its own, then the history moves one step back (or forward): the
// worksheet shows the state it went to, the cursor on the change.
std::string moveHistory(bool redo) {
    if (!commitEdit()) return {};
    closeStep();
    openStep(cursorLine(), cursorCol());
    if (!(redo ? canRedoStep() : canUndoStep())) {
        console::beep();
        return {};
    }
    const HistoryStep step = redo ? redoStep() : undoStep();
    redisplayWorksheet();
    const Header& h = header();
    goTo(std::clamp(step.line, 1, std::max(h.lineCount, 1)),
         std::clamp(step.col, 1, std::max(h.colCount, 1)));
    showCursor();
    return (redo ? "redo: " : "undo: ") + step.label;
}

}  // namespace

std::string undoCommand() { return moveHistory(false); }

std::string redoCommand() { return moveHistory(true); }

std::string cellStepName(std::string_view what, int line, int col) {
    std::string s(what);
    s += ' ';
    s += position(line, col);
    return s;
}

std::string blockStepName(std::string_view what, int line1, int col1, int line2, int col2) {
    std::string s(what);
    s += ' ';
    s += position(std::min(line1, line2), std::min(col1, col2));
    s += ':';
    s += position(std::max(line1, line2), std::max(col1, col2));
    return s;
}

std::string rangeStepName(std::string_view what, int first, int last) {
    std::string s(what);
    s += ' ';
    s += std::to_string(std::min(first, last));
    if (first != last) s += '-' + std::to_string(std::max(first, last));
    return s;
}

std::string fileStepName(std::string_view verb, std::string_view name, std::string_view ext) {
    std::string s(verb);
    s += ' ';
    s += name;
    s += ext;
    return s;
}

}  // namespace sheet
