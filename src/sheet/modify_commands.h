// Modify commands (DO): the block move and what rests on it, copies, erasing, col widths and string cells.
//
// Every structural change goes through one primitive, the block move, which also rewrites every formula
// reference into the moved area: a reference follows the data it pointed to, and a reference to data
// that was overwritten or deleted gets the invalid bit (printed "[ERR]", an error when evaluated).
//
// The operations below change the worksheet and show their messages; they do not redraw. The ...Command
// operations ask their operands with a prompt, run the operation and redraw the worksheet; Esc at the
// prompt changes nothing.
#pragma once
#include <cstdint>

namespace sheet {

// A block of cells by its corners, lines line1..line2 and cols col1..col2 (empty when line1 > line2 or
// col1 > col2).
struct Block {
    int line1 = 1;
    int col1 = 1;
    int line2 = 0;
    int col2 = 0;
};

// ---- The primitive.

// Moves the cells of the source block so that its top-left corner lands on (destLine, destCol), visiting
// them in an order that never overwrites a source cell before it has moved; an empty source cell empties
// its destination. Then rewrites every formula reference: one into the source follows its cell, one into
// the rest of the destination becomes invalid, and so does one that ends outside the worksheet. Sets
// changed, orderDirty, recalcNeeded and namesDirty. Positions are not checked: the callers keep source
// and destination inside the worksheet. False, with nothing changed, when the cell store had no room for
// the destination.
bool moveBlock(Block source, int destLine, int destCol);

// ---- Lines and cols.

// Inserts count blank lines after line `after` (0 inserts at the top). "number of lins too big." when
// lineCount + count would pass maxLines; a count below 1 is refused with a beep.
bool insertLines(int count, int after);
// Inserts count blank cols after col `after` (width 9, no format). "number of cols too big." when
// colCount + count would pass maxCols; a count below 1 is refused with a beep.
bool insertCols(int count, int after);
// Deletes lines line1..line2; the lines below move up. At least one line remains (emptied when every
// line was deleted). References to the deleted lines become invalid.
bool deleteLines(int line1, int line2);
// Deletes cols col1..col2 with their widths and formats; the cols to the right move left.
bool deleteCols(int col1, int col2);
// Moves lines line1..line2 after line `after`; references follow them. "cannot move" when `after` lies
// inside the moved lines; the line limit of insertLines applies, since room is made first.
bool moveLines(int line1, int line2, int after);
// The move block command's operation: "attempting to move ouside worksheet" when the destination would
// end beyond the last line or col, otherwise moveBlock.
bool moveBlockInside(Block source, int destLine, int destCol);

// ---- Copies and erasing.

// A cell position that may be left out.
struct Corner {
    int line = 0;  // 0: not given
    int col = 0;
};

// Copies the source block over the destination from `dest` on; with `destEnd` given the destination is
// the block dest..destEnd, otherwise it has the source's size. The source is repeated down and across as
// often as it fits whole; destination cells inside the source are skipped. A formula is copied with its
// references re-encoded for its new cell (relative parts shift with it, absolute ones stay, one ending
// outside the worksheet becomes invalid) and that one cell is evaluated; with valuesOnly every cell is
// copied as the constant of its current value, without format. "attempting to copy ouside worksheet"
// when the destination would end beyond the worksheet. Stops early on a user break or when memory runs
// out.
bool copyBlock(Block source, Corner dest, Corner destEnd, bool valuesOnly);
// Copies lines line1..line2 (all cols) to the lines from destLine on, repeated down to destEnd when it is
// given (0: not given). Lines that would land below the last line are not copied.
bool copyLines(int line1, int line2, int destLine, int destEnd);
// Empties every cell of the block; references to them are left as they are.
void eraseBlock(Block block);

// ---- Col widths.

// Sets the width of cols col1..col2; "column width zero or too big." unless it is 1..72.
bool setColumnWidths(int col1, int col2, int width);
// Adds delta to the width of one col, under the same rule.
bool changeColumnWidth(int col, int delta);
// Lays the cols over the commas of line 1: with k commas in line 1's text the worksheet is emptied and
// gets k cols, col i as wide as the text from after comma i - 1 through comma i (at most 72). Nothing
// happens without a comma; "number of cols too big." when k cols do not fit.
bool alignColumns();

// ---- String cells.

enum class StringMode { LEFT, CENTER, RIGHT, NUMBER };
// Walks the block line by line and rewrites the constant string cells that accept input: left drops the
// blanks around the text, center and right also pad it in front to the middle or right of the col;
// number stores texts that read as numbers as numbers. Stops on a user break.
void stringCells(StringMode mode, Block block);

// ---- The commands behind the MODIFY menu items.

void insertLinesCommand();
void insertColsCommand();
void deleteLinesCommand();
void deleteColsCommand();
void copyLinesCommand();
void copyBlockCommand();
void copyValuesCommand();
void moveLinesCommand();
void moveBlockCommand();
void widthsRangeCommand();
void alignColumnsCommand();
void widenCommand();
void narrowCommand();
void eraseCommand();
// The MODIFY STRING CELLS menu, then the block prompt of the mode chosen.
void stringCellsCommand();

}  // namespace sheet
