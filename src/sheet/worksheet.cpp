// The worksheet (TB): header, change flags, creation, col settings and cell numbering.
#include "sheet/worksheet.h"

#include <algorithm>

#include "base/check.h"
#include "base/work_mode.h"
#include "sheet/cell_register_internal.h"
#include "sheet/history_internal.h"
#include "sheet/table_view.h"
#include "sheet/worksheet_internal.h"
#include "store/dictionary.h"

namespace sheet {
namespace {
Header& hd = internal::headerState();
}  // namespace

void resetWorksheet() {
    resetWorksheetState();
    cellStoreClear();
    resetIterator();
}

namespace {
uint32_t generation = 0;
}  // namespace

uint32_t worksheetGeneration() { return generation; }

bool createWorksheet(int lines, int cols) {
    // Within a step (a reformatting load) the worksheet replaced is kept whole for undo.
    history::noteNewWorksheet();
    ++generation;
    tableview::leave();
    hd.lineCount = lines;
    hd.colCount = cols;
    hd.defaultFormatKind = 1;
    hd.defaultDecimals = 0;
    bool ok = cellStoreReset();
    // No col may be left without its width and its start: when memory runs out the worksheet keeps only
    // the cols that got both (at least one col, which then reads as width 0 and is drawn as such).
    int made = 0;
    for (int c = 1; c <= cols && ok; ++c) {
        ok = setColumnWidth(c, DEFAULT_WIDTH);
        if (ok) made = c;
    }
    uint32_t start = 0;  // col 1 starts at 0, which is what a missing entry reads as
    for (int c = 2; c <= made; ++c) {
        start += DEFAULT_WIDTH;
        if (!cellStoreWrite(START_PLANE, c, start)) {
            made = c - 1;
            ok = false;
        }
    }
    if (made < cols) hd.colCount = made > 0 ? made : 1;
    recomputeColumnStarts();
    ok = dictionary::initialise() && ok;
    hd.showValues = true;
    hd.fileName.clear();
    hd.loading = false;
    hd.orderDirty = true;
    // Nothing of the old worksheet is left to save, recalculate or name.
    hd.changed = false;
    hd.recalcNeeded = false;
    hd.namesDirty = false;
    hd.resultsStored = false;
    resetIterator();
    return ok;
}

bool createNewWorksheet() {
    if (shell::workMode() != shell::DIMENSION) return createWorksheet(DEFAULT_LINES, DEFAULT_COLS);
    return createDimensionWorksheet();
}

bool createDimensionWorksheet() {
    // The dimension worksheet: element kind, element name, weight or length.
    if (!createWorksheet(DEFAULT_LINES, 3)) return false;
    bool ok = setColumnWidth(1, 2);
    ok = setColumnWidth(2, 32) && ok;
    ok = setColumnWidth(3, 12) && ok;
    ok = setColumnFormat(3, 1 * 16 + 4) && ok;
    recomputeColumnStarts();
    return ok;
}

int maxLines() { return hd.colCount <= 0 ? 9999 : std::min(65535 / hd.colCount, 9999); }
int maxCols() { return hd.lineCount <= 0 ? 9999 : std::min(65535 / hd.lineCount, 9999); }

int32_t cellNumber(int line, int col) { return int32_t(line - 1) * hd.colCount + col; }

namespace {
// Recalculation turns a cell number into its position for every formula it evaluates: a division by the
// col count, done here as a multiplication by its reciprocal. With m = 2^32 / d rounded down, plus 1,
// n * m / 2^32 rounds down to n / d for every n and d below 2^16 (n * d stays below 2^32), which covers
// every cell number of a worksheet; other numbers take the division.
struct ColDivisor {
    int cols = 0;
    uint64_t magic = 0;
};
ColDivisor divisor;
}  // namespace

void cellPosition(int32_t number, int& line, int& col) {
    const int cols = hd.colCount > 0 ? hd.colCount : 1;
    const uint32_t n = uint32_t(number - 1);
    if (n < 0x10000 && cols < 0x10000) {
        if (divisor.cols != cols) divisor = ColDivisor{cols, (uint64_t(1) << 32) / uint64_t(cols) + 1};
        const uint32_t q = uint32_t((uint64_t(n) * divisor.magic) >> 32);
        line = int(q) + 1;
        col = int(n - q * uint32_t(cols)) + 1;
        return;
    }
    line = int((number - 1) / cols + 1);
    col = int((number - 1) % cols + 1);
}

namespace {
bool isCol(int col) { return col >= 1 && col <= hd.colCount; }
}  // namespace

// Reads beyond the last col are allowed as for cells (they find what a deletion left); writes are not.
int columnWidth(int col) {
    PLEXO_ASSERT(col >= 1);
    return int(cellStoreRead(WIDTH_PLANE, col));
}
int columnStart(int col) {
    PLEXO_ASSERT(col >= 1);
    return int(cellStoreRead(START_PLANE, col));
}
uint16_t columnFormat(int col) {
    PLEXO_ASSERT(col >= 1);
    return uint16_t(cellStoreRead(FORMAT_PLANE, col));
}
bool setColumnWidth(int col, int width) {
    PLEXO_ASSERT(isCol(col));
    return cellStoreWrite(WIDTH_PLANE, col, uint32_t(width));
}
bool setColumnFormat(int col, uint16_t format) {
    PLEXO_ASSERT(isCol(col));
    return cellStoreWrite(FORMAT_PLANE, col, format);
}

void recomputeColumnStarts() {
    // Col 1 starts at 0, which is what a missing entry reads as.
    uint32_t start = 0;
    for (int c = 2; c <= hd.colCount + 1; ++c) {
        start += cellStoreRead(WIDTH_PLANE, c - 1);
        // Only a col added beyond the plane's nodes can miss its start, when memory ran out; it then
        // reads as 0 until the next recompute, and nothing stored is lost.
        (void)cellStoreWrite(START_PLANE, c, start);
    }
}

void setWidths(int c1, int c2, int width) {
    // Cols 1..colCount have their width entries from the worksheet's creation or their insertion.
    for (int c = c1; c <= c2; ++c) (void)setColumnWidth(c, width);
    recomputeColumnStarts();
    hd.changed = true;
}

// Reading beyond the last line or col finds what a shrinking command left there (nothing); writing there
// is a caller's fault.
Handle cellWord(int line, int col) {
    PLEXO_ASSERT(line >= 1 && col >= 1);
    return cellStoreRead(col + 2, line);
}
bool setCellWord(int line, int col, Handle word) {
    PLEXO_ASSERT(line >= 1 && line <= hd.lineCount && col >= 1 && col <= hd.colCount);
    return cellStoreWrite(col + 2, line, word);
}

}  // namespace sheet
