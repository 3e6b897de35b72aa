// Macro hooks of the key reader (MA). No macro language exists yet: no letter has a macro, and learn
// mode cannot be switched on.
#include "macro/macro_state.h"

namespace macro {

bool macroRunning = false;
bool learnMode = false;

bool nextMacroKey() {
    macroRunning = false;
    return false;
}
bool startAltMacro(char) { return false; }
void switchLearnMode() {}
void recordKey() {}

}  // namespace macro
