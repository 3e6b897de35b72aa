// The worksheet menu (EX1): the key loop shared by the worksheet and its commands, and CHANGE DISPLAY.
#pragma once
#include <string_view>

namespace shell {

// The title the table view shows in place of "WORKSHEET: " while it runs the worksheet menu.
void setTableViewTitle(std::string_view title);
// Back to the start: no table view title, RECALC not shown.
void resetWorksheetMenu();

// Runs the worksheet (main menu F1 and F3, the table view's data screen) until the user leaves it.
// Every key goes first to the cursor and to cell entry; the rest picks a command.
void worksheetMenu();
// The CHANGE DISPLAY menu: one command, then back.
void displayMenu();

}  // namespace shell
