// Formula compiler (CO): formula text to postfix code, a reference list and the placeholder text.
#pragma once
#include <cstdint>

#include "formula/formula_code.h"
#include "base/pstring.h"

namespace formula {

// Outputs of the last successful compile (module state; the compiler is not reentrant).
extern FormulaCode compiledCode;
extern RefList compiledRefs;
extern PlaceholderText placeholderText;
// 1-based position of the character at which reading stopped (the caller limits it to 1..length+1).
extern int readPosition;

// Compiles `text` for the formula cell at (line0, col0). Trailing blanks are removed from `text` first.
// Sets or clears STRING, FORMULA and INPUT in `flags` and leaves the format bits alone. True: the
// outputs above hold the compiled formula. False: nothing usable was produced; when the text did not
// parse as a number formula but does as a text formula, `text` has gained a leading "@" (so the next
// compile treats it as text).
bool compileText(PString<MAX_FORMULA_TEXT>& text, int line0, int col0, uint16_t& flags);

// Compiles sheet::formulaText for the cell at (sheet::curLine, sheet::curCol), setting the bits of
// sheet::curFlags as compileText does.
bool compileFormula();

// Stores the last successful compile into the cell at (sheet::curLine, sheet::curCol) with
// sheet::curFlags. False when the composed key is too long or memory ran out; the cell is unchanged.
bool storeCompiledFormula();

}  // namespace formula
