// DIF files (DF): a worksheet block written as a DIF table, and a DIF table read into the worksheet.
#pragma once
#include <string>
#include <string_view>

namespace interchange {

// The text of a number item's value: one digit, a point, 14 decimals, "E", the exponent's sign and its
// digits (two, three when it needs them), e.g. 1.23450000000000E+03; a leading "-" for negatives. False
// for a value that is no number (the undefined value, any not-a-number, an infinity).
[[nodiscard]] bool difNumberText(double value, std::string& out);

// Writes lines l1..l2, cols c1..c2 to name.dif, one tuple per line and one vector per col, through the
// safe save (asking "update file" when it exists). True when the file now holds the block; failures
// were reported by the file layer and leave any old file as it was.
[[nodiscard]] bool saveDif(std::string_view name, int l1, int c1, int l2, int c2);

// Reads name.dif into the worksheet with its first item at (l1, c1); items beyond line l2 or col c2 are
// read and dropped. A file that departs from the layout the writer produces shows "error reading dif
// file" and ends the load; a cell the worksheet finds no room for ends it with "out of memory, save and
// reload". The cells stored before either stay. False on any failure. What the load lost (texts cut,
// characters without a code page 437 form, items beyond the block) is reported after it.
[[nodiscard]] bool loadDif(std::string_view name, int l1, int c1, int l2, int c2);
// Replaces the worksheet by one of the file's tuples as lines and its longest tuple's items as cols (at
// least 1 each; counted, since other programs' VECTORS and TUPLES counts may be wrong) and loads the file into it; a file larger than a worksheet is refused with its size
// and the limit, a damaged one with "error reading dif file", and the worksheet then stays; a worksheet
// of that size that cannot be made says "out of memory, save and reload".
[[nodiscard]] bool loadDifReform(std::string_view name);

// The SAVE and LOAD menus' dif items: the file prompt with its block, the busy notice, the work, and the
// worksheet redrawn.
void saveDifCommand();
void loadDifCommand();

}  // namespace interchange
