// The INPUT OUTPUT menu (EX1): loading, saving, printing, the data base save, drives, the record-driven
// import and the file utilities, with its LOAD and SAVE menus.
#pragma once

namespace shell {

// One command, then back to the worksheet menu. In a table view only print and dbsave are offered.
void inputOutputMenu();

}  // namespace shell
