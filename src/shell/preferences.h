// Preferences file (PMT): the installation settings read at start-up from "plx.prf" in the start-up
// directory and saved there on request; the start-up and default directories.
#pragma once
#include <string_view>

namespace options {

// Start-up: every setting back to its initial value, the start-up directory recorded (it becomes the
// default directory), then the preferences file read if there is one (a missing file is no error; an
// "od" line changes the directory), then the display attributes selected.
void readPreferences();
// Forgets the start-up directory recorded by readPreferences (start-up; tests).
void resetPreferences();
// Writes the six lines of the preferences file into the start-up directory through the safe save
// (asking before it replaces the file), then goes back to the default directory, whatever happened.
void savePreferences();
// The command line's settings for this run alone: the print device of --print-device, the classic screen
// of --classic, and the directory of the worksheet it names (the program has entered it). They are in
// force at once, but savePreferences writes what the file had for each of them unless the option was set
// to another value since.
void setPrintDeviceForRun(std::string_view device);
void setClassicScreenForRun();
void setDirectoryForRun(std::string_view path);
// Changes back to the directory that was current at start-up; false after a reported error.
[[nodiscard]] bool returnToStartDirectory();
// Changes to defaultDirectory; false after a reported error.
[[nodiscard]] bool changeToDefaultDirectory();

}  // namespace options
