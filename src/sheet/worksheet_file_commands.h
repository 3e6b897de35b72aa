// Worksheet file (IO): the load and save commands, the start-up worksheet and the load of a named file
// with its message and start macro.
#pragma once
#include <string_view>

#include "sheet/worksheet_file.h"

namespace sheet {

// Loading a worksheet through the load command recalculates it. On at program start; the macro
// command that switches it sets it.
bool loadRecalc();
void setLoadRecalc(bool on);
// loadRecalc back on, as at start-up.
void resetWorksheetFileCommands();

// readWorksheet with the user able to break off with Esc, telling the user: "error loading" for a
// damaged file (a missing one has been reported by the file layer). On success, unless a macro is
// running, a cell named "ALT-@" starts its macro.
[[nodiscard]] bool loadWorksheet(std::string_view name, std::string_view ext);

// The commands of the LOAD and SAVE menus: the file prompt offering the worksheet's name, then the load
// or save. After a load the names index is rebuilt, the worksheet recalculated (the worksheet only while
// loadRecalc is on; the dimension worksheet always), the name becomes fileName, and the display returns
// to one window with the cursor on line 1, col 1. After a save the name becomes fileName.
void loadWorksheetCommand();
void saveWorksheetCommand();
void loadDimensionWorksheetCommand();
void saveDimensionWorksheetCommand();

// Start-up: loads "autoexec" as the worksheet, always recalculated, and makes it the remembered name.
[[nodiscard]] bool loadStartupWorksheet();

}  // namespace sheet
