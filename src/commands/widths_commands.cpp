// Col widths and string cells (DO): widths of a col range, widen and narrow, cols laid over the commas of
// line 1, and the rewriting of the texts of string cells.
#include <algorithm>
#include <string>

#include "base/cell_flags.h"
#include "commands/modify_commands.h"
#include "console/messages.h"
#include "console/screen.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"
#include "store/dimensions.h"

namespace sheet {
namespace {

constexpr int LINE_TEXT_LIMIT = 2048;

bool widthAllowed(int width) {
    if (width >= 1 && width <= MAX_WIDTH) return true;
    console::showMessage("column width zero or too big.");
    return false;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

bool setColumnWidths(int col1, int col2, int width) {
    if (col1 > col2) std::swap(col1, col2);
    if (col1 < 1 || col2 > header().colCount) {
        console::beep();
        return false;
    }
    if (!widthAllowed(width)) return false;
    setWidths(col1, col2, width);
    return true;
}

bool changeColumnWidth(int col, int delta) {
    if (col < 1 || col > header().colCount) {
        console::beep();
        return false;
    }
    int width = columnWidth(col) + delta;
    if (!widthAllowed(width)) return false;
    setWidths(col, col, width);
    return true;
}

bool alignColumns() {
    std::string text;
    lineText(1, 1, header().colCount, LINE_TEXT_LIMIT, text);
    int commas = int(std::count(text.begin(), text.end(), ','));
    if (commas == 0) return true;
    // Refused before anything is erased, so that a refusal leaves the worksheet as it was.
    if (commas > maxCols()) {
        console::showMessage("number of cols too big.");
        return false;
    }
    int line = 1, col = 0;
    while (nextNonEmptyCell(line, col)) eraseCell(line, col);
    if (commas > header().colCount) {
        if (!showMoveResult(insertCols(commas - header().colCount, header().colCount))) return false;
    } else if (commas < header().colCount) {
        if (!showMoveResult(deleteCols(commas + 1, header().colCount))) return false;
    }
    size_t start = 0;
    for (int i = 1; i <= commas; ++i) {
        size_t comma = text.find(',', start);
        int width = std::min(int(comma - start + 1), MAX_WIDTH);
        (void)setColumnWidth(i, width);  // cols 1..colCount have their width entries
        start = comma + 1;
    }
    recomputeColumnStarts();
    setChanged(true);
    return true;
}

void stringCells(StringMode mode, Block block) {
    if (block.line1 > block.line2) std::swap(block.line1, block.line2);
    if (block.col1 > block.col2) std::swap(block.col1, block.col2);
    for (int line = block.line1; line <= block.line2; ++line) {
        for (int col = block.col1; col <= block.col2; ++col) {
            if (!console::checkInterrupt()) return;
            const CellValue cell = cellValue(line, col);
            // Only constant texts that take input: no formulas, and no empty cells (which read as text).
            uint16_t kind =
                uint16_t(cell.flags & (cell_flags::STRING | cell_flags::INPUT | cell_flags::FORMULA));
            if (!cell.stored || kind != cell_flags::STRING_INPUT) continue;
            if (mode == StringMode::NUMBER) {
                // Typed again into the cell as a number; a text that is no number stays as it is.
                (void)storeTypedText(line, col, cell.text.view(), true,
                                     uint16_t(cell.flags & ~cell_flags::STRING));
                continue;
            }
            std::string t(trimmed(cell.text.view()));
            int length = int(t.size());
            int pad = 0;
            const int width = columnWidth(col);
            if (mode == StringMode::CENTER) pad = (width - length) / 2;
            if (mode == StringMode::RIGHT) pad = width - length;
            if (pad > 0) t.insert(0, size_t(pad), ' ');
            if (t == cell.text.view()) continue;
            // Without room the text stays as it was; the arena has told the user.
            (void)storeTextAt(line, col, t, cell.flags);
        }
    }
}

bool dimensionStrings(std::string_view dimension, Block block) {
    dimensions::Dimension dim;
    if (!dimensions::loadDimension(dimension, dim)) return false;
    if (block.line1 > block.line2) std::swap(block.line1, block.line2);
    if (block.col1 > block.col2) std::swap(block.col1, block.col2);
    int n = dimensions::elementCount(dim);
    int k = 0;
    for (int line = block.line1; line <= block.line2; ++line) {
        for (int col = block.col1; col <= block.col2; ++col) {
            if (!console::checkInterrupt()) return true;
            ++k;
            // An empty text erases the cell: the cells past the last element are emptied.
            std::string_view name = k <= n ? dimensions::elementName(dim, k) : std::string_view();
            if (storeTextAt(line, col, name) != StoreOutcome::STORED) return false;
        }
    }
    return true;
}

}  // namespace sheet
