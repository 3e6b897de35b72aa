// Undo and redo (SC): the keys of the worksheet and the table views that take back the last change and
// bring it back, and the names the commands give their steps.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sheet {

// Ctrl-Z and Ctrl-Y: what the terminals send for them reaches the worksheet as the control characters 1A
// and 19, which no entry takes (hexadecimal).
constexpr uint8_t UNDO_CHAR = 0x1A;
constexpr uint8_t REDO_CHAR = 0x19;

// Undoes the last step: an entry still being typed is stored first and is that step (refused, it beeped
// and nothing more happens). The worksheet is redrawn with the cursor on the change, RECALC on when a
// recalculation is due. Returns the note for the title line ("undo: delete lines 5-9"); empty, after a
// beep, when there is nothing to undo.
std::string undoCommand();
// Redoes the last step undone, as long as no change was made since; the same note ("redo: ...").
std::string redoCommand();

// The names of steps, as the notes show them: "entry [5,3]", "erase block [1,1]:[4,2]", "delete lines
// 5-9" (one line: "delete lines 5").
std::string cellStepName(std::string_view what, int line, int col);
std::string blockStepName(std::string_view what, int line1, int col1, int line2, int col2);
std::string rangeStepName(std::string_view what, int first, int last);
// "load SALES.dif": the verb, the file's name and its extension (with its ".").
std::string fileStepName(std::string_view verb, std::string_view name, std::string_view ext);

}  // namespace sheet
