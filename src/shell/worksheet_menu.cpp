// The worksheet menu (EX1): the worksheet's key loop, leaving the worksheet, and the CHANGE DISPLAY menu.
#include "shell/worksheet_menu.h"

#include <string>
#include <utility>

#include "console/keyboard.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "formula/formula_input.h"
#include "formula/recalc_commands.h"
#include "macro/macro_state.h"
#include "sheet/cell_entry.h"
#include "sheet/display.h"
#include "sheet/format_menus.h"
#include "sheet/worksheet.h"
#include "shell/input_output_menu.h"
#include "shell/modify_menu.h"
#include "base/options.h"
#include "base/work_mode.h"
#include "store/tables.h"

namespace shell {

PString<80> tableViewTitle;

namespace {
using namespace console;

const char* const WORKSHEET_BAR = "..formul..in/out..modify..disply..graph ..jmp w ..recalc..goto  ..edit  ..help  ";
const char* const TABLE_VIEW_BAR = "..      ..in/out..modify..disply..graph ..jmp w ..recalc..goto  ..edit  ..help  ";
const char* const DISPLAY_BAR = "..window..synch ..titles..val/fm..format..relref";
const char* const TABLE_VIEW_DISPLAY_BAR = "..window..synch ..      ..      ..format..      ";
const char* const THREE_WAY_BAR = "..horiz ..vert  ..clear ";

bool recalcShown = false;

void drawWorksheetMenu() {
    std::string title;
    if (workMode == TABLE_VIEW) {
        title = tableViewTitle.str();
    } else {
        title = workMode == DIMENSION ? "DIMENSION: " : "WORKSHEET: ";
        title.append(sheet::fileName.view());
    }
    drawMenu(workMode == TABLE_VIEW ? TABLE_VIEW_BAR : WORKSHEET_BAR, title);
    drawArrowLabels();
    recalcShown = sheet::recalcNeeded;
}

// Esc: true when the user confirms leaving the worksheet.
bool confirmLeave() {
    if (workMode == TABLE_VIEW) return true;
    if (tables::tablesModified() && !askYesNo("ignore data base changes")) return false;
    if (sheet::changed) return askYesNo("ignore changes to worksheet");
    return askYesNo("exit worksheet");
}

void gotoCommand() {
    console::PromptFields fields;
    console::presetFromCursor(fields, 1);
    console::presetFromCursor(fields, 2);
    if (!console::runPrompt("go to cell in line \"L , column \"C ", fields)) return;
    sheet::goToAndPlace(fields.ref[1].line, fields.ref[2].col);
}

// ---- CHANGE DISPLAY.

void splitHorizontal(void*) { sheet::splitHorizontal(); }
void splitVertical(void*) { sheet::splitVertical(); }
void clearSplit(void*) { sheet::clearSplit(); }
void syncHorizontal(void*) { sheet::synchronise(true, false); }
void syncVertical(void*) { sheet::synchronise(false, true); }
void syncClear(void*) { sheet::clearSynchronisation(); }
void titlesSet(void*) { sheet::setTitleFrame(); }
void titlesClear(void*) { sheet::clearTitleFrame(); }

void showFormulas(void*) {
    if (!sheet::showValues) beep();
    sheet::setShowValues(false);
}
void showValues(void*) {
    if (sheet::showValues) beep();
    sheet::setShowValues(true);
}

void formatColumns(void*) { sheet::formatColumnsCommand(); }
void formatBlock(void*) { sheet::formatBlockCommand(); }
void formatGlobal(void*) { sheet::formatGlobalCommand(); }

void relRefAbsolute(void*) { options::setRelRefAsPosition(true); }
void relRefRelative(void*) { options::setRelRefAsPosition(false); }
}  // namespace

void displayMenu() {
    bool view = workMode == TABLE_VIEW;
    uint8_t key = chooseFromMenu(view ? TABLE_VIEW_DISPLAY_BAR : DISPLAY_BAR, "CHANGE DISPLAY");
    switch (key) {
        case K_F1:
            chooseAndRun(THREE_WAY_BAR, "SPLIT WINDOWS", splitHorizontal, splitVertical, clearSplit);
            break;
        case K_F2:
            chooseAndRun(THREE_WAY_BAR, "SYNCHRONIZE WINDOWS", syncHorizontal, syncVertical, syncClear);
            break;
        case K_F3:
            chooseAndRun("..set   ..clear ", "TITLE FRAME ", titlesSet, titlesClear, nullptr);
            break;
        case K_F4:
            chooseAndRun("..formul..values", "SWITCH SHOWING FORMULAS/VALUES", showFormulas, showValues, nullptr);
            break;
        case K_F5:
            chooseAndRun(view ? "..      ..      ..global" : "..colmns..block ..global", "SET FORMAT", formatColumns,
                         formatBlock, formatGlobal);
            break;
        case K_F6:
            chooseAndRun("..absol ..reltv ", "SHOW RELATIVE REFERENCES AS:", relRefAbsolute, relRefRelative, nullptr);
            sheet::redisplayWorksheet();
            break;
        default:
            break;
    }
}

void worksheetMenu() {
    sheet::redisplayWorksheet();
    drawWorksheetMenu();
    for (;;) {
        if (sheet::recalcNeeded != recalcShown || std::exchange(macro::menuRedraw, false)) drawWorksheetMenu();
        getKey();
        if (sheet::cursorKey()) continue;
        if (sheet::entryKey()) {
            if (sheet::takeMenuOverwritten()) drawWorksheetMenu();
            continue;
        }
        // A command works on the cells as they stand on the screen: a pending entry is stored first, and
        // a refused one (it beeped) keeps the command from running. EDIT CELL goes on with the entry.
        if (lastKey >= K_F1 && lastKey <= K_F10 && lastKey != K_F9 && !sheet::commitEdit()) {
            drawWorksheetMenu();
            continue;
        }
        switch (lastKey) {
            case K_ESC:
                if (confirmLeave()) return;
                break;
            case K_F1:
                // Table views have no formulas.
                if (workMode == TABLE_VIEW) beep();
                else formula::formulaInputMode();
                break;
            case K_F2:
                inputOutputMenu();
                break;
            case K_F3:
                modifyMenu();
                break;
            case K_F4:
                displayMenu();
                break;
            case K_F6:
                sheet::otherWindow();
                break;
            case K_F7:
                formula::recalcCommand();
                break;
            case K_F8:
                gotoCommand();
                break;
            case K_F9:
                sheet::editCell();
                sheet::takeMenuOverwritten();
                break;
            case K_REFRESH:
                break;
            default:
                // Graphs and help are not here yet; anything else is no command.
                beep();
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
