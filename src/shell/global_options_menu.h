// Global options menu (PMT): SET/SAVE GLOBAL DEFAULT OPTIONS, reached from the main menu.
#pragma once

namespace options {

// The menu, offered again after each item until Esc or "save".
void globalOptionsMenu();
// SHOW RELATIVE REFERENCES AS: absol shows relative references as positions, reltv as offsets; the
// screen is redrawn afterwards, also after Esc.
void relRefMenu();

}  // namespace options
