// The office programs' workbooks (.xlsx, .ods) on the worksheet: one sheet of a workbook loaded into a new
// worksheet of its size or into a block, a block saved as a workbook of one sheet, and the menu items.
//
// Loading: numbers exactly; texts from UTF-8 through the code page mapping of CSV, cut to 72 characters;
// TRUE and FALSE as 1 and 0; errors (and =NA()) as the undefined value; dates and times as day numbers
// from 1 January 1960 with the day's fraction; formulas that use only references, blocks, the operators
// and the functions both sides share become formulas here, showing the workbook's value until the next
// recalculation; any other formula brings its value. What a load loses is reported once after it.
//
// Saving: numbers with the digits that read back the same; texts in UTF-8; the undefined value as the
// formula NA(); formulas as the office programs write them, with their values, where every part has a
// counterpart there, else their values.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/file_kinds.h"

namespace interchange {

// kind is file_kinds::XLSX or file_kinds::ODS. sheet names the sheet (letter case ignored); empty: the
// first. Every load refuses a damaged file ("error reading xlsx file" / "error reading ods file") and a
// missing sheet ("no sheet NAME in the file") and changes nothing then.

// Replaces the worksheet by one with the sheet's lines and cols (at least 1 each) and loads the sheet
// into it; a sheet larger than a worksheet may be is refused with its size and the limit.
[[nodiscard]] bool loadOfficeReform(std::string_view name, const file_kinds::FileKind& kind,
                                    std::string_view sheet);
// Loads the sheet into the worksheet with its first cell at (l1, c1); cells beyond line l2 or col c2 are
// dropped (and reported). Absolute references of formulas move with the block.
[[nodiscard]] bool loadOfficeBlock(std::string_view name, const file_kinds::FileKind& kind,
                                   std::string_view sheet, int l1, int c1, int l2, int c2);
// Writes lines l1..l2, cols c1..c2 as a workbook of one sheet through the safe save (asking "update
// file" when it exists). True when the file now holds the block; formulas written as their values are
// reported ("2 formulas written as values").
[[nodiscard]] bool saveOffice(std::string_view name, const file_kinds::FileKind& kind, int l1, int c1, int l2,
                              int c2);

// The LOAD menu's office item: the format ("..xlsx  ..ods   "), block or reform, the file, the sheet
// from a pick list when the workbook has more than one; the SAVE menu's: the format, the file and the
// block.
void loadOfficeCommand();
void saveOfficeCommand();

}  // namespace interchange
