// Macro hooks of the key reader (MA): whether a macro supplies the keys and whether learn mode records them.
#pragma once

namespace macro {

// A macro is running and supplies the keys of getKey.
extern bool macroRunning;
// Learn mode is on: every key read is recorded.
extern bool learnMode;
// BORD: the worksheet display is updated while a macro runs; forced on when the macro ends.
extern bool displayOn;
// A macro prompt or menu wrote over the bottom rows: the worksheet menu draws its title and bar again.
extern bool menuRedraw;

// Supplies the next key of the running macro into console::lastKey/lastChar; false when the macro
// stopped instead.
bool nextMacroKey();
// Starts the ALT macro of the letter; false when there is none.
bool startAltMacro(char letter);
// Alt-F1: starts or stops learn mode.
void switchLearnMode();
// Learn mode records the key just read.
void recordKey();

// Learn mode (learn_mode.cpp).
void startLearning();
// False (after a beep) when a typed entry is still pending: learn mode stays on.
bool stopLearning();

}  // namespace macro
