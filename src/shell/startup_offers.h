// What the start of the terminal program offers about work that ended sessions left behind (MN), in each
// directory it looks at (the one it works in, the start-up one, the one of a worksheet named on the
// command line):
//
// - a save that was interrupted after its new contents were complete: the menu "..older ..newer ..both  "
//   titled "a save of NAME.EXT was interrupted" keeps the older file (the new contents go), takes the
//   newer (they take the file's place), or keeps both (the newer under NAME~N.EXT, named in a message);
//   Esc decides later. The unfinished new contents of ended sessions are removed without a word.
// - a dimension worksheet and its dimension file whose save was interrupted between the two: the message
//   "NAME.dix may not match NAME.diw: save interrupted", then the question "compile NAME.dix
//   again from NAME.diw".
// - a session's recovery (session_recovery.h): the menu "..recovr..delete..later " titled "unsaved work
//   of an ended session: NAME.wrk" ("the work of a new worksheet", "changes to tables"). recovr writes
//   the changed tables back to their files (asking "update file" for each) and gives the worksheet to the
//   first turn; delete removes the recovery; later (or Esc) keeps it for another start. With a worksheet
//   named on the command line only its own recoveries are offered, and only one worksheet can be taken.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "shell/session_recovery.h"

namespace shell {

// Offers, for each directory in turn, what the ended sessions left there. openFile: the worksheet file
// named on the command line (as the file system names it), or empty. Returns the recovery whose
// worksheet the first turn is to take, if the user chose one.
std::optional<Recovery> offerLeftWork(const std::vector<std::string>& directories,
                                      const std::string& openFile);

}  // namespace shell
