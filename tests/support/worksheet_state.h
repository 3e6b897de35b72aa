// Everything of a worksheet and its tables that a change can touch, taken whole so that two moments can
// be compared: the shape, the default format, every col's width and format, every stored cell (its
// flags, the bits of its number, its text, its formula's source) and every cell of the open tables with
// their minimum col widths. In a table view the worksheet only frames the table: the tables alone count.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sheet/cell_values.h"
#include "sheet/table_view.h"
#include "sheet/worksheet.h"
#include "store/dimensions.h"
#include "store/paging_store.h"
#include "store/tables.h"

namespace testing_support {

struct CellState {
    uint16_t flags = 0;
    uint64_t bits = 0;  // the number, bit for bit (a NaN compares too)
    std::string text;
    std::string source;  // a formula's source, else empty
    bool operator==(const CellState&) const = default;
};

struct WorksheetState {
    int lines = 0, cols = 0, formatKind = 0, decimals = 0;
    std::string fileName;
    std::vector<std::pair<int, int>> colSettings;  // width and format word of each col
    std::map<std::pair<int, int>, CellState> cells;
    std::vector<uint64_t> tableCells;  // the cells of every open table, table by table in cell order
    std::vector<int> tableWidths;
    bool operator==(const WorksheetState&) const = default;
};

inline WorksheetState captureState() {
    WorksheetState s;
    const sheet::Header& h = sheet::header();
    s.formatKind = h.defaultFormatKind;
    s.decimals = h.defaultDecimals;
    if (!tableview::active()) {
        s.lines = h.lineCount;
        s.cols = h.colCount;
        s.fileName = h.fileName.str();
        for (int c = 1; c <= h.colCount; ++c)
            s.colSettings.emplace_back(sheet::columnWidth(c), sheet::columnFormat(c));
        int line = 1, col = 0;
        while (sheet::nextNonEmptyCell(line, col)) {
            if (line > h.lineCount) break;
            const sheet::CellValue v = sheet::cellValue(line, col);
            CellState c;
            c.flags = v.flags;
            std::memcpy(&c.bits, &v.number, sizeof c.bits);
            c.text = v.text.str();
            PString<255> source;
            if (sheet::formulaSourceAt(line, col, source)) c.source = source.str();
            s.cells[{line, col}] = c;
        }
    }
    const dimensions::Registry& r = dimensions::tableRegistry();
    for (int entry = 1; entry < r.count; ++entry) {
        Handle t = r.first[entry];
        if (t == dimensions::NOT_LOADED || t == dimensions::LOADING) continue;
        const tables::TableRecord& rec = *arena::at<tables::TableRecord>(t);
        uint32_t cells = 1;
        for (int d = 0; d < rec.dimCount; ++d) cells *= rec.extent[d];
        for (uint32_t i = 0; i < cells; ++i) {
            uint64_t bits = 0;
            paging::readCell(rec.base + i, &bits);
            s.tableCells.push_back(bits);
        }
        s.tableWidths.push_back(rec.minColumnWidth);
    }
    return s;
}

// The first thing in which two states differ, for a failure's message; empty when they are equal.
inline std::string firstDifference(const WorksheetState& a, const WorksheetState& b) {
    std::ostringstream o;
    if (a.lines != b.lines || a.cols != b.cols)
        o << "shape " << a.lines << "x" << a.cols << " / " << b.lines << "x" << b.cols;
    else if (a.formatKind != b.formatKind || a.decimals != b.decimals) o << "default format";
    else if (a.fileName != b.fileName) o << "file name " << a.fileName << " / " << b.fileName;
    else if (a.colSettings != b.colSettings) o << "col widths or formats";
    else if (a.tableCells != b.tableCells) o << "table cells";
    else if (a.tableWidths != b.tableWidths) o << "table widths";
    else if (a.cells != b.cells) {
        for (const auto& [at, cell] : a.cells) {
            auto it = b.cells.find(at);
            if (it == b.cells.end() || !(it->second == cell)) {
                o << "cell [" << at.first << "," << at.second << "] " << cell.text << cell.source << " / "
                  << (it == b.cells.end() ? std::string("(none)") : it->second.text + it->second.source);
                return o.str();
            }
        }
        for (const auto& [at, cell] : b.cells)
            if (!a.cells.count(at))
                o << "cell [" << at.first << "," << at.second << "] (none) / " << cell.text;
    }
    return o.str();
}

}  // namespace testing_support
