// The state of the whole program (EX): every module's state built or reset in one place, and the hooks
// through which lower layers reach higher ones, installed here.
#pragma once
#include <cstddef>

namespace shell {

// Installs the hooks and puts every module's state back to what it is before the preferences are read:
// options, console, arena (of the given size, emptied), macro state, worksheet, windows, dimensions,
// tables, file prompts, work mode. Start-up and every test fixture begin with it, so that nothing one
// run leaves behind reaches the next.
void resetProgramState(size_t arenaBytes);

// What the main loop resets at the start of each turn: the dimension registries, the table cell space and
// the print settings, and the remembered file type of the file prompts.
void resetForTurn();

// The hooks alone (resetProgramState installs them too): for callers that keep the rest of the state.
void installHooks();

}  // namespace shell
