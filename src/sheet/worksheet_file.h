// Worksheet file (IO): saving and reading the worksheet as NAME.wrk (the dimension worksheet as NAME.diw).
// The commands that load and save it are in worksheet_file_commands.h.
//
// The file is a run of little-endian words, reals and counted texts: the header (lines, cols, default
// format kind and decimals), two words per col (width, format word), the number cells (cell number,
// flags, value) ended by FFFF, then one record per dictionary entry held by a cell (entry flags, key,
// data length, data padded to an even length, its cells in descending cell-number order, FFFF) in the
// dictionary's key order, and a closing FFFF. Formula results are not kept: they are recalculated.
#pragma once
#include <string>
#include <string_view>

#include "files/file_rec.h"

namespace sheet {

inline constexpr std::string_view STARTUP_WORKSHEET = "autoexec";

// Asked between the records of a load: false when the user broke off.
using GoOnCheck = bool (*)();

// Writes the worksheet to name + ext through the safe save: asks "update file: " when the file exists
// (unless confirm is cleared: the caller has asked already), and replaces it only when everything was
// written. True on success: changed is cleared. On failure
// (reported by the file layer, or "no" to the question) the old file is untouched, no backup file is
// left and the cells are as before. Once writing began the names index is rebuilt and orderDirty set
// whatever the outcome: the save borrows the words both of them keep.
[[nodiscard]] bool saveWorksheet(std::string_view name, std::string_view ext, bool confirm = true);
// The worksheet's file image written to rec (open for writing); errors stay on the record. Borrows the
// words the names index and the recalculation order keep: the index is rebuilt, orderDirty set.
void writeWorksheetImage(files::FileRec& rec);
// The image written to the file at path (as the file system names it) through the safe save, without a
// question, leaving the register, the cell walk and the change flags as they were (a recovery of the
// session): true when the file now holds it.
[[nodiscard]] bool snapshotWorksheet(const std::string& path);

enum class LoadOutcome {
    LOADED,
    NOT_OPENED,  // the file layer has reported why; nothing changed
    DAMAGED,     // "error loading" is the caller's to show
    NO_MEMORY,   // the new worksheet or a cell found no room: "out of memory" is the caller's to show
};
struct [[nodiscard]] LoadResult {
    LoadOutcome outcome = LoadOutcome::LOADED;
    std::string path;  // LOADED: the file read, as the system names it
    explicit operator bool() const { return outcome == LoadOutcome::LOADED; }
};

// Reads name + ext into a new worksheet of the file's size. A missing file is reported by the file
// layer and changes nothing; so does a header of impossible sizes (DAMAGED). A worksheet of the file's
// size that cannot be made gives NO_MEMORY, with the smaller worksheet createWorksheet left. Any later
// failure keeps what was read so far in the new worksheet and stops the load: a cell (or a col entry)
// the store found no room for gives NO_MEMORY; a read error, goOn saying false or a damaged record gives
// DAMAGED. The worksheet's fileName is kept; setting it is the command's. On success
// changed is cleared. Without goOn the load is never broken off.
LoadResult readWorksheet(std::string_view name, std::string_view ext, GoOnCheck goOn = nullptr);
// The same from a file already open for reading (closed on every path).
LoadResult readWorksheetFrom(files::FileRec& rec, GoOnCheck goOn = nullptr);

}  // namespace sheet
