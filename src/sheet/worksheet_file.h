// Worksheet file (IO): saving and loading the worksheet as NAME.wrk (the dimension worksheet as NAME.diw),
// and the load and save commands.
//
// The file is a run of little-endian words, reals and counted texts: the header (lines, cols, default
// format kind and decimals), two words per col (width, format word), the number cells (cell number,
// flags, value) ended by FFFF, then one record per dictionary entry held by a cell (entry flags, key,
// data length, data padded to an even length, its cells in descending cell-number order, FFFF) in the
// dictionary's key order, and a closing FFFF. Formula results are not kept: they are recalculated.
#pragma once
#include <string_view>

namespace sheet {

inline constexpr std::string_view WORKSHEET_EXT = ".wrk";
inline constexpr std::string_view DIMENSION_WORKSHEET_EXT = ".diw";
inline constexpr std::string_view STARTUP_WORKSHEET = "autoexec";

// Loading a worksheet through the load command recalculates it. On at program start; the macro
// command that switches it sets it.
extern bool loadRecalc;

// Writes the worksheet to name + ext through the safe save: asks "update file: " when the file exists,
// and replaces it only when everything was written. True on success: changed is cleared. On failure
// (reported by the file layer, or "no" to the question) the old file is untouched, no backup file is
// left and the cells are as before. Once writing began the names index is rebuilt and orderDirty set
// whatever the outcome: the save borrows the words both of them keep.
bool saveWorksheet(std::string_view name, std::string_view ext);

// Reads name + ext into a new worksheet of the file's size. A missing file is reported by the file
// layer and changes nothing; so does a header of impossible sizes (shown as "error loading"). Any later
// failure (a read error, a user break, a damaged record, memory running out) shows "error loading",
// keeps what was read so far in the new worksheet and returns false. The worksheet's fileName is kept;
// setting it is the command's. On success changed is cleared and, unless a macro is running, a cell
// named "ALT-@" starts its macro.
bool loadWorksheet(std::string_view name, std::string_view ext);

// The commands of the LOAD and SAVE menus: the file prompt offering the worksheet's name, then the load
// or save. After a load the names index is rebuilt, the worksheet recalculated (the worksheet only while
// loadRecalc is on; the dimension worksheet always), the name becomes fileName, and the display returns
// to one window with the cursor on line 1, col 1. After a save the name becomes fileName.
void loadWorksheetCommand();
void saveWorksheetCommand();
void loadDimensionWorksheetCommand();
void saveDimensionWorksheetCommand();

// Start-up: loads "autoexec" as the worksheet, always recalculated, and makes it the remembered name.
bool loadStartupWorksheet();

}  // namespace sheet
