// Worksheet flags that the menus and the main loop read (TB).
#include "sheet/worksheet_state.h"

namespace sheet {

bool recalcNeeded = false;
bool changed = false;

}  // namespace sheet
