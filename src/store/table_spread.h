// Spreading onto totals (DB): a value given for a consolidated cell written into the stored cells it
// sums, so that the cell then reads that value. One call is one change of the table, whatever the number
// of cells it writes.
#pragma once

namespace tables {

enum class SpreadOutcome {
    SPREAD,       // the members were written; the cell now reads the value
    NOT_A_TOTAL,  // the current elements address a stored cell (or no cell): plain input goes there
    TEXT,         // the address has a string element
    NO_WEIGHTS,   // the members' weights add up to nothing that a value could be divided by
    TOO_LARGE,    // the members' values would not be numbers
    UNAVAILABLE,  // no current table, memory low, or the paging store has failed
};

// Spreads value over the stored cells under the consolidated cell at the current elements of the current
// table (the cross of every calculated element's list, each cell weighted by the product of its weights,
// a cell reached twice counted with both weights): in proportion to what they hold, or, when their
// weighted sum is 0, all alike. With decimals >= 0 every member but the last is rounded to that many
// decimals and the last takes the rest. Members of weight 0 are left alone. On any outcome but SPREAD
// nothing is written.
[[nodiscard]] SpreadOutcome spreadCurrent(double value, int decimals);

}  // namespace tables
