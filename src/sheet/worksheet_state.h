// Worksheet flags that the menus and the main loop read (TB).
#pragma once

namespace sheet {

// A recalculation is pending: shown as RECALC on every title line.
extern bool recalcNeeded;
// The worksheet has unsaved changes.
extern bool changed;

}  // namespace sheet
