// Cell entry (SC): typing into the cursor cell, storing the entry, and the EDIT CELL line editor.
#pragma once
#include <cstdint>
#include <string_view>

namespace sheet {

// Edit state.
extern bool editLoaded;     // the cursor cell is in the edit buffer
extern bool editing;        // the buffer changed since it was loaded
extern int editLine;
extern int editCol;
extern uint16_t editFlags;  // flags to store with; STRING cleared for an empty non-formula cell
extern bool editWasEmpty;   // the cell was empty and not a formula when loaded
extern bool editTooLong;    // the loaded text was longer than the col width

// Loads the cursor cell of the current window into the edit buffer.
void beginEdit();
// Stores a pending entry. True when there was nothing to store or it was stored; false (after a beep,
// with the typed text dropped and the cell unchanged) when the cell refused it.
bool commitEdit();
// The cursor moved: the buffer no longer belongs to the cursor cell.
void forgetEdit();
// Offers console::lastKey to cell entry: characters, Tab, Backspace, Del, Ins, Shift-Tab, Ctrl-End, and
// Esc while editing. True when it took the key.
bool entryKey();
// EDIT CELL on the cursor cell (its function key in the worksheet menu). Beeps on a formula cell.
void editCell();
// The text to show in place of the cell's content while an entry is pending there.
bool pendingEditAt(int line, int col, std::string_view& text);
// True once after EDIT CELL drew its menu over the caller's: the caller draws its own again.
bool takeMenuOverwritten();

}  // namespace sheet
