// Block walk (TB): the cells of a block as the block functions of formulas read them, straight from the
// cell store along its 32-cell leaves, in visiting order: line by line, and col by col within a line.
#pragma once
#include <cstdint>

namespace sheet {

// One cell of a block: its number as a formula's number reference reads it (0.0 for text and empty cells)
// and whether it is a text cell (STRING in its flags: empty cells and text-valued formulas included).
struct BlockCell {
    double number;
    bool text;
};

// Cells handed out by one nextBlockCells.
constexpr int BLOCK_RUN = 256;

// Where a walk stands, and the cells it handed out last. The fields are the walk's own.
struct BlockWalk {
    int line1 = 1, col1 = 1, line2 = 0, col2 = 0;
    int line = 1, col = 1;  // the next cell
    uint32_t id = 0;        // which walk the leaves gathered for a band of lines belong to
    BlockCell cells[BLOCK_RUN];
};

// Starts a walk over the block of lines line1..line2 and cols col1..col2 (corners in order, inside the
// worksheet; an empty range visits nothing).
void startBlockWalk(BlockWalk& w, int line1, int col1, int line2, int col2);
// The next cells of the walk into w.cells, at most BLOCK_RUN: their count, 0 when the walk is done. While
// a table view is active its cells are the table's, and line 1 of a record preview holds the record: those
// cells are read as loadCell reads them (the register's position is kept).
int nextBlockCells(BlockWalk& w);

// Calls visit(number, text) for every cell of the block in visiting order until it returns false.
template <typename Visit>
void forEachBlockCell(int line1, int col1, int line2, int col2, Visit visit) {
    BlockWalk w;
    startBlockWalk(w, line1, col1, line2, col2);
    for (int n; (n = nextBlockCells(w)) > 0;)
        for (int i = 0; i < n; ++i)
            if (!visit(w.cells[i].number, w.cells[i].text)) return;
}

// The cell words of col `col` in the runs of 32 lines the cell store keeps together: out[r] points at the
// words of lines 32 r .. 32 r + 31 (line 0 holds no cell), or is nullptr when none of them holds a cell,
// for r = 0 .. lastLine / 32. The words are those cellWord gives; they hold while no cell is stored or
// erased. For walks over every cell that need no order across cols.
void colRuns(int col, int lastLine, const uint32_t** out);

// The last line and the last col of the worksheet that hold a cell (each 1 when there is none), found
// from the runs of the cell store without visiting the cells.
void usedExtent(int& lastLine, int& lastCol);

}  // namespace sheet
