// Numbers, texts and formulas put into worksheet cells through the cell register, and read back, for
// tests that drive the worksheet model and its commands without the keyboard.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/cell_flags.h"
#include "formula/compiler.h"
#include "formula/evaluator.h"
#include "sheet/worksheet.h"

namespace testing_support {

// Points the register at the cell.
inline void pointAt(int line, int col) {
    sheet::moveTo(line, col);
}

// Stores a number with its flags; false when the store is refused (memory ran out).
inline bool storeNumberAt(int line, int col, double value, uint16_t flags = cell_flags::INPUT) {
    pointAt(line, col);
    sheet::setCurValue(value);
    sheet::setCurFlags(flags);
    return sheet::storeNumber();
}

// Stores a text as a string cell (trailing blanks go, an empty text erases the cell); false when refused.
inline bool storeTextAt(int line, int col, std::string_view text, uint16_t flags = cell_flags::STRING_INPUT) {
    pointAt(line, col);
    sheet::setCurText(text);
    sheet::setCurFlags(flags);
    return sheet::storeString();
}

// The same, for tests that need the store to succeed: a refusal fails the test.
inline void putNumber(int line, int col, double value, uint16_t flags = cell_flags::INPUT) {
    ASSERT_TRUE(storeNumberAt(line, col, value, flags)) << "number into [" << line << "," << col << "]";
}
inline void putText(int line, int col, std::string_view text, uint16_t flags = cell_flags::STRING_INPUT) {
    ASSERT_TRUE(storeTextAt(line, col, text, flags)) << "text into [" << line << "," << col << "]";
}

// Compiles the source for the cell as formula entry does: a text without "@" that only reads as text is
// compiled a second time, then as a text formula. `flags` carries the format bits. Not ok when it does
// not compile.
inline formula::CompiledFormula compileAt(int line, int col, const std::string& source, uint16_t flags = 0) {
    pointAt(line, col);
    sheet::setCurFlags(flags);
    sheet::setFormulaText(source);
    formula::CompiledFormula compiled = formula::compileFormula();
    if (!compiled.ok) compiled = formula::compileFormula();
    return compiled;
}

// Evaluates the formula cell once.
inline void evaluateAt(int line, int col) {
    pointAt(line, col);
    formula::evaluateCell(false);
}

// Compiles, stores and evaluates the formula; false when it does not compile or cannot be stored.
inline bool enterFormula(int line, int col, const std::string& source, uint16_t flags = 0) {
    const formula::CompiledFormula compiled = compileAt(line, col, source, flags);
    if (!compiled.ok || !formula::storeCompiledFormula(compiled)) return false;
    evaluateAt(line, col);
    return true;
}

// The same, for tests that need the formula in place: a refusal fails the test.
inline void putFormula(int line, int col, const std::string& source, uint16_t flags = 0) {
    const formula::CompiledFormula compiled = compileAt(line, col, source, flags);
    ASSERT_TRUE(compiled.ok) << source;
    ASSERT_TRUE(formula::storeCompiledFormula(compiled)) << source;
    evaluateAt(line, col);
}

// Loads the cell into the register (curWord, curFlags, curValue, curText, curEmpty).
inline void loadAt(int line, int col) {
    pointAt(line, col);
    sheet::loadCell();
}

inline double valueAt(int line, int col) {
    loadAt(line, col);
    return sheet::reg().curValue;
}

inline std::string textAt(int line, int col) {
    loadAt(line, col);
    return sheet::reg().curText.str();
}

// A cell the test expects to hold a string (a number fails the test): its text.
inline std::string stringAt(int line, int col) {
    loadAt(line, col);
    EXPECT_TRUE(sheet::reg().curFlags & cell_flags::STRING) << "[" << line << "," << col << "]";
    return sheet::reg().curText.str();
}

// A cell the test expects to hold a number (a string fails the test): its value.
inline double numberAt(int line, int col) {
    loadAt(line, col);
    EXPECT_FALSE(sheet::reg().curFlags & cell_flags::STRING) << "[" << line << "," << col << "]";
    return sheet::reg().curValue;
}

// Whether the cell holds nothing at all.
inline bool emptyAt(int line, int col) {
    loadAt(line, col);
    return sheet::reg().curWord == 0;
}

inline uint16_t flagsAt(int line, int col) {
    pointAt(line, col);
    sheet::loadFlags();
    return sheet::reg().curFlags;
}

// The cell as the display shows it (cellText): a number formatted, a formula as its source while formulas
// are shown.
inline std::string shownAt(int line, int col) {
    pointAt(line, col);
    sheet::cellText();
    return sheet::reg().curText.str();
}

// The source of the formula cell, or "(no formula)".
inline std::string sourceAt(int line, int col) {
    pointAt(line, col);
    if (!sheet::formulaSource()) return "(no formula)";
    return sheet::reg().formulaText.str();
}

}  // namespace testing_support
