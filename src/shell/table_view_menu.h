// The table view's commands (EX1): the TABLE menu over the position screen, the data screen through the
// worksheet menu, and the minimum col width of a view.
#pragma once
#include <cstdint>

namespace shell {

// Asks for a table and runs its view until the user leaves it. True when the user chose "vutabl" (view
// another table), false on Esc and when the pick was cancelled or the table would not open.
bool tableViewMenu();

// The keys a view adds to its position and data screens (commands/table_view_commands.h), and Shift-F7,
// which writes the view's slice as a fact file. True when the key was one of them.
bool tableViewKey(uint8_t key);

// MODIFY widths in a table view: the table's minimum col width, then the data cols redrawn.
void tableViewWidthsCommand();

}  // namespace shell
