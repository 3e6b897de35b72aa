// Global options (PMT): the installation settings every Part reads, with their values before any are read.
#pragma once
#include "base/pstring.h"

namespace options {

extern bool colourPreference;
extern bool herculesPreference;
extern PString<80> searchOrder;
extern PString<80> defaultDirectory;
extern PString<80> startDirectory;
// A directory for the paging file; empty or a bare drive means the current directory.
extern PString<80> pagingDrive;
extern bool relRefAsPosition;
extern PString<8> printDevice;

// Back to the values before the preferences file is read (start-up; tests).
void resetOptions();

}  // namespace options
