// Macro hooks of the key reader (MA): the flags every Part reads, and Alt-F1.
#include "macro/macro_state.h"

namespace macro {

bool macroRunning = false;
bool learnMode = false;
bool displayOn = true;
bool menuRedraw = false;

void switchLearnMode() {
    if (learnMode) stopLearning();
    else startLearning();
}

}  // namespace macro
