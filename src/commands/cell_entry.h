// Cell entry (SC): typing into the cursor cell, storing the entry, and the EDIT CELL line editor.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace sheet {

// What cell entry holds of the cursor cell.
struct EditState {
    bool editLoaded = false;     // the cursor cell is in the edit buffer
    bool editing = false;        // the buffer changed since it was loaded
    int editLine = 0;
    int editCol = 0;
    uint16_t editFlags = 0;      // flags to store with; STRING cleared for an empty non-formula cell
    bool editWasEmpty = false;   // the cell was empty and not a formula when loaded
    bool editTooLong = false;    // the loaded text was longer than the col width
};
const EditState& editState();
// Nothing loaded, nothing pending: as at start-up.
void resetCellEntry();

// Stores a pending entry. True when there was nothing to store or it was stored; false (after a beep,
// with the typed text dropped and the cell unchanged) when the cell refused it.
[[nodiscard]] bool commitEdit();
// The cursor moved: the buffer no longer belongs to the cursor cell.
void forgetEdit();
// Offers console::lastKey to cell entry: characters, Tab, Backspace, Del, Ins, Shift-Tab, Ctrl-End, and
// Esc while editing. True when it took the key.
bool entryKey();
// EDIT CELL on the cursor cell (its function key in the worksheet menu). Beeps on a formula cell.
void editCell();
// The text to show in place of the cell's content while an entry is pending there; none otherwise.
std::optional<std::string_view> pendingEditAt(int line, int col);
// True once after EDIT CELL drew its menu over the caller's: the caller draws its own again.
bool takeMenuOverwritten();

// Whether the cell at (line, col) holds a key string of a macro line: what is typed into it when it is
// empty stays a text, as "7" for F7 must (F2 savnum in EDIT CELL still makes a number). The macro layer
// installs it at start-up; without it no cell is one.
void setKeyStringHook(bool (*isKeyString)(int line, int col));

}  // namespace sheet
