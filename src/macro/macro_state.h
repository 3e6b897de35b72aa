// Macros as the rest of the program sees them (MA): whether a macro supplies the keys, learn mode, the
// display switch, and the operations the key reader and the menus call.
#pragma once
#include <string>
#include <string_view>

namespace macro {

constexpr int VARIABLE_COUNT = 9;
constexpr int TEXT_VARIABLE_COUNT = 3;

struct MacroState {
    bool macroRunning = false;  // a macro supplies the keys of getKey
    bool learnMode = false;     // every key read is recorded
    bool displayOn = true;      // BORD: the worksheet display is updated while a macro runs
    bool menuRedraw = false;    // a macro prompt or menu wrote over the bottom rows
};

// Read access to the flags.
const MacroState& state();

// Back to the start of the program: no macro running, learn mode off, display on, variables zero, no
// call pending and every macro file closed (an unfinished output file is abandoned, its old contents kept).
void resetMacros();

// The worksheet is being left (the end of a main-loop turn, the end of the program): a macro still
// running stops, since its lines go with the worksheet, and every macro file open for output gets its end
// mark and is committed, as CLOS does, so that nothing written is lost. Input files stay open.
void leaveWorksheet();

// Ends the running macro where it is, as an error does (nothing when none runs): a headless run that
// stops at a message or a question answered no lets the macro go no further.
void stopMacro();

// A question asked in the middle of a macro (Esc, "continue") is answered by the user: the caller takes
// the running flag away for that time and gives it back.
void setMacroRunning(bool running);

// True once after a macro prompt or menu wrote over the bottom rows: the worksheet menu draws its title
// and bar again.
[[nodiscard]] bool takeMenuRedraw();

// Number variable %1..%9 and text variable %A..%C (index 1..); kept from one macro run to the next.
double numberVariable(int index);
std::string textVariable(int index);

// Supplies the next key of the running macro into console::lastKey/lastChar; false when the macro
// stopped instead.
[[nodiscard]] bool nextMacroKey();
// Starts the ALT macro of the letter; false when there is none (or it may not start here).
[[nodiscard]] bool startAltMacro(char letter);
// The same for the macro whose first cell is named label ("ALT-" and the letter, or any other name);
// a missing name shows why.
[[nodiscard]] bool startNamedMacro(std::string_view label);
// The cell holds a macro's key string: the operand right of a KEYS command word, or the key string two
// right of JUMP. Cell entry keeps what is typed into it a text (commands/cell_entry.h).
bool isKeyStringCell(int line, int col);
// Alt-F1: starts or stops learn mode.
void switchLearnMode();
// Learn mode records the key just read.
void recordKey();

// Learn mode (learn_mode.cpp): starts recording at the cursor cell; nothing while a macro runs.
void startLearning();
// Stops recording and stores the key string in the cell where it started. False (after a beep) when a
// typed entry is still pending: learn mode stays on.
[[nodiscard]] bool stopLearning();

}  // namespace macro
