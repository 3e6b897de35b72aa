// Sort (SO): the SORT FUNCTIONS menu and its prompts over the settings of sort.h.
#pragma once

namespace sort {

void blockCommand();  // "sort block" prompt, showing the current block first
void keysCommand();   // "key column/order" prompt
void doitCommand();   // "perform sort" question, then the sort and a redraw
// The SORT FUNCTIONS menu: one item, then back.
void sortMenu();

}  // namespace sort
