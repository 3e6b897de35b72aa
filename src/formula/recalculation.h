// Recalculation (EV): evaluates every formula cell in dependency order, keeping the order as a chain
// threaded through the formula cell records and rebuilding it after structural changes.
#pragma once
#include <cstdint>

#include "sheet/worksheet_file.h"

namespace formula {

// Forgets the recorded order (sheet::header().orderDirty decides whether it is rebuilt).
void resetRecalculation();

// Cell number of the first formula cell of the recorded order; 0 = empty chain. Valid while
// sheet::header().orderDirty is clear.
int32_t chainHead();

// Called at once, in the middle of a rebuild, for a cell that closes a cycle of references (each cell
// once per rebuild): the command layer moves the worksheet cursor there and shows the message before the
// rebuild goes on. Without a hook the cycle is broken just the same, silently.
using CycleHook = void (*)(int line, int col);
void setCycleHook(CycleHook hook);

// Marker of a formula cell finished in the current rebuild (the record's visitCount word).
constexpr uint32_t VISIT_DONE = 0xFFFFFFFFu;

// Recalculates the whole worksheet: follows the recorded order, or rebuilds it first when the header's
// orderDirty is set (reporting "circular reference" once for each cell that closes a cycle, with
// the worksheet cursor on it, and using that cell's current value). When table writes are on and one of
// them changed a cell of a table that a formula had read before it, every formula is computed once more
// in the recorded order, so that one recalculation is enough. Leaves tableWritesEnabled() as the
// caller set it. True when every formula cell was evaluated: recalcNeeded (and orderDirty) are cleared.
// False when the low-memory condition stopped it, or goOn (asked after every cell, when given) said to
// stop: recalcNeeded stays set, and orderDirty too when the order was being rebuilt.
[[nodiscard]] bool recalculate(sheet::GoOnCheck goOn = nullptr);

// True while recalculate runs: a message shown then (a cycle, a table reference) is a formula's.
bool recalculating();

// How many recalculations have completed since the program started (a caller compares two counts to
// learn whether one ran in between), and whether the last completed one would, run again on unchanged
// cells, store the same results: it broke no cycle and read nothing but cells through the references
// of its formulas (no table, rand, clock, mem, ncell, scell, lin, col or dimension function).
uint32_t completedRecalculations();
bool lastRecalculationRepeatable();

// The recalculation that follows loading a worksheet file: table writes off, then recalculate.
[[nodiscard]] bool recalculateAfterLoad(sheet::GoOnCheck goOn = nullptr);

}  // namespace formula
