// Modify commands (DO): the commands of the MODIFY menu, copies, erasing, col widths and string cells,
// over the block move of block_move.h.
//
// The operations below change the worksheet and show their messages; they do not redraw. The ...Command
// operations ask their operands with a prompt, run the operation and redraw the worksheet; Esc at the
// prompt changes nothing.
#pragma once
#include <cstdint>
#include <string_view>

#include "sheet/block_move.h"

namespace sheet {

// Tells the user why a structural change was refused: a beep, or its message. True for DONE.
bool showMoveResult(MoveResult result);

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
[[nodiscard]] bool copyBlock(Block source, Corner dest, Corner destEnd, bool valuesOnly);
// Copies lines line1..line2 (all cols) to the lines from destLine on, repeated down to destEnd when it is
// given (0: not given). Lines that would land below the last line are not copied.
[[nodiscard]] bool copyLines(int line1, int line2, int destLine, int destEnd);
// Empties every cell of the block; references to them are left as they are.
void eraseBlock(Block block);

// ---- Col widths.

// Sets the width of cols col1..col2; "column width zero or too big." unless it is 1..72.
[[nodiscard]] bool setColumnWidths(int col1, int col2, int width);
// Adds delta to the width of one col, under the same rule.
[[nodiscard]] bool changeColumnWidth(int col, int delta);
// Lays the cols over the commas of line 1: with k commas in line 1's text the worksheet is emptied and
// gets k cols, col i as wide as the text from after comma i - 1 through comma i (at most 72). Nothing
// happens without a comma; "number of cols too big." when k cols do not fit.
[[nodiscard]] bool alignColumns();

// ---- String cells.

enum class StringMode { LEFT, CENTER, RIGHT, NUMBER };
// Walks the block line by line and rewrites the constant string cells that accept input: left drops the
// blanks around the text, center and right also pad it in front to the middle or right of the col;
// number stores texts that read as numbers as numbers. Stops on a user break.
void stringCells(StringMode mode, Block block);
// Brings the element names of a dimension into a block: the k-th cell (line by line, from 1) gets the name of
// the k-th element in its defined order as a plain string (flags A000), whatever it held; the cells after the
// last element become empty. The dimension is loaded as every dimension is (its load reports a fault); false
// when it would not load or the store ran out of memory (the arena has said so). Stops on a user break.
[[nodiscard]] bool dimensionStrings(std::string_view dimension, Block block);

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
