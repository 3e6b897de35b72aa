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
#include "office/cell_names.h"

namespace office {

enum class Grammar : uint8_t { XLSX, ODS };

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
