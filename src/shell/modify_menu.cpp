// The MODIFY menu (EX1).
#include "shell/modify_menu.h"

#include "backend/keys.h"
#include "base/work_mode.h"
#include "commands/modify_commands.h"
#include "commands/sort_commands.h"
#include "console/keyboard.h"
#include "console/menus.h"
#include "console/screen.h"
#include "interchange/clipboard.h"
#include "shell/table_view_menu.h"

namespace shell {

namespace {
const char* const MODIFY_BAR = "..insert..delete..copy  ..move  ..widths..erase ..sort  ..string";
// The blank fields hold their places, so copy stays on F3 and widths on F5 and one switch in
// modifyMenu serves both bars.
const char* const TABLE_VIEW_MODIFY_BAR = "..      ..      ..copy  ..      ..widths..      ";

// These wrappers give the commands the one-pointer signature that chooseAndRun is handed; the
// pointer is ignored, so copyMenu can pass nullptr when it calls three of them directly.
void insertLines(void*) { sheet::insertLinesCommand(); }
void insertCols(void*) { sheet::insertColsCommand(); }
void deleteLines(void*) { sheet::deleteLinesCommand(); }
void deleteCols(void*) { sheet::deleteColsCommand(); }
void copyLines(void*) { sheet::copyLinesCommand(); }
void copyBlock(void*) { sheet::copyBlockCommand(); }
void copyValues(void*) { sheet::copyValuesCommand(); }
void moveLines(void*) { sheet::moveLinesCommand(); }
void moveBlock(void*) { sheet::moveBlockCommand(); }

// clipbd (F4) is Plexo's own: the block as tab-separated text to the terminal's clipboard.
void copyMenu() {
    // Each field of the bar is eight characters, two dots and a padded name, and the fields stand
    // in the order of the function keys. A new entry needs its case at the same position.
    switch (console::chooseFromMenu("..lines ..block ..values..clipbd", "copy")) {
        case console::K_F1: copyLines(nullptr); break;
        case console::K_F2: copyBlock(nullptr); break;
        case console::K_F3: copyValues(nullptr); break;
        case console::K_F4: interchange::copyToClipboardCommand(); break;
        default: break;
    }
}

void widthsMenu() {
    // A table view sets the minimum width of its cols, kept with the table.
    if (workMode() == TABLE_VIEW) {
        tableViewWidthsCommand();
        return;
    }
    // Reached only outside a table view, so these four commands work on the worksheet's own
    // columns.
    switch (console::chooseFromMenu("..range ..align ..widen ..narrow", "CHANGE COLUMN WIDTHS")) {
        case console::K_F1: sheet::widthsRangeCommand(); break;
        case console::K_F2: sheet::alignColumnsCommand(); break;
        case console::K_F3: sheet::widenCommand(); break;
        case console::K_F4: sheet::narrowCommand(); break;
        default: break;
    }
}
}  // namespace

void modifyMenu() {
    // The mode picks only the bar here; widthsMenu looks at it again to choose its command, while
    // copyMenu offers the same four entries in either mode.
    uint8_t key = console::chooseFromMenu(workMode() == TABLE_VIEW ? TABLE_VIEW_MODIFY_BAR : MODIFY_BAR, "MODIFY");
    switch (key) {
        case console::K_F1:
            // The two functions are given in the order of the bar's fields, lines before colmns;
            // swapping one without the other would run the wrong command.
            console::chooseAndRun("..lines ..colmns", "INSERT ", insertLines, insertCols, nullptr);
            break;
        case console::K_F2:
            console::chooseAndRun("..lines ..colmns", "DELETE ", deleteLines, deleteCols, nullptr);
            break;
        case console::K_F3:
            copyMenu();
            break;
        case console::K_F4:
            console::chooseAndRun("..lines ..block ", "MOVE ", moveLines, moveBlock, nullptr);
            break;
        case console::K_F5: widthsMenu(); break;
        case console::K_F6: sheet::eraseCommand(); break;
        case console::K_F7: sort::sortMenu(); break;
        case console::K_F8: sheet::stringCellsCommand(); break;
        // Any key without a case ends the menu with nothing changed, and control goes back to the
        // caller.
        default: break;
    }
}

}  // namespace shell
