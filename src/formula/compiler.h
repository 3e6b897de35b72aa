// Formula compiler (CO): formula text to postfix code, a reference list and the placeholder text.
#pragma once
#include <cstdint>

#include "base/pstring.h"
#include "sheet/cell_values.h"
#include "sheet/formula_code.h"

namespace formula {

// What one compile produced. With ok the code, references and placeholder text are the compiled
// formula; without it they are whatever the parser had built when it stopped and must not be stored.
struct [[nodiscard]] CompiledFormula {
    bool ok = false;
    FormulaCode code;
    RefList refs;
    PlaceholderText placeholderText;
    // 1-based position of the character at which reading stopped (the caller limits it to 1..length+1).
    int readPosition = 1;
};

// Compiles `text` for the formula cell at (line0, col0). Trailing blanks are removed from `text` first.
// Sets or clears STRING, FORMULA and INPUT in `flags` and leaves the format bits alone. When the result
// is not ok and the text did not parse as a number formula but does as a text formula, `text` has gained
// a leading "@" (so the next compile treats it as text).
CompiledFormula compileText(PString<MAX_FORMULA_TEXT>& text, int line0, int col0, uint16_t& flags);

// Stores a successful compile into the cell at (line, col) with the flags compileText set (storeFormulaAt):
// REFUSED when the composed key is too long, NO_MEMORY when memory ran out; the cell is then unchanged.
[[nodiscard]] sheet::StoreOutcome storeCompiledFormula(int line, int col, uint16_t flags,
                                                       const CompiledFormula& compiled);

}  // namespace formula
