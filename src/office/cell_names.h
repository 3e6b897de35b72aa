// Cells as the office programs name them ("B7", "$B$7") and their error values: what the program's
// formula translation and the office module's readers and writer share.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace office {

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

}  // namespace office
