// The MODIFY menu (EX1): inserting, deleting, copying, moving, widths, erasing, sorting and string cells.
#pragma once

namespace shell {

// One command, then back to the worksheet menu. In a table view only copy and widths are offered.
void modifyMenu();

}  // namespace shell
