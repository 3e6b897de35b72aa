// The worksheet's history (TB): steps of changes, and undo and redo. The model notes into the journal
// (store/journal.h) what its choke points change: the cell store's words, the cell records changed in
// place, the shape and the default format, a whole worksheet replaced; the tables note their own cells.
// The worksheet menu keeps a history while a worksheet or a table view is edited and makes each key's
// work a step (a macro's whole run one step); the commands name their steps.
#pragma once
#include <string>
#include <string_view>

namespace sheet {

// The worksheet (or the table view) is edited from now on: an empty history of at most the steps the
// global option keeps, whose save point is the worksheet as it stands unless it has unsaved changes.
void startHistory();
// It is left: the history is gone.
void endHistory();

// The step of the next keys opens with the cursor at (line, col); the open step ends, kept when it
// changed something.
void openStep(int line, int col);
void closeStep();
// What the open step is called when it is undone; the first name given stays.
void nameStep(std::string_view label);

// An evaluation within a step changed `record`, the formula record of (line, col), whose first `bytes`
// bytes were `before`: its result comes back with the change that caused it (the evaluator stores
// results in place).
void noteFormulaResult(int line, int col, const void* record, const void* before, int bytes);

// Undo and redo, as the worksheet stands after them: the change flags follow (changed from the save
// points, RECALC on while a recalculation is due, the recalculation order and the names index to be
// made again); a table view has its col widths made again.
struct HistoryStep {
    std::string label;  // the step's name
    int line = 0;       // where it changed the worksheet: its top-left cell, or where the cursor was
    int col = 0;
};
bool canUndoStep();
bool canRedoStep();
// The step must exist (canUndoStep, canRedoStep).
HistoryStep undoStep();
HistoryStep redoStep();

}  // namespace sheet
