// Macro state (MA): the flags the key reader and the menus read, Alt-F1, and the reset of the whole
// macro subsystem.
#include "macro/macro_state.h"

#include "base/check.h"
#include "macro/macro_internal.h"

namespace macro {
namespace {
MacroState flags;
}  // namespace

const MacroState& state() { return flags; }
MacroState& writableState() { return flags; }

void resetMacros() {
    flags = MacroState{};
    resetInterpreter();
    resetLearning();
    callDepthReset();
}

void setMacroRunning(bool running) { flags.macroRunning = running; }

bool takeMenuRedraw() {
    bool wanted = flags.menuRedraw;
    flags.menuRedraw = false;
    return wanted;
}

double numberVariable(int index) {
    PLEXO_ASSERT(index >= 1 && index <= VARIABLE_COUNT);
    return interpreter().numVar[index];
}

std::string textVariable(int index) {
    PLEXO_ASSERT(index >= 1 && index <= TEXT_VARIABLE_COUNT);
    return interpreter().textVar[index].str();
}

void switchLearnMode() {
    if (flags.learnMode) (void)stopLearning();  // refused with a beep: learn mode stays on, as it should
    else startLearning();
}

}  // namespace macro
