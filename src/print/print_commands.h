// The PRINT FUNCTIONS menu (PR): print, block, skip, layout, contrl, save, use and documt.
#pragma once

#include "print/print_output.h"

namespace print {

// Checks the print device ("printer not ready" and back when it cannot take output), then runs the
// menu until Esc. The source is what "print" prints; documt, which reads worksheet cells, is offered
// only when `offerDocument` is set (not in a table view).
void printMenu(PrintSource& source, bool offerDocument);

}  // namespace print
