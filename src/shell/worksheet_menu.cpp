// The worksheet menu (EX1): the worksheet's key loop, leaving the worksheet, and the CHANGE DISPLAY menu.
#include "shell/worksheet_menu.h"

#include <string>

#include "base/options.h"
#include "base/work_mode.h"
#include "commands/cell_entry.h"
#include "commands/display.h"
#include "commands/format_menus.h"
#include "commands/formula_input.h"
#include "commands/recalc_commands.h"
#include "commands/undo_commands.h"
#include "console/keyboard.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "graph/graph_commands.h"
#include "help/help_viewer.h"
#include "interchange/clipboard.h"
#include "macro/macro_state.h"
#include "sheet/history.h"
#include "sheet/worksheet.h"
#include "shell/input_output_menu.h"
#include "shell/modify_menu.h"
#include "shell/table_view_menu.h"
#include "store/tables.h"

namespace shell {

namespace {

const char* const WORKSHEET_BAR = "..formul..in/out..modify..disply..graph ..jmp w ..recalc..goto  ..edit  ..help  ";
const char* const TABLE_VIEW_BAR = "..      ..in/out..modify..disply..graph ..jmp w ..recalc..goto  ..edit  ..help  ";
const char* const DISPLAY_BAR = "..window..synch ..titles..val/fm..format..relref";
const char* const TABLE_VIEW_DISPLAY_BAR = "..window..synch ..      ..      ..format..      ";
const char* const THREE_WAY_BAR = "..horiz ..vert  ..clear ";

constexpr size_t TITLE_ROOM = 69;

struct WorksheetMenuState {
    PString<80> tableViewTitle;  // the table view's title in place of "WORKSHEET: "
    bool recalcShown = false;    // the title line was drawn with RECALC
    std::string note;            // what undo or redo did, shown in place of the title until the next key
};
WorksheetMenuState menu;

void drawWorksheetMenu() {
    std::string title;
    if (!menu.note.empty()) {
        title = menu.note;
    } else if (workMode() == TABLE_VIEW) {
        title = menu.tableViewTitle.str();
    } else {
        title = workMode() == DIMENSION ? "DIMENSION: " : "WORKSHEET: ";
        title.append(sheet::header().fileName.view());
    }
    // A long name stops short of the RECALC or LEARN indicator at col 70 and the free memory at col 77.
    if (title.size() > TITLE_ROOM) title.resize(TITLE_ROOM);
    console::drawMenu(workMode() == TABLE_VIEW ? TABLE_VIEW_BAR : WORKSHEET_BAR, title);
    console::drawArrowLabels();
    menu.recalcShown = sheet::header().recalcNeeded;
}

// Esc: true when the user confirms leaving the worksheet.
bool confirmLeave() {
    if (workMode() == TABLE_VIEW) return true;
    if (tables::tablesModified() && !console::askYesNo("ignore data base changes")) return false;
    if (sheet::header().changed) return console::askYesNo("ignore changes to worksheet");
    return console::askYesNo("exit worksheet");
}

void gotoCommand() {
    console::PromptFields fields;
    console::presetFromCursor(fields, 1);
    console::presetFromCursor(fields, 2);
    if (!console::runPrompt("go to cell in line \"L , column \"C ", fields)) return;
    (void)sheet::goToAndPlace(fields.ref[1].line, fields.ref[2].col);  // a refusal has beeped
}

// ---- CHANGE DISPLAY.

// Each item's refusal has beeped (or the entry it could not store has); the menu goes back either way.
void splitHorizontal(void*) { (void)sheet::splitHorizontal(); }
void splitVertical(void*) { (void)sheet::splitVertical(); }
void clearSplit(void*) { (void)sheet::clearSplit(); }
void syncHorizontal(void*) { (void)sheet::synchronise(true, false); }
void syncVertical(void*) { (void)sheet::synchronise(false, true); }
void syncClear(void*) { (void)sheet::clearSynchronisation(); }
void titlesSet(void*) { (void)sheet::setTitleFrame(); }
void titlesClear(void*) { (void)sheet::clearTitleFrame(); }

void showFormulas(void*) {
    if (!sheet::header().showValues) console::beep();
    sheet::setShowValues(false);
}
void showValues(void*) {
    if (sheet::header().showValues) console::beep();
    sheet::setShowValues(true);
}

// Cancelled or done, the format commands have redrawn what they changed.
void formatColumns(void*) { (void)sheet::formatColumnsCommand(); }
void formatBlock(void*) { (void)sheet::formatBlockCommand(); }
void formatGlobal(void*) { (void)sheet::formatGlobalCommand(); }

void relRefAbsolute(void*) { options::setRelRefAsPosition(true); }
void relRefRelative(void*) { options::setRelRefAsPosition(false); }
}  // namespace

void setTableViewTitle(std::string_view title) { menu.tableViewTitle = title; }

void resetWorksheetMenu() { menu = WorksheetMenuState{}; }

void displayMenu() {
    bool view = workMode() == TABLE_VIEW;
    uint8_t key = console::chooseFromMenu(view ? TABLE_VIEW_DISPLAY_BAR : DISPLAY_BAR, "CHANGE DISPLAY");
    switch (key) {
        case console::K_F1:
            console::chooseAndRun(THREE_WAY_BAR, "SPLIT WINDOWS", splitHorizontal, splitVertical, clearSplit);
            break;
        case console::K_F2:
            console::chooseAndRun(THREE_WAY_BAR, "SYNCHRONIZE WINDOWS", syncHorizontal, syncVertical, syncClear);
            break;
        case console::K_F3:
            console::chooseAndRun("..set   ..clear ", "TITLE FRAME ", titlesSet, titlesClear, nullptr);
            break;
        case console::K_F4:
            console::chooseAndRun("..formul..values", "SWITCH SHOWING FORMULAS/VALUES", showFormulas, showValues,
                                  nullptr);
            break;
        case console::K_F5:
            console::chooseAndRun(view ? "..      ..      ..global" : "..colmns..block ..global", "SET FORMAT",
                                  formatColumns, formatBlock, formatGlobal);
            break;
        case console::K_F6:
            console::chooseAndRun("..absol ..reltv ", "SHOW RELATIVE REFERENCES AS:", relRefAbsolute, relRefRelative,
                                  nullptr);
            sheet::redisplayWorksheet();
            break;
        default:
            break;
    }
}

// Automatic recalculation (a global option): after an entry, as the recalc item does it, unless a value
// is still being typed. The order is rebuilt too after formulas were stored, which alone sets no RECALC.
void recalculateIfDue() {
    if (!options::get().autoRecalc || sheet::editState().editing) return;
    if (!sheet::header().recalcNeeded && !(sheet::header().orderDirty && workMode() != TABLE_VIEW)) return;
    if (workMode() == TABLE_VIEW) {
        sheet::setRecalcNeeded(false);
        return;
    }
    formula::autoRecalculate();
}

// The history lives while the worksheet or the view is being edited.
struct HistoryScope {
    HistoryScope() { sheet::startHistory(); }
    ~HistoryScope() { sheet::endHistory(); }
};

// Ctrl-Z and Ctrl-Y; a macro's keys are part of its run, which is one step, so that it cannot undo it.
// Learn mode records the keys of a macro: they are refused as its replay will refuse them.
bool historyKey() {
    if (console::lastKey() != console::K_CHAR) return false;
    uint8_t c = console::lastChar();
    if (c != sheet::UNDO_CHAR && c != sheet::REDO_CHAR) return false;
    if (macro::state().macroRunning || macro::state().learnMode) {
        console::beep();
        return true;
    }
    menu.note = c == sheet::UNDO_CHAR ? sheet::undoCommand() : sheet::redoCommand();
    return true;
}

void worksheetMenu() {
    HistoryScope history;
    sheet::redisplayWorksheet();
    recalculateIfDue();
    drawWorksheetMenu();
    for (;;) {
        recalculateIfDue();
        // The keys since the last step, with the recalculation they caused, are one step; so is a
        // macro's whole run, however many keys it hands out.
        if (!macro::state().macroRunning) sheet::closeStep();
        if (sheet::header().recalcNeeded != menu.recalcShown || macro::takeMenuRedraw()) drawWorksheetMenu();
        sheet::openStep(sheet::cursorLine(), sheet::cursorCol());
        console::getKey();
        // The note of an undo stays on the title line until the next key.
        if (!menu.note.empty()) {
            menu.note.clear();
            drawWorksheetMenu();
        }
        if (sheet::cursorKey()) continue;
        if (sheet::entryKey()) {
            if (sheet::takeMenuOverwritten()) drawWorksheetMenu();
            continue;
        }
        // A command works on the cells as they stand on the screen: a pending entry is stored first, and
        // a refused one (it beeped) keeps the command from running. EDIT CELL goes on with the entry.
        uint8_t key = console::lastKey();
        bool command = (key >= console::K_F1 && key <= console::K_F10 && key != console::K_F9) || key == console::K_PASTE;
        if (command && !sheet::commitEdit()) {
            drawWorksheetMenu();
            continue;
        }
        switch (console::lastKey()) {
            case console::K_ESC:
                if (confirmLeave()) return;
                break;
            case console::K_F1:
                // Table views have no formulas.
                if (workMode() == TABLE_VIEW) console::beep();
                else (void)formula::formulaInputMode();  // the mode shows its own outcome
                break;
            case console::K_F2:
                inputOutputMenu();
                break;
            case console::K_F3:
                modifyMenu();
                break;
            case console::K_F4:
                displayMenu();
                break;
            case console::K_F5:
                graph::graphMenu();
                break;
            case console::K_F6:
                (void)sheet::otherWindow();  // with one window it beeps
                break;
            case console::K_F7:
                formula::recalcCommand();
                break;
            case console::K_F8:
                gotoCommand();
                break;
            case console::K_F9:
                sheet::editCell();
                sheet::takeMenuOverwritten();
                break;
            case console::K_F10:
                // The page of the worksheet, the dimension worksheet or the table view; a macro's F10
                // opens the first page.
                if (!console::showContextHelp()) help::showHelp();
                break;
            case console::K_PASTE:
                interchange::pasteCells(console::pastedText());
                break;
            case console::K_REFRESH:
                break;
            default:
                if (historyKey()) break;
                // A table view's own keys: its outline, spreading onto totals, its slice as facts.
                if (workMode() == TABLE_VIEW && tableViewKey(key)) break;
                // Anything else is no command.
                console::beep();
                break;
        }
        // A command may have left a prompt or a question on the bottom rows, the cursor there and a block
        // highlighted.
        sheet::clearBlock();
        sheet::showCursor();
        drawWorksheetMenu();
    }
}

}  // namespace shell
