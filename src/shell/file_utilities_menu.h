// File utilities (SF): the FILE UTILITIES menu (erase, copy, rename) and the MODIFY DRIVE menu
// (default directory, secondary search order, paging location).
#pragma once

namespace files {

// Each command asks the file type first; after it the screen is redrawn and the menu offered again
// until Esc.
void fileUtilitiesMenu();
// Repeated until Esc.
void modifyDriveMenu();

}  // namespace files
