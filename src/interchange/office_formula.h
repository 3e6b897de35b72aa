// Formulas between the office programs and the worksheet: an office formula (the .xlsx grammar, or the
// .ods grammar with its bracketed references) turned into a formula text the worksheet compiles, and a
// compiled formula turned back into the office programs' text. Only what both sides mean alike is
// translated: references, blocks, the arithmetic and comparison operators, text joining, and the common
// functions of the table in the .cpp; anything else is left untranslated (the caller keeps the value).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/cell_ref.h"

namespace office {

enum class Grammar : uint8_t { XLSX, ODS };

// A cell named as the office programs name it: "B7", "$B$7", "b7" (row and col from 0).
struct CellName {
    int32_t row = 0;
    int32_t col = 0;
    bool absoluteRow = false;
    bool absoluteCol = false;
};
// The whole text as one cell name; false for anything else (a sheet prefix, a range, a name).
[[nodiscard]] bool parseCellName(std::string_view text, CellName& name);
// The office name of a cell, with "$" before the absolute parts: (0, 27) gives "AB1".
std::string cellNameText(const CellName& name);

// The error values the office programs show ("#DIV/0!", "#N/A", "Err:502" ...).
bool isErrorText(std::string_view text);

// The worksheet's formula text for an office formula written in the cell (row, col) (from 0), for a
// sheet whose first cell lands on the worksheet's (originLine, originCol): relative references become
// offsets, absolute ones positions; textResult asks for a text formula ("@" first). False when the
// formula uses anything without a counterpart here; the text then is unspecified.
[[nodiscard]] bool officeToPlexo(std::string_view formula, Grammar grammar, int32_t row, int32_t col,
                                 int originLine, int originCol, bool textResult, std::string& out);

// A compiled formula of the worksheet as the office programs write it, without its leading "=" (and,
// for ODS, without "of:="): code and references as the cell at (line, col) stores them, in a sheet whose
// first cell is the worksheet's (originLine, originCol). False when it holds anything without a
// counterpart there (a table reference, a function of its own, a reference before the origin).
[[nodiscard]] bool plexoToOffice(const uint8_t* code, int codeLength, const sheet::CellRef* refs,
                                 int refCount, int line, int col, int originLine, int originCol,
                                 Grammar grammar, std::string& out);

}  // namespace office
