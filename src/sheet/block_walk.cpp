// Block walk (TB): the cells of a block read leaf by leaf from the cell store.
//
// A leaf holds the words of 32 lines of one col (the plane col + 2). A one-col block is read down its
// leaves; a wider block is read a band of lines at a time: the leaves of every col of the block for the
// band's 32 lines are found once, and the band's cells are then taken line by line from them.
#include "sheet/block_walk.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "base/cell_flags.h"
#include "sheet/cell_store.h"
#include "sheet/record_preview.h"
#include "sheet/table_view.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_internal.h"

namespace sheet {
namespace {

constexpr int LEAF_LINES = 32;
constexpr BlockCell EMPTY_CELL{0.0, true};

// The leaves of the cols of a block for one band of lines, and the walk they were gathered for.
struct BandLeaves {
    std::vector<const uint32_t*> leaves;
    uint32_t owner = 0;
    int band = -1;
};
BandLeaves gathered;
uint32_t walks = 0;

BlockCell cellOfWord(uint32_t word) {
    if (word == 0) return EMPTY_CELL;
    const uint8_t* p = arena::ptr(word);
    uint16_t flags;
    std::memcpy(&flags, p, sizeof flags);
    double v;
    if (flags & cell_flags::FORMULA) {
        if (flags & cell_flags::STRING) return EMPTY_CELL;
        std::memcpy(&v, p + offsetof(FormulaRecord, result), sizeof v);
        return {v, false};
    }
    if (flags & cell_flags::STRING) return EMPTY_CELL;
    std::memcpy(&v, p + offsetof(NumberRecord, value), sizeof v);
    return {v, false};
}

// A cell of a table view or of the record preview's line: what loadCell makes of it.
BlockCell cellThroughRegister(int line, int col) {
    loadCellAt(line, col);
    return {reg().curValue, (reg().curFlags & cell_flags::STRING) != 0};
}

void advance(BlockWalk& w) {
    if (++w.col > w.col2) {
        w.col = w.col1;
        ++w.line;
    }
}

// The cells from the walk's position through the register while the register's reads are rerouted,
// up to the end of the run or of the block (a record preview: of line 1).
int cellsThroughRegister(BlockWalk& w, int lastLine) {
    const int keepLine = reg().curLine, keepCol = reg().curCol;
    int n = 0;
    while (n < BLOCK_RUN && w.line <= lastLine) {
        w.cells[n++] = cellThroughRegister(w.line, w.col);
        advance(w);
    }
    moveTo(keepLine, keepCol);
    return n;
}

int oneCol(BlockWalk& w) {
    const int last = std::min(w.line2, w.line + BLOCK_RUN - 1);
    const uint32_t* leaves[BLOCK_RUN / LEAF_LINES + 1];
    const int firstRun = w.line / LEAF_LINES;
    cellStoreLeaves(w.col1 + 2, w.line, last / LEAF_LINES - firstRun + 1, leaves);
    int n = 0;
    while (w.line <= last) {
        const int end = std::min(last, w.line | (LEAF_LINES - 1));
        if (const uint32_t* leaf = leaves[w.line / LEAF_LINES - firstRun]) {
            for (int l = w.line; l <= end; ++l) w.cells[n++] = cellOfWord(leaf[l & (LEAF_LINES - 1)]);
        } else {
            for (int l = w.line; l <= end; ++l) w.cells[n++] = EMPTY_CELL;
        }
        w.line = end + 1;
    }
    return n;
}

void gatherLeaves(const BlockWalk& w, int band) {
    gathered.leaves.resize(size_t(w.col2 - w.col1 + 1));
    for (int c = w.col1; c <= w.col2; ++c)
        cellStoreLeaves(c + 2, w.line, 1, &gathered.leaves[size_t(c - w.col1)]);
    gathered.owner = w.id;
    gathered.band = band;
}

int manyCols(BlockWalk& w) {
    int n = 0;
    while (n < BLOCK_RUN && w.line <= w.line2) {
        const int band = w.line / LEAF_LINES;
        if (gathered.owner != w.id || gathered.band != band) gatherLeaves(w, band);
        const int slot = w.line & (LEAF_LINES - 1);
        const uint32_t* const* leaves = gathered.leaves.data() - w.col1;
        for (; w.col <= w.col2 && n < BLOCK_RUN; ++w.col) {
            const uint32_t* leaf = leaves[w.col];
            w.cells[n++] = leaf ? cellOfWord(leaf[slot]) : EMPTY_CELL;
        }
        if (w.col > w.col2) {
            w.col = w.col1;
            ++w.line;
        }
    }
    return n;
}

}  // namespace

void startBlockWalk(BlockWalk& w, int line1, int col1, int line2, int col2) {
    w.line1 = line1;
    w.col1 = col1;
    w.line2 = col2 < col1 ? line1 - 1 : line2;
    w.col2 = col2;
    w.line = line1;
    w.col = col1;
    if (++walks == 0) ++walks;
    w.id = walks;
}

int nextBlockCells(BlockWalk& w) {
    if (w.line > w.line2) return 0;
    if (tableview::active()) return cellsThroughRegister(w, w.line2);
    if (w.line == 1 && recordPreview().rawRecordPreview) return cellsThroughRegister(w, 1);
    return w.col1 == w.col2 ? oneCol(w) : manyCols(w);
}

void colRuns(int col, int lastLine, const uint32_t** out) {
    cellStoreLeaves(col + 2, 0, lastLine / LEAF_LINES + 1, out);
}

void usedExtent(int& lastLine, int& lastCol) {
    const int lines = header().lineCount;
    lastLine = 1;
    lastCol = 1;
    std::vector<const uint32_t*> runs(size_t(lines / LEAF_LINES + 1));
    for (int col = 1; col <= header().colCount; ++col) {
        colRuns(col, lines, runs.data());
        // The col's last cell: the last word set in its last run that holds one within the worksheet.
        for (size_t r = runs.size(); r-- > 0;) {
            if (runs[r] == nullptr) continue;
            int found = 0;
            for (int i = LEAF_LINES - 1; i >= 0 && found == 0; --i) {
                const int line = int(r) * LEAF_LINES + i;
                if (line >= 1 && line <= lines && runs[r][i] != 0) found = line;
            }
            if (found == 0) continue;
            lastLine = std::max(lastLine, found);
            lastCol = col;
            break;
        }
    }
}

}  // namespace sheet
