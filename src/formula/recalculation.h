// Recalculation (EV): evaluates every formula cell in dependency order, keeping the order as a chain
// threaded through the formula cell records and rebuilding it after structural changes.
#pragma once
#include <cstdint>

namespace formula {

// Cell number of the first formula cell of the recorded order; 0 = empty chain. Valid while
// sheet::orderDirty is clear.
extern int32_t chainHead;

// Marker of a formula cell finished in the current rebuild (the record's visitCount word).
constexpr uint32_t VISIT_DONE = 0xFFFFFFFFu;

// Recalculates the whole worksheet: follows the recorded order, or rebuilds it first when
// sheet::orderDirty is set (reporting "circular reference" once for each cell that closes a cycle, with
// the worksheet cursor on it, and using that cell's current value). Leaves tableWritesEnabled as the
// caller set it. True when every formula cell was evaluated: recalcNeeded (and orderDirty) are cleared.
// False when the low-memory condition stopped it: recalcNeeded stays set, and orderDirty too when the
// order was being rebuilt.
bool recalculate();

// The recalculation that follows loading a worksheet file: table writes off, then recalculate.
bool recalculateAfterLoad();

// The recalc item of the worksheet menu: in a table view it only takes the RECALC indicator off; otherwise
// the pending cell entry is stored, "PLEASE WAIT" shown, the worksheet recalculated with table writes on,
// and redisplayed.
void recalcCommand();

}  // namespace formula
