// The typed and printed form of cell references (CO): "[line,col]" with absolute and relative parts.
#pragma once
#include <string>
#include <string_view>

#include "base/cell_ref.h"

namespace formula {

// Reads a reference at text[pos] (pos 0-based). A part is digits (absolute), "+" or "-" and digits (an
// offset from the base) or "r"/"R" and digits (relative, written as the position). No blanks inside.
// On success pos moves past the closing "]" and out holds the stored form: relative bits set, offsets
// for relative parts, positions for absolute ones. The resolved position must lie inside the worksheet
// (sheet::header().lineCount, sheet::header().colCount). On failure pos and out are unchanged.
[[nodiscard]] bool parseRef(std::string_view text, int& pos, int baseLine, int baseCol, sheet::CellRef& out);

// The printed form of a stored reference owned by the cell at (baseLine, baseCol): "[ERR]" when it is
// marked invalid or resolves outside the worksheet; relative parts print as "+n"/"-n", or as "r" and the
// position while options::get().relRefAsPosition is set.
std::string formatRef(sheet::CellRef stored, int baseLine, int baseCol);

}  // namespace formula
