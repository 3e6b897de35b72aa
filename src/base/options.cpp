// Global options (PMT): their storage and initial values.
#include "base/options.h"

namespace options {

namespace {
// The single copy of the settings. get() hands out a reference to it, so a caller that keeps the
// reference sees later changes.
Options state;
}

const Options& get() { return state; }

void setColourPreference(bool on) { state.colourPreference = on; }
void setHerculesPreference(bool on) { state.herculesPreference = on; }
// The text settings are copied into fixed-capacity strings: a path beyond 80 characters is cut
// without notice.
void setSearchOrder(std::string_view order) { state.searchOrder = order; }
void setDefaultDirectory(std::string_view path) { state.defaultDirectory = path; }
void setStartDirectory(std::string_view path) { state.startDirectory = path; }
void setPagingDrive(std::string_view path) { state.pagingDrive = path; }
void setRelRefAsPosition(bool on) { state.relRefAsPosition = on; }
void setPrintDevice(std::string_view device) { state.printDevice = device; }
void setAutoRecalc(bool on) { state.autoRecalc = on; }
void setUndoSteps(int steps) {
    // 1500 becomes 999 and -3 becomes 0, which keeps no undo steps.
    state.undoSteps = steps < 0 ? 0 : steps > MAX_UNDO_STEPS ? MAX_UNDO_STEPS : steps;
}
void setClassicScreen(bool on) { state.classicScreen = on; }
void setUtf8Output(bool on) { state.utf8Output = on; }

// Assigns in place, so references from get() stay valid.
void resetOptions() { state.reset(); }

}  // namespace options
