// The state of the whole program (EX): one reset for all modules and the hooks of the lower layers.
#include "shell/program_state.h"

#include "base/arena.h"
#include "base/options.h"
#include "base/work_mode.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "macro/macro_state.h"
#include "sheet/cell_entry.h"
#include "sheet/display.h"
#include "sheet/text_files.h"
#include "sheet/worksheet.h"
#include "store/dimensions.h"
#include "store/tables.h"

namespace shell {

void installHooks() {
    arena::setMessageHook([](std::string_view text) { console::showMessage(text); });
}

void resetProgramState(size_t arenaBytes) {
    installHooks();
    options::resetOptions();
    console::initConsole();
    arena::initArena(arenaBytes);
    sheet::resetWorksheet();
    workMode = MAIN_MENU;
    macro::macroRunning = false;
    macro::learnMode = false;
    sheet::resetDisplay();
    sheet::resetCellEntry();
    sheet::resetTextFiles();
    resetForTurn();
}

void resetForTurn() {
    // The print settings join here as they are built.
    dimensions::initialiseRegistries();
    tables::initialiseCellSpace();
    console::forgetFileType();
}

}  // namespace shell
