// Worksheet display (SC): write access to the windows for the display, cursor and cell entry code of the
// worksheet itself. Everyone else reads them through display.h.
#pragma once
#include "base/check.h"
#include "commands/display.h"

namespace sheet {

DisplayState& displayState();

inline WindowRecord& writableWindow(int i) {
    PLEXO_ASSERT(i == 0 || i == 1);
    return displayState().windows[i];
}
inline WindowRecord& writableCurWindow() { return writableWindow(displayState().currentWindow); }

}  // namespace sheet
