// Number formats (FT): the commands that set the format of cols, of a block and the global default.
#pragma once
#include <cstdint>
#include <optional>

namespace sheet {

// The PICK FORMAT menu: deflt (after a yes to "reset format to default") gives 0; fixed, dollar, commas
// and percnt ask the decimals (0..15, 2 offered); scient gives decimals 0. The chosen format word; none
// when the user cancelled (Esc, a no, or decimals outside 0..15).
std::optional<uint16_t> pickFormat();
// The PICK DEFAULT FORMAT menu: fixed, scient, dollar or commas, with the decimals as above (F1 is blank).
std::optional<uint16_t> pickDefaultFormat();

// "set format for cols: C1:C2", then PICK FORMAT: every col of the range gets the format word; redraws.
[[nodiscard]] bool formatColumnsCommand();
// "set format for block c1:c2", then PICK FORMAT: every number-valued cell of the block (constants and
// number formulas) gets the format in the low byte of its flags; strings and empty cells are left as they
// are. Redraws.
[[nodiscard]] bool formatBlockCommand();
// PICK DEFAULT FORMAT: sets defaultFormatKind and defaultDecimals; redraws.
[[nodiscard]] bool formatGlobalCommand();

}  // namespace sheet
