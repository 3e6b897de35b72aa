// Recalculation commands (EV): the recalc item of the worksheet menu and what a recalculation shows.
#pragma once

namespace formula {

// The recalc item of the worksheet menu: in a table view it only takes the RECALC indicator off; otherwise
// the pending cell entry is stored, "PLEASE WAIT" shown, the worksheet recalculated with table writes on,
// and redisplayed. A recalculation that memory stopped leaves RECALC on, as the low-memory message said.
void recalcCommand();
// The same recalculation, with table writes on, without the busy notice (automatic recalculation after
// an entry, where no entry is pending); redisplays.
void autoRecalculate();

// The cell at (line, col) closes a cycle of references: the worksheet cursor goes to it and "circular
// reference" shows. Recalculation's cycle hook.
void showCircularReference(int line, int col);

}  // namespace formula
