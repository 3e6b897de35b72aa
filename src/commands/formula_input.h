// Formula input mode (FM): typing and changing a formula in the line editor, with references picked by
// pointing, menus of the built-in functions, and the compile, store and first evaluation of the cell.
#pragma once

namespace formula {

// The whole mode on the cell under the worksheet cursor. The cell shows "#" characters while the formula
// is edited; Enter compiles and stores the formula and evaluates that cell alone, Esc writes the cell back
// as it was. A text that does not compile puts the editing cursor where the compiler stopped, with a beep.
// True when a formula was stored; false when the mode was cancelled or could not start (a table view,
// or a pending cell entry the cell refused).
[[nodiscard]] bool formulaInputMode();

// Forgets the formula cell and the edit mode of the last run.
void resetFormulaInput();

// Lets the user move the worksheet cursor and inserts the printed reference of the chosen cell into the
// edit text. With fromTyping, a typed character inserts the reference with both parts relative and then
// goes into the text. True when a reference was inserted; false on Esc or when it did not fit.
[[nodiscard]] bool pointReference(bool fromTyping);

// The function menus: inserts the chosen function's name and helps with its arguments.
void selectFunction();

// Builds the arguments of a table reference through prompts: the table (opened to learn its
// dimensions), then per dimension a pointed cell holding the element name or a picked element. False on
// Esc, a table that would not open, or a text grown too long; what was inserted until then stays.
[[nodiscard]] bool referToTable();

}  // namespace formula
