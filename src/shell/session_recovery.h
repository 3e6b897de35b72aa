// The session's recovery (MN): the unsaved work of the terminal program kept where it survives a closed
// terminal or a crash. The recovery is a directory of the session's own in the directory the session
// works in (".plexo.ID.$recover$", see files/own_files.h), held locked while the session runs:
//
//   info        what it holds, as text lines: "plexo recovery", "mode worksheet|dimension|tables",
//               "name " and the worksheet's name (code page 437, may be empty), "file " and the path
//               of the worksheet's file (may be empty), then "table NAME<tab>FILE<tab>IMAGE" for each
//               changed table
//   sheet.wrk   the worksheet (sheet.diw: the dimension worksheet), in the layout of a worksheet file
//   tableK.tab  each changed table, in the layout of a table file
//
// It is written while the user is idle (at most every recovery interval, and only after keys came; at
// once when the worksheet or the tables it holds were saved since) and when the program is ended by a
// signal, always quietly: a recovery that cannot be written stops no work. It is removed once nothing is left unsaved, when the user leaves the worksheet, and at exit. The
// next start offers it (startup_offers.h). Nothing of it goes into any file of the user's.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "store/tables.h"

namespace shell {

inline constexpr std::chrono::seconds RECOVERY_INTERVAL{30};

// The terminal program keeps a recovery from now on, in the directory it works in when the recovery is
// first written.
void startRecovery();
// The session ends: its recovery goes, and none is kept any more.
void endRecovery();
// Installed as the keyboard's idle hook: writes the recovery when it is due, removes it when nothing is
// left unsaved.
void recoveryIdle();
// The user left the worksheet (or the table view): what was unsaved was given up, its recovery goes.
void recoveryTurnEnded();
// Writes the recovery now, whatever the interval, when anything is unsaved (the program is being ended).
void writeRecoveryNow();
// The path of the session's recovery, empty while there is none (tests).
const std::string& recoveryPath();
// Tests: the least time between two writes of the recovery.
void setRecoveryInterval(std::chrono::milliseconds interval);
// No recovery kept, nothing written yet (the program-state reset).
void resetRecovery();

// What a recovery holds, as read from its info.
struct Recovery {
    std::string path;       // the recovery's directory
    std::string mode;       // "worksheet", "dimension" or "tables"
    std::string name;       // the worksheet's name as the prompts show it
    std::string file;       // the worksheet's file, as the file system names it
    std::string sheet;      // the worksheet's image ("" for "tables")
    std::vector<tables::ChangedTable> tables;
};
// Reads the recovery at path; false when it is none or damaged.
[[nodiscard]] bool readRecovery(const std::string& path, Recovery& recovery);
// Removes a recovery of an ended session.
void removeRecovery(const std::string& path);

}  // namespace shell
