// Worksheet-program files (WK): the cells of a NAME.wks file read into a block of the worksheet, or into a
// new worksheet shaped to the file. Formulas come over as their last computed values; nothing is written.
#pragma once
#include <cstdint>
#include <string_view>

namespace interchange {

// The number format (kind * 16 + decimals) of a cell's format byte: 0xFF is the default (0); otherwise
// the low 4 bits are the decimals and bits 4 to 6 the type: fixed, scientific, currency (dollar),
// percent and comma (commas) give kinds 1, 2, 3, 5 and 4, every other type kind 0.
uint16_t wksFormat(uint8_t formatByte);

// Reads name.wks into the worksheet with row 0, column 0 at (l1, c1); cells beyond line l2 or col c2
// are read and dropped, range and column-width records ignored. Numbers go only into cells that take
// input (constants and empty cells), labels are entered as if typed, so the worksheet's formulas stay.
// The reading stops quietly at an end-of-file record, the end of the file, or low memory; a cell the
// worksheet finds no room for stops it with "out of memory, save and reload". What was stored before
// stays. False when the file could not be opened (reported by the file layer) or a cell found no room.
[[nodiscard]] bool loadWksBlock(std::string_view name, int l1, int c1, int l2, int c2);

// Replaces the worksheet by one of the file's range (its lines and cols, at least 1 each) and loads the
// file's column widths, numbers with their formats and labels from line 1, col 1; afterwards the col
// starts and the names index are rebuilt. Stops as loadWksBlock does, quietly when the range is larger
// than a worksheet may be, with "out of memory, save and reload" when the worksheet cannot be made
// (cells before the range record, or in a file without one, are dropped). False when the file could not
// be opened or memory ran out.
[[nodiscard]] bool loadWksReform(std::string_view name);

// The LOAD .WKS FILE menu's items: block asks the file and the block, reform asks to give up the changes
// (when there are any) and the file; both put the busy notice up and redraw the worksheet afterwards,
// reform with the cursor on line 1, col 1.
void loadWksBlockCommand();
void loadWksReformCommand();

}  // namespace interchange
