// The file named on the command line (MN): opened in the first worksheet of the run, whatever its kind.
#pragma once
#include <string>

namespace shell {

// Opens path (without its extension ext, ".wrk", ".csv", ...) in the worksheet just made. A worksheet
// given with a directory is opened there, and Plexo works in that directory from then on (said on the
// message line), so that its dimensions and tables are found beside it. Any other kind replaces the
// worksheet by one of the file's size and reads the file into it: .csv, .tsv and .cma as comma- or
// tab-separated values (numbers as numbers), .wks with its widths and formats, .dif by its header's
// counts, .txt a line a line in cols of 72, .dbf a field a col. A failure was reported.
void openFileAtStart(const std::string& path, const std::string& ext);
// A worksheet in another directory (path as typed, code page 437): Plexo works there from then on (as
// after MODIFY DRIVE) and says so. The name left once the directory is taken off (all of path when the
// change failed, which was reported).
std::string enterDirectoryOf(const std::string& path);

}  // namespace shell
