// The state of the whole program (EX): one reset for all modules and the hooks of the lower layers.
#include "shell/program_state.h"

#include "base/arena.h"
#include "base/options.h"
#include "base/work_mode.h"
#include "commands/cell_entry.h"
#include "commands/dimension_commands.h"
#include "commands/display.h"
#include "commands/formula_input.h"
#include "commands/recalc_commands.h"
#include "commands/worksheet_file_commands.h"
#include "console/keyboard.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "files/error_words.h"
#include "files/file_lock.h"
#include "files/file_system.h"
#include "files/print_device.h"
#include "formula/evaluator.h"
#include "formula/recalculation.h"
#include "graph/definition.h"
#include "help/help_viewer.h"
#include "interchange/text_files.h"
#include "macro/macro_state.h"
#include "print/print_settings.h"
#include "sheet/block_move.h"
#include "sheet/ref_text.h"
#include "sheet/sort.h"
#include "sheet/table_view.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_state.h"
#include "shell/batch_run.h"
#include "shell/main_loop.h"
#include "shell/preferences.h"
#include "shell/session_recovery.h"
#include "shell/worksheet_menu.h"
#include "store/dictionary.h"
#include "store/dimensions.h"
#include "store/journal.h"
#include "store/paging_store.h"
#include "store/store_hooks.h"
#include "store/tables.h"

namespace shell {

namespace {

// What the prompt engine's cell, line and col fields need of the worksheet.
console::CellFieldHooks cellFieldHooks() {
    // The hooks let the prompt engine reach the worksheet without including its headers. Counts
    // and flags are read through small functions at the moment of the call, so they follow the
    // worksheet that is current then.
    console::CellFieldHooks h;
    h.formatRef = [](sheet::CellRef position) { return formula::formatRef(position, 0, 0); };
    h.parseRef = [](std::string_view text, int baseLine, int baseCol, sheet::CellRef& at) {
        int pos = 0;
        sheet::CellRef r;
        // parseRef moves pos to where it stopped reading, and the whole text must be used up: a
        // reference that ends after 2 of 4 characters is refused. On failure the caller's cell is
        // left untouched and no message is shown.
        if (!formula::parseRef(text, pos, baseLine, baseCol, r) || size_t(pos) != text.size()) return false;
        // Resolved against the same base line and column it was parsed with, so the caller gets
        // the final position.
        at = sheet::resolveRef(r, baseLine, baseCol);
        return true;
    };
    h.findName = [](std::string_view name, sheet::CellRef& at) {
        // Unlike parseRef, a failed lookup tells the user why before it returns false, so the
        // caller need not report it again.
        sheet::NameResult named = sheet::findName(name);
        if (!named.found()) {
            console::showMessage(sheet::nameMessage(name, named.outcome));
            return false;
        }
        at = sheet::CellRef{0, int16_t(named.line), int16_t(named.col)};
        return true;
    };
    h.lineCount = [] { return sheet::header().lineCount; };
    h.colCount = [] { return sheet::header().colCount; };
    h.cursorLine = sheet::cursorLine;
    h.cursorCol = sheet::cursorCol;
    h.moveCursorTo = sheet::moveCursorTo;
    h.cursorKey = sheet::cursorKey;
    h.showBlock = sheet::showBlock;
    h.clearBlock = sheet::clearBlock;
    h.redisplayWorksheet = sheet::redisplayWorksheet;
    h.claimBottom = [](bool owned) {
        // Read before the new owner is set: the caller gets the previous value and can put it back
        // when its prompt ends.
        bool was = sheet::display().promptOwnsBottom;
        sheet::setPromptOwnsBottom(owned);
        return was;
    };
    return h;
}

}  // namespace

// The help of a place. The TABLES menu's title is a blank: its page is named for it.
bool showPlaceHelp(std::string_view menuTitle, std::string_view promptOpening) {
    // An empty title passes this test too, since nothing but blanks is found in it. The work mode
    // is checked as well because only in TABLES_MENU does a blank title stand for that page;
    // elsewhere it goes on unchanged.
    if (menuTitle.find_first_not_of(' ') == std::string_view::npos && workMode() == TABLES_MENU)
        menuTitle = "TABLES MENU";
    return help::showHelpAt(menuTitle, promptOpening);
}

// resetProgramState calls this before it resets any module, so the hooks are in place for whatever
// the resets do.
void installHooks() {
    arena::setMessageHook([](std::string_view text) { console::showMessage(text); });
    console::setCellFieldHooks(cellFieldHooks());
    store::Hooks storeHooks;
    storeHooks.showMessage = [](std::string_view text) { console::showMessage(text); };
    storeHooks.showNotice = [](std::string_view text) { console::showReport(text, false); };
    storeHooks.showPleaseWait = [] { console::showPleaseWait(); };
    // The store gets a single answer for a running macro and for learn mode, while the console is
    // given the two separately below.
    storeHooks.macroActive = [] { return macro::state().macroRunning || macro::state().learnMode; };
    // The store hands a kind and a number of decimals upwards, and they become the worksheet's
    // default format.
    storeHooks.takeDefaultFormat = [](int kind, int decimals) { sheet::setDefaultFormat(kind, decimals); };
    store::setHooks(storeHooks);
    dimensions::installElementPick();
    formula::setCycleHook(formula::showCircularReference);
    files::setUserHooks({[](std::string_view text) { console::showMessage(text); },
                         [](std::string_view question) { return console::askYesNo(question); }});
    // The same function serves a requested redisplay and a resized window, so both draw the screen
    // of the current work mode.
    setRedisplayHook(showWorkModeScreen);
    // A new size of the window: what the work mode shows, drawn again; the fixed lines are kept.
    console::setResizeHandler([] {
        showWorkModeScreen();
        return false;
    });
    console::MacroHooks macroHooks;
    // The macro state is asked at each call and not copied here, so the answers stay right after
    // resetMacros.
    macroHooks.macroRunning = [] { return macro::state().macroRunning; };
    macroHooks.learnMode = [] { return macro::state().learnMode; };
    macroHooks.nextMacroKey = macro::nextMacroKey;
    macroHooks.startAltMacro = macro::startAltMacro;
    macroHooks.switchLearnMode = macro::switchLearnMode;
    macroHooks.recordKey = macro::recordKey;
    macroHooks.setMacroRunning = macro::setMacroRunning;
    console::setMacroHooks(macroHooks);
    // Installed in every case, but without effect until startRecovery: recoveryIdle returns at
    // once while recovery is not enabled.
    console::setIdleHook(recoveryIdle);
    console::setRecalcHook([] { return sheet::header().recalcNeeded; });
    console::setContextHelpHook(showPlaceHelp);
    sheet::setKeyStringHook(macro::isKeyStringCell);
    sheet::ModelHooks modelHooks;
    modelHooks.macroRunning = [] { return macro::state().macroRunning; };
    modelHooks.showMessage = [](std::string_view text) { console::showMessage(text); };
    sheet::setModelHooks(modelHooks);
    sheet::setStartMacroHooks({[] { return macro::state().macroRunning; }, macro::startAltMacro});
}

// The order matters at both ends: the hooks come first, and resetForTurn comes last, after the
// tables, dimension and print modules it works on have had their own reset.
void resetProgramState(size_t arenaBytes) {
    installHooks();
    options::resetOptions();
    options::resetPreferences();
    files::resetFileSystem();
    files::dropAllLocks();
    // This reaches the disk as well as memory: a recovery directory this session still holds is
    // removed and its handle closed.
    resetRecovery();
    files::closePrintDevice();
    console::initConsole();
    console::resetPrompt();
    console::resetFilePrompt();
    // The arena is emptied before the worksheet is reset, so nothing taken from it earlier may be
    // used after this line.
    arena::initArena(arenaBytes);
    // The history of changes may take as much memory as the worksheet has, beside it.
    journal::reset();
    journal::setMemoryLimit(arenaBytes);
    sheet::resetWorksheet();
    sheet::resetDisplay();
    sheet::resetCellEntry();
    sheet::resetTextFiles();
    sheet::resetBlockMove();
    dictionary::reset();
    paging::reset();
    tables::reset();
    formula::resetEvaluator();
    formula::resetRecalculation();
    formula::resetFormulaInput();
    sort::resetSort();
    sheet::resetWorksheetFileCommands();
    resetWorkMode();
    resetMainLoop();
    resetBatchRun();
    resetWorksheetMenu();
    macro::resetMacros();
    print::resetPrintState();
    help::resetHelp();
    graph::resetGraphState();
    // A full reset ends with the same steps as the start of a turn, so code that runs before the
    // first turn finds the registries and the cell space ready.
    resetForTurn();
}

// Besides the full reset, compileAgain in the start-up offers calls this, between marking and
// releasing the arena, to give its dimension worksheet a turn of its own. The journal is stopped
// before the registries and the cell space are set up again.
void resetForTurn() {
    journal::stop();
    dimensions::initialiseRegistries();
    tables::initialiseCellSpace();
    tableview::reset();
    console::forgetFileType();
    print::resetForTurn();
}

}  // namespace shell
