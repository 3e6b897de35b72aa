// Block move (DO): the primitive of every structural change and the line and col operations built on it.
//
// Every structural change goes through one primitive, the block move, which also rewrites every formula
// reference into the moved area: a reference follows the data it pointed to, and a reference to data
// that was overwritten or deleted gets the invalid bit (printed "[ERR]", an error when evaluated).
//
// These operations change the worksheet and show nothing: a refusal comes back as the MoveResult, and
// the command that called them tells the user (modify_commands.h's showMoveResult).
#pragma once

namespace sheet {

// A block of cells by its corners, lines line1..line2 and cols col1..col2 (empty when line1 > line2 or
// col1 > col2).
struct Block {
    int line1 = 1;
    int col1 = 1;
    int line2 = 0;
    int col2 = 0;
};

// What a structural change did. Anything but DONE changed nothing.
enum class MoveOutcome {
    DONE,
    BAD_RANGE,        // lines, cols or a count outside what the worksheet has (a beep)
    NO_ROOM,          // the cell store had no room for the moved cells (a beep)
    TOO_MANY_LINES,   // "number of lins too big."
    TOO_MANY_COLS,    // "number of cols too big."
    CANNOT_MOVE,      // lines moved after a line of their own: "cannot move"
    OUTSIDE,          // a destination beyond the worksheet: "attempting to move ouside worksheet"
};
struct [[nodiscard]] MoveResult {
    MoveOutcome outcome = MoveOutcome::DONE;
    explicit operator bool() const { return outcome == MoveOutcome::DONE; }
};

// Moves the cells of the source block so that its top-left corner lands on (destLine, destCol), visiting
// them in an order that never overwrites a source cell before it has moved; an empty source cell empties
// its destination. Then rewrites every formula reference: one into the source follows its cell, one into
// the rest of the destination becomes invalid, and so does one that ends outside the worksheet. Sets
// changed, orderDirty, recalcNeeded and namesDirty. Positions are not checked: the callers keep source
// and destination inside the worksheet. NO_ROOM, with nothing changed, when the cell store had no room
// for the destination.
MoveResult moveBlock(Block source, int destLine, int destCol);

// Inserts count blank lines after line `after` (0 inserts at the top). TOO_MANY_LINES when
// lineCount + count would pass maxLines; BAD_RANGE for a count below 1.
MoveResult insertLines(int count, int after);
// Inserts count blank cols after col `after` (width 9, no format). TOO_MANY_COLS when colCount + count
// would pass maxCols; BAD_RANGE for a count below 1.
MoveResult insertCols(int count, int after);
// Deletes lines line1..line2; the lines below move up. At least one line remains (emptied when every
// line was deleted). References to the deleted lines become invalid.
MoveResult deleteLines(int line1, int line2);
// Deletes cols col1..col2 with their widths and formats; the cols to the right move left.
MoveResult deleteCols(int col1, int col2);
// Moves lines line1..line2 after line `after`; references follow them. CANNOT_MOVE when `after` lies
// inside the moved lines; the line limit of insertLines applies, since room is made first.
MoveResult moveLines(int line1, int line2, int after);
// The move block command's operation: OUTSIDE when the destination would end beyond the last line or
// col, otherwise moveBlock.
MoveResult moveBlockInside(Block source, int destLine, int destCol);

// Forgets what the last move kept between cells (as at start-up).
void resetBlockMove();

}  // namespace sheet
