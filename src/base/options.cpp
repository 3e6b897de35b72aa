// Global options (PMT): their storage and initial values.
#include "base/options.h"

namespace options {

bool colourPreference = false;
bool herculesPreference = false;
PString<80> searchOrder("a:");
PString<80> defaultDirectory;
PString<80> startDirectory;
PString<80> pagingDrive;
bool relRefAsPosition = false;
PString<8> printDevice("prn");

void resetOptions() {
    colourPreference = false;
    herculesPreference = false;
    searchOrder = "a:";
    defaultDirectory.clear();
    startDirectory.clear();
    pagingDrive.clear();
    relRefAsPosition = false;
    printDevice = "prn";
}

}  // namespace options
