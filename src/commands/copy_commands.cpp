// Copies and erasing (DO): a source block repeated over a destination, formulas re-encoded for their new
// cells, values copied as constants, and the erasing of a block.
#include <algorithm>
#include <cstring>

#include "base/cell_flags.h"
#include "commands/modify_commands.h"
#include "console/messages.h"
#include "console/screen.h"
#include "formula/evaluator.h"
#include "sheet/cell_values.h"
#include "sheet/formula_code.h"
#include "sheet/table_view.h"
#include "sheet/worksheet.h"

namespace sheet {
namespace {

bool inside(const Block& b, int line, int col) {
    return line >= b.line1 && line <= b.line2 && col >= b.col1 && col <= b.col2;
}

Block ordered(Block b) {
    if (b.line1 > b.line2) std::swap(b.line1, b.line2);
    if (b.col1 > b.col2) std::swap(b.col1, b.col2);
    return b;
}

bool withinWorksheet(const Block& b) {
    return b.line1 >= 1 && b.col1 >= 1 && b.line2 <= header().lineCount && b.col2 <= header().colCount;
}

// Stores the formula of the record at (line, col) with every reference kept as it is stored: relative
// parts move with the cell, absolute parts stay. One that ends outside the worksheet becomes invalid.
// Then evaluates that cell alone.
void copyFormula(const FormulaRecord* rec, int line, int col) {
    Handle entry = rec->formula;
    int n = std::min(formulaRefCount(entry), formula::MAX_REFS);
    CellRef refs[formula::MAX_REFS];
    for (int i = 0; i < n; ++i) {
        CellRef r = formulaRef(entry, i);
        CellRef a = resolveRef(r, line, col);
        if (a.line < 1 || a.line > header().lineCount || a.col < 1 || a.col > header().colCount) r.refFlags |= REF_INVALID;
        refs[i] = r;
    }
    if (storeFormulaCopyAt(line, col, rec->flags, entry, refs, n) != StoreOutcome::STORED) return;
    setResultsStored(false);
    // A copy never writes into tables; the rest of the worksheet waits for a recalculation.
    formula::setTableWrites(false);
    formula::evaluateCell(line, col, false);
}

void copyCell(int fromLine, int fromCol, int line, int col, bool valuesOnly) {
    // A table view copies between table cells; its worksheet holds none.
    if (tableview::active()) {
        (void)tableview::copyViewCell(fromLine, fromCol, line, col);  // a cell that takes nothing is passed by
        return;
    }
    CellValue cell = cellValue(fromLine, fromCol);
    if (!cell.stored) {
        eraseCell(line, col);
        return;
    }
    if (!valuesOnly && cell.isFormula()) {
        copyFormula(formulaRecord(cellWord(fromLine, fromCol)), line, col);
        return;
    }
    // The value as a constant, without the source's format. A text formula without a result is an
    // empty text, which empties the cell.
    if (valuesOnly) cell.flags = cell.isText() ? cell_flags::STRING_INPUT : cell_flags::INPUT;
    // A store that found no room leaves the cell as it was; the arena has told the user.
    if (cell.isText()) (void)storeTextAt(line, col, cell.text.view(), cell.flags);
    else (void)storeNumberAt(line, col, cell.number, cell.flags);
}

// Repeats the source over the destination as often as it fits whole, down and across, skipping the
// destination cells that lie in the source. Cells that would land below lastLine are left out.
void copyRepeated(const Block& source, const Block& dest, bool valuesOnly, int lastLine) {
    int height = source.line2 - source.line1 + 1;
    int width = source.col2 - source.col1 + 1;
    int down = (dest.line2 - dest.line1 + 1) / height;
    int across = (dest.col2 - dest.col1 + 1) / width;
    for (int i = 0; i < down; ++i) {
        for (int j = 0; j < across; ++j) {
            for (int line = source.line1; line <= source.line2; ++line) {
                int toLine = dest.line1 + i * height + (line - source.line1);
                if (toLine > lastLine) continue;
                for (int col = source.col1; col <= source.col2; ++col) {
                    int toCol = dest.col1 + j * width + (col - source.col1);
                    if (inside(source, toLine, toCol)) continue;
                    if (!console::checkInterrupt() || arena::freeKB() < 1) return;
                    copyCell(line, col, toLine, toCol, valuesOnly);
                }
            }
        }
    }
}

}  // namespace

bool copyBlock(Block source, Corner dest, Corner destEnd, bool valuesOnly) {
    source = ordered(source);
    if (!withinWorksheet(source)) {
        console::beep();
        return false;
    }
    Block target;
    if (destEnd.line >= 1) {
        target = ordered(Block{dest.line, dest.col, destEnd.line, destEnd.col});
    } else {
        target = Block{dest.line, dest.col, dest.line + source.line2 - source.line1,
                       dest.col + source.col2 - source.col1};
    }
    if (!withinWorksheet(target)) {
        console::showMessage("attempting to copy ouside worksheet");
        return false;
    }
    copyRepeated(source, target, valuesOnly, header().lineCount);
    return true;
}

bool copyLines(int line1, int line2, int destLine, int destEnd) {
    if (line1 > line2) std::swap(line1, line2);
    if (line1 < 1 || line2 > header().lineCount || destLine < 1) {
        console::beep();
        return false;
    }
    Block source{line1, 1, line2, header().colCount};
    Block target{destLine, 1, destEnd >= 1 ? destEnd : destLine + line2 - line1, header().colCount};
    target = ordered(target);
    // Lines below the last one could never be reached; they are not copied.
    copyRepeated(source, target, false, header().lineCount);
    return true;
}

void eraseBlock(Block block) {
    block = ordered(block);
    int lastLine = std::min(block.line2, header().lineCount);
    for (int col = std::max(block.col1, 1); col <= std::min(block.col2, header().colCount); ++col) {
        for (int line = cellStoreNextIndex(col + 2, std::max(block.line1, 1)); line >= 0 && line <= lastLine;
             line = cellStoreNextIndex(col + 2, line + 1)) {
            eraseCell(line, col);
        }
    }
    setChanged(true);
    setOrderDirty(true);
    setRecalcNeeded(true);
}

}  // namespace sheet
