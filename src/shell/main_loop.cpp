// Start-up, main loop and shutdown (EX): one turn per top-level command, the arena released after each.
#include "shell/main_loop.h"

#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "base/values.h"
#include "macro/macro_state.h"
#include "files/file_rec.h"
#include "files/file_utilities.h"
#include "files/print_device.h"
#include "base/arena.h"
#include "shell/global_options_menu.h"
#include "shell/main_menu_picture.h"
#include "base/options.h"
#include "shell/preferences.h"
#include "shell/program_state.h"
#include "base/work_mode.h"
#include "store/dimensions.h"
#include "store/paging_store.h"
#include "store/table_commands.h"
#include "store/tables.h"
#include "sheet/display.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file_commands.h"
#include "sheet/worksheet_state.h"
#include "shell/worksheet_menu.h"

namespace shell {

uint8_t workMode = MAIN_MENU;

namespace {
using namespace console;

const char* const MAIN_BAR = "..wrksht..tables..dimens..      ..      ..      ..files ..      ..global..help  ";
const char* const MAIN_TITLE = "     PICK OPTION USING FUNCTION KEYS -- PRESS Esc TO GO BACK TO DOS";
const char* const TABLES_BAR = "..view  ..create";
const char* const SELF_TEST_MESSAGE = "issue command \"set no87=8087 not used\" from DOS before running Plexo";

bool autoexecPending = false;
bool tableAgain = false;

// The floating point must add exactly and keep the undefined number unequal to itself.
bool arithmeticSelfTest() {
    clearScreen();
    writeText(SELF_TEST_MESSAGE, A_REVERSE, 12, 1);
    flushScreen();
    volatile int one = 1, two = 2;
    volatile double a = double(one);
    volatile double u = values::UNDEFINED;
    volatile double uu = u + u;
    bool ok = (a + a == double(two)) && !(uu == u);
    if (ok) clearScreen();
    return ok;
}

void tablesMenu() {
    workMode = TABLES_MENU;
    redisplayScreen();
    uint8_t key = chooseFromMenu(TABLES_BAR, " ");
    if (key == K_F1) beep();
    if (key == K_F2) tables::createTable();
}

// F1 and F3: a new worksheet, or the dimension worksheet, with the cursor on line 1, col 1.
void runWorksheet(WorkMode mode) {
    workMode = mode;
    if (!sheet::createNewWorksheet()) {
        beep();
        return;
    }
    sheet::resetWindows(1, 1);
    sheet::changed = false;
    if (autoexecPending && mode == WORKSHEET) {
        autoexecPending = false;
        sheet::loadStartupWorksheet();
    }
    worksheetMenu();
}

// Runs the chosen top-level command; false when the user confirmed the exit.
bool runChoice(uint8_t key) {
    switch (key) {
        case K_ESC:
            return !askYesNo("exit Plexo");
        case K_F1:
            runWorksheet(WORKSHEET);
            return true;
        case K_F3:
            runWorksheet(DIMENSION);
            return true;
        case K_F2:
            tablesMenu();
            return true;
        case K_F7:
            files::fileUtilitiesMenu();
            return true;
        case K_F9:
            options::globalOptionsMenu();
            return true;
        default:
            // Help (F10) is not here yet.
            beep();
            return true;
    }
}

void shutdown() {
    setCursor(1, 1);
    clearScreen();
    flushScreen();
    paging::close();
    files::closePrintDevice();
    (void)options::returnToStartDirectory();  // the program ends either way; a failure was shown
}
}  // namespace

void redisplayScreen() {
    switch (workMode) {
        case MAIN_MENU: drawMainMenuPicture(); break;
        case TABLES_MENU: drawTablesPicture(); break;
        case WORKSHEET:
        case DIMENSION:
        case TABLE_VIEW: sheet::redisplayWorksheet(); break;
        default: break;
    }
}

bool runMainLoop(const StartOptions& start) {
    initConsole();
    if (!arithmeticSelfTest()) return false;
    options::readPreferences();
    selectAttributes();
    setCursorShape(false);
    installHooks();
    arena::initArena(start.arenaBytes);
    clearScreen();
    autoexecPending = false;
    tableAgain = false;
    // A run that ended inside a prompt or while pointing never gave the bottom rows back; this one
    // starts with them free and no reference preview pending.
    sheet::setPromptOwnsBottom(false);
    editPreview.clear();
    {
        // Only whether it is there: a missing start-up worksheet is no error.
        files::FileRec rec;
        if (files::openRead(rec, sheet::STARTUP_WORKSHEET, sheet::WORKSHEET_EXT, false)) {
            files::closeRead(rec);
            autoexecPending = true;
        }
    }

    for (;;) {
        arena::markLow();
        workMode = MAIN_MENU;
        redisplayScreen();
        setCursor(1, 1);
        resetForTurn();
        uint8_t choice = autoexecPending ? uint8_t(K_F1) : chooseFromMenu(MAIN_BAR, MAIN_TITLE);
        bool goOn = runChoice(choice);
        sheet::recalcNeeded = false;
        arena::releaseLow();
        if (!goOn) break;
    }
    shutdown();
    return true;
}

}  // namespace shell
