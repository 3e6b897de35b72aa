// The INPUT OUTPUT menu (EX1) with its LOAD and SAVE menus.
#include "shell/input_output_menu.h"

#include "backend/keys.h"
#include "base/file_kinds.h"
#include "base/work_mode.h"
#include "commands/recalc_commands.h"
#include "commands/worksheet_file_commands.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/screen.h"
#include "interchange/csv_file.h"
#include "interchange/dif_file.h"
#include "interchange/office_files.h"
#include "interchange/text_files.h"
#include "interchange/wks_import.h"
#include "macro/macro_state.h"
#include "print/print_commands.h"
#include "sheet/worksheet.h"
#include "shell/file_utilities_menu.h"
#include "store/tables.h"

namespace shell {

namespace {

const char* const IO_BAR = "..load  ..save  ..print ..dbsave..drives..proc  ..files ";
const char* const TABLE_VIEW_IO_BAR = "..      ..      ..print ..dbsave..      ";
// csv and tsv (F5 and F6 to load, F4 and F5 to save) and office (F7, F6: .xlsx and .ods) are Plexo's
// own items after the others.
const char* const LOAD_BAR = "..dimens..text  ..dif   ..wks   ..csv   ..tsv   ..office";
const char* const WORKSHEET_LOAD_BAR = "..wrksht..text  ..dif   ..wks   ..csv   ..tsv   ..office";
const char* const SAVE_BAR = "..dimens..text  ..dif   ..csv   ..tsv   ..office";
const char* const WORKSHEET_SAVE_BAR = "..wrksht..text  ..dif   ..csv   ..tsv   ..office";

// The load of the worksheet, or of the dimension worksheet, after the changes were given up.
void loadSheet() {
    // The question comes only when there are changes to lose, and any answer but yes returns
    // before anything is loaded.
    if (sheet::header().changed && !console::askYesNo("ignore changes to worksheet")) return;
    if (workMode() == DIMENSION) sheet::loadDimensionWorksheetCommand();
    else sheet::loadWorksheetCommand();
}

// Has the pointer parameter that chooseAndRun passes, so that saveMenu can hand it over directly;
// it is not used.
void saveSheet(void*) {
    if (workMode() == DIMENSION) sheet::saveDimensionWorksheetCommand();
    else sheet::saveWorksheetCommand();
}

// The bar has two items; beepOperation stands where saveMenu passes its third operation.
void loadWksMenu() {
    console::chooseAndRun("..block ..reform", "LOAD .WKS FILE",
                          [](void*) { interchange::loadWksBlockCommand(); },
                          [](void*) { interchange::loadWksReformCommand(); }, console::beepOperation);
}

// LOAD .CSV FILE and LOAD .TSV FILE: into a block, or a worksheet of the file's size, as for .wks.
void loadDelimitedMenu(const file_kinds::FileKind& kind) {
    bool tsv = &kind == &file_kinds::TSV;
    switch (console::chooseFromMenu("..block ..reform", tsv ? "LOAD .TSV FILE" : "LOAD .CSV FILE")) {
        case console::K_F1: interchange::loadCsvBlockCommand(kind); break;
        case console::K_F2: interchange::loadCsvReformCommand(kind); break;
        default: break;
    }
}

void loadMenu() {
    switch (console::chooseFromMenu(workMode() == WORKSHEET ? WORKSHEET_LOAD_BAR : LOAD_BAR, "LOAD")) {
        case console::K_F1: loadSheet(); break;
        case console::K_F2: sheet::loadTextCommand(); break;
        case console::K_F3: interchange::loadDifCommand(); break;
        case console::K_F4: loadWksMenu(); break;
        case console::K_F5: loadDelimitedMenu(file_kinds::CSV); break;
        case console::K_F6: loadDelimitedMenu(file_kinds::TSV); break;
        case console::K_F7:
            interchange::loadOfficeCommand();
            break;
        case console::K_ESC: break;
        default: console::beep(); break;
    }
}

void saveMenu() {
    switch (console::chooseFromMenu(workMode() == WORKSHEET ? WORKSHEET_SAVE_BAR : SAVE_BAR, "SAVE")) {
        case console::K_F1: saveSheet(nullptr); break;
        case console::K_F2: sheet::saveTextCommand(); break;
        case console::K_F3: interchange::saveDifCommand(); break;
        case console::K_F4: interchange::saveCsvCommand(file_kinds::CSV); break;
        case console::K_F5: interchange::saveCsvCommand(file_kinds::TSV); break;
        case console::K_F6:
            interchange::saveOfficeCommand();
            break;
        default: break;
    }
}

// The question is put last in the condition, so it is not asked while a macro runs or is being
// learned, nor when no recalculation is due. Answering no still goes on to print, with the values
// as they stand.
void printCommand() {
    if (sheet::header().recalcNeeded && !macro::state().learnMode && !macro::state().macroRunning &&
        console::askYesNo("recalculate before printing"))
        formula::recalcCommand();
    // A table view prints its data screen, whose cells the worksheet reads reach; documt is not offered.
    print::printMenu(print::worksheetSource(), workMode() != TABLE_VIEW);
}
}  // namespace

// There is no loop: one key is handled and the menu returns, also after Esc or a beep.
void inputOutputMenu() {
    switch (console::chooseFromMenu(workMode() == TABLE_VIEW ? TABLE_VIEW_IO_BAR : IO_BAR, "INPUT OUTPUT")) {
        case console::K_F1: loadMenu(); break;
        case console::K_F2: saveMenu(); break;
        case console::K_F3: printCommand(); break;
        case console::K_F4:
            // The tables are saved with the default format and decimals of the current worksheet's
            // header.
            tables::saveTables({sheet::header().defaultFormatKind, sheet::header().defaultDecimals});
            break;
        case console::K_F5: files::modifyDriveMenu(); break;
        case console::K_F6: sheet::processCommand(); break;
        case console::K_F7: files::fileUtilitiesMenu(); break;
        case console::K_ESC: break;
        default: console::beep(); break;
    }
}

}  // namespace shell
