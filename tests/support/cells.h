// Numbers, texts and formulas put into worksheet cells through the model's value interface, and read
// back, for tests that drive the worksheet model and its commands without the keyboard.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/cell_flags.h"
#include "formula/compiler.h"
#include "formula/evaluator.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"

namespace testing_support {

// Stores a number with its flags; false when the store is refused (memory ran out).
inline bool storeNumberAt(int line, int col, double value, uint16_t flags = cell_flags::INPUT) {
    return sheet::storeNumberAt(line, col, value, flags) == sheet::StoreOutcome::STORED;
}

// Stores a text as a string cell (trailing blanks go, an empty text erases the cell); false when refused.
inline bool storeTextAt(int line, int col, std::string_view text, uint16_t flags = cell_flags::STRING_INPUT) {
    return sheet::storeTextAt(line, col, text, flags) == sheet::StoreOutcome::STORED;
}

// The same, for tests that need the store to succeed: a refusal fails the test.
inline void putNumber(int line, int col, double value, uint16_t flags = cell_flags::INPUT) {
    ASSERT_TRUE(storeNumberAt(line, col, value, flags)) << "number into [" << line << "," << col << "]";
}
inline void putText(int line, int col, std::string_view text, uint16_t flags = cell_flags::STRING_INPUT) {
    ASSERT_TRUE(storeTextAt(line, col, text, flags)) << "text into [" << line << "," << col << "]";
}

// A compile for a cell: what the compiler made, and the flags it set.
struct CompiledAt {
    formula::CompiledFormula compiled;
    uint16_t flags = 0;
};

// Compiles the source for the cell as formula entry does: a text without "@" that only reads as text is
// compiled a second time, then as a text formula. `flags` carries the format bits. Not ok when it does
// not compile.
inline CompiledAt compileAt(int line, int col, const std::string& source, uint16_t flags = 0) {
    PString<formula::MAX_FORMULA_TEXT> text(source);
    CompiledAt result;
    result.flags = flags;
    result.compiled = formula::compileText(text, line, col, result.flags);
    if (!result.compiled.ok) result.compiled = formula::compileText(text, line, col, result.flags);
    return result;
}

// Stores what compileAt made into the cell; false when the store is refused.
inline bool storeCompiledAt(int line, int col, const CompiledAt& c) {
    return formula::storeCompiledFormula(line, col, c.flags, c.compiled) == sheet::StoreOutcome::STORED;
}

// Evaluates the formula cell once.
inline void evaluateAt(int line, int col) { formula::evaluateCell(line, col, false); }

// Compiles, stores and evaluates the formula; false when it does not compile or cannot be stored.
inline bool enterFormula(int line, int col, const std::string& source, uint16_t flags = 0) {
    const CompiledAt c = compileAt(line, col, source, flags);
    if (!c.compiled.ok || !storeCompiledAt(line, col, c)) return false;
    evaluateAt(line, col);
    return true;
}

// The same, for tests that need the formula in place: a refusal fails the test.
inline void putFormula(int line, int col, const std::string& source, uint16_t flags = 0) {
    const CompiledAt c = compileAt(line, col, source, flags);
    ASSERT_TRUE(c.compiled.ok) << source;
    ASSERT_TRUE(storeCompiledAt(line, col, c)) << source;
    evaluateAt(line, col);
}

// The cell as read (flags, stored, empty, number, text).
inline sheet::CellValue loadAt(int line, int col) { return sheet::cellValue(line, col); }

inline double valueAt(int line, int col) { return loadAt(line, col).number; }

inline std::string textAt(int line, int col) { return loadAt(line, col).text.str(); }

// A cell the test expects to hold a string (a number fails the test): its text.
inline std::string stringAt(int line, int col) {
    const sheet::CellValue cell = loadAt(line, col);
    EXPECT_TRUE(cell.isText()) << "[" << line << "," << col << "]";
    return cell.text.str();
}

// A cell the test expects to hold a number (a string fails the test): its value.
inline double numberAt(int line, int col) {
    const sheet::CellValue cell = loadAt(line, col);
    EXPECT_FALSE(cell.isText()) << "[" << line << "," << col << "]";
    return cell.number;
}

// Whether the cell holds nothing at all.
inline bool emptyAt(int line, int col) { return !sheet::cellKind(line, col).stored; }

inline uint16_t flagsAt(int line, int col) { return sheet::cellKind(line, col).flags; }

// The cell as the display shows it (shownCell): a number formatted, a formula as its source while
// formulas are shown.
inline std::string shownAt(int line, int col) { return sheet::shownCell(line, col).text.str(); }

// The source of the formula cell, or "(no formula)".
inline std::string sourceAt(int line, int col) {
    PString<255> source;
    if (!sheet::formulaSourceAt(line, col, source)) return "(no formula)";
    return source.str();
}

}  // namespace testing_support
