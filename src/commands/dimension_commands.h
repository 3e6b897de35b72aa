// Dimension commands (DB): what the prompts offer of the dimensions: the element pick list.
#pragma once

namespace dimensions {

// Lets the element pick fields of the prompts list the elements of the current dimension (the one the
// last load made current); installed once at start-up.
void installElementPick();

}  // namespace dimensions
