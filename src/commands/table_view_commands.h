// Table view commands (TB): the keys a table view adds to its screens. Shift-F2 opens or closes the total
// on the cursor's line (on the position screen: the element under the cursor), Shift-F3 the total of the
// cursor's col, Shift-F4 lists only the leaves and Shift-F5 only the totals (pressed again: every
// element), Shift-F6 spreads a value onto the total under the cursor.
#pragma once
#include <cstdint>

#include "backend/keys.h"

namespace tableview {

constexpr uint8_t K_OPEN_LINE = console::K_SHIFT_F1 + 1;    // Shift-F2
constexpr uint8_t K_OPEN_COL = console::K_SHIFT_F1 + 2;     // Shift-F3
constexpr uint8_t K_LEAVES = console::K_SHIFT_F1 + 3;       // Shift-F4
constexpr uint8_t K_TOTALS = console::K_SHIFT_F1 + 4;       // Shift-F5
constexpr uint8_t K_SPREAD = console::K_SHIFT_F1 + 5;       // Shift-F6
constexpr uint8_t K_WRITE_FACTS = console::K_SHIFT_F1 + 6;  // Shift-F7 (the fact files take it)

// The data screen's keys: true when the key was one of them (done, or refused with a beep), the screen
// then redrawn. The leaves and totals keys list so each of the lines' and the cols' dimensions that has
// such elements (when each has that listing already, every element again).
bool dataScreenKey(uint8_t key);
// The position screen's: the open key on the element under the cursor, the leaves and totals keys for the
// cursor col's dimension.
bool positionScreenKey(uint8_t key);

}  // namespace tableview
