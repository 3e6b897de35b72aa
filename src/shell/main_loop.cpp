// Start-up, main loop and shutdown (EX): one turn per top-level command, the arena released after each.
#include "shell/main_loop.h"

#include <optional>
#include <string>

#include "base/arena.h"
#include "base/file_kinds.h"
#include "base/options.h"
#include "base/pstring.h"
#include "base/values.h"
#include "base/work_mode.h"
#include "commands/display.h"
#include "commands/table_commands.h"
#include "commands/worksheet_file_commands.h"
#include "console/keyboard.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/screen.h"
#include "files/error_words.h"
#include "files/file_lock.h"
#include "files/file_rec.h"
#include "files/file_system.h"
#include "files/print_device.h"
#include "help/help_viewer.h"
#include "interchange/fact_file.h"
#include "macro/macro_state.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_state.h"
#include "shell/file_utilities_menu.h"
#include "shell/global_options_menu.h"
#include "shell/main_menu_picture.h"
#include "shell/open_file.h"
#include "shell/preferences.h"
#include "shell/program_state.h"
#include "shell/session_recovery.h"
#include "shell/startup_offers.h"
#include "shell/table_view_menu.h"
#include "shell/worksheet_menu.h"
#include "store/dimensions.h"
#include "store/paging_store.h"
#include "store/tables.h"

namespace shell {

namespace {

const char* const MAIN_BAR = "..wrksht..tables..dimens..      ..      ..      ..files ..      ..global..help  ";
const char* const MAIN_TITLE = "     PICK OPTION USING FUNCTION KEYS -- PRESS Esc TO GO BACK TO DOS";
// F3 facts, the fact files, is ours: the specified bar ends at create.
const char* const TABLES_BAR = "..view  ..create..facts ";
const char* const SELF_TEST_MESSAGE = "issue command \"set no87=8087 not used\" from DOS before running Plexo";

struct MainLoopState {
    bool autoexecPending = false;  // the start-up worksheet was found: the first turn loads it
    bool tableAgain = false;
    std::string openFile;  // the command line's file, still to open in the first turn
    std::string openExt;
    std::optional<Recovery> recovered;  // an ended session's worksheet, still to take in the first turn
    bool trustStartPage = false;        // the command line trusts the start-up worksheet's macro
};
MainLoopState loop;

// The floating point must add exactly and keep the undefined number unequal to itself.
bool arithmeticSelfTest() {
    console::clearScreen();
    console::writeText(SELF_TEST_MESSAGE, console::A_REVERSE, 12, 1);
    console::flushScreen();
    volatile int one = 1, two = 2;
    volatile double a = double(one);
    volatile double u = values::UNDEFINED;
    volatile double uu = u + u;
    bool ok = (a + a == double(two)) && !(uu == u);
    if (ok) console::clearScreen();
    return ok;
}

void tablesMenu() {
    setWorkMode(TABLES_MENU);
    redisplayScreen();
    // After "vutabl" the next table is picked at once, without the menu.
    if (loop.tableAgain) {
        loop.tableAgain = tableViewMenu();
        return;
    }
    uint8_t key = console::chooseFromMenu(TABLES_BAR, " ");
    if (key == console::K_F1) loop.tableAgain = tableViewMenu();
    if (key == console::K_F2) tables::createTable();
    if (key == console::K_F3) interchange::factFilesMenu();
}

// F1 and F3: a new worksheet, or the dimension worksheet, with the cursor on line 1, col 1.
void runWorksheet(WorkMode mode) {
    setWorkMode(mode);
    if (!sheet::createNewWorksheet()) {
        console::beep();
        return;
    }
    sheet::resetWindows(1, 1);
    sheet::setChanged(false);
    if (loop.recovered) {
        Recovery r = std::move(*loop.recovered);
        loop.recovered.reset();
        // Back beside its file, as a worksheet named on the command line: its dimensions and tables are
        // there, and a save under its name goes to that file.
        std::string name = r.name, here;
        std::string_view ext =
            mode == DIMENSION ? file_kinds::DIMENSION_WORKSHEET.ext : file_kinds::WORKSHEET.ext;
        if (r.file.size() > ext.size() && files::currentDirectory(here) &&
            text::lowerCase(r.file.substr(r.file.size() - ext.size())) == ext) {
            std::string file = files::typedName(r.file.substr(0, r.file.size() - ext.size()));
            name = files::directoryPart(r.file) == here + "/" ? file.substr(file.rfind('/') + 1)
                                                              : enterDirectoryOf(file);
        }
        // Once in this session the work is kept by this session's recovery.
        if (sheet::openRecoveredWorksheet(r.sheet, name)) removeRecovery(r.path);
    } else if (!loop.openFile.empty() && mode == WORKSHEET) {
        std::string name = std::move(loop.openFile);
        loop.openFile.clear();
        openFileAtStart(name, loop.openExt);
        if (loop.openExt == file_kinds::WORKSHEET.ext) sheet::holdWorksheetFile();
    } else if (loop.autoexecPending && mode == WORKSHEET) {
        loop.autoexecPending = false;
        // Without a readable autoexec the program starts on the empty worksheet; the load has said why.
        if (sheet::loadStartupWorksheet(loop.trustStartPage)) sheet::holdWorksheetFile();
    }
    worksheetMenu();
}

// What ended sessions left in the directories this start looks at, offered; a recovered worksheet goes
// to the first turn, in place of the command line's or the start-up one.
void offerWhatSessionsLeft(const std::string& startPath) {
    std::string here;
    (void)files::currentDirectory(here);
    std::vector<std::string> dirs = {here, startPath};
    std::string openFile;
    if (!loop.openFile.empty()) {
        std::string file = files::hostPath(loop.openFile) + std::string(file_kinds::WORKSHEET.ext), found;
        if (files::findFile(file, found) && files::resolvedPath(found, openFile))
            dirs.push_back(files::directoryPart(openFile));
    }
    loop.recovered = offerLeftWork(dirs, openFile);
    if (loop.recovered && loop.recovered->sheet.empty()) loop.recovered.reset();
    if (loop.recovered) {
        loop.openFile.clear();
        loop.autoexecPending = false;
    }
    startRecovery();
}

// Runs the chosen top-level command; false when the user confirmed the exit.
bool runChoice(uint8_t key) {
    switch (key) {
        case console::K_ESC:
            return !console::askYesNo("exit Plexo");
        case console::K_F1:
            runWorksheet(WORKSHEET);
            return true;
        case console::K_F3:
            runWorksheet(DIMENSION);
            return true;
        case console::K_F2:
            tablesMenu();
            return true;
        case console::K_F7:
            files::fileUtilitiesMenu();
            return true;
        case console::K_F9:
            options::globalOptionsMenu();
            return true;
        case console::K_F10:
            help::showHelp();
            return true;
        default:
            console::beep();
            return true;
    }
}

void shutdown() {
    endRecovery();
    files::dropAllLocks();
    macro::leaveWorksheet();
    console::setCursor(1, 1);
    console::clearScreen();
    console::flushScreen();
    paging::close();
    files::closePrintDevice();
    (void)options::returnToStartDirectory();  // the program ends either way; a failure was shown
}
}  // namespace

void resetMainLoop() { loop = MainLoopState{}; }

void endSessionOnSignal() {
    // No one may be there to read a message: a failure here only loses what could not be kept.
    files::QuietErrors quiet;
    writeRecoveryNow();
    macro::leaveWorksheet();
    paging::close();
    files::closePrintDevice();
    files::dropAllLocks();
}

void showWorkModeScreen() {
    switch (workMode()) {
        case MAIN_MENU: drawMainMenuPicture(); break;
        case TABLES_MENU: drawTablesPicture(); break;
        case WORKSHEET:
        case DIMENSION:
        case TABLE_VIEW: sheet::redisplayWorksheet(); break;
        default: break;
    }
}

bool runMainLoop(const StartOptions& start) {
    // Hooks, options, console, arena and every module's state as at a fresh start: also after a run that
    // ended inside a prompt or while pointing, the bottom rows are free and no reference preview waits.
    resetProgramState(start.arenaBytes);
    sheet::setStartMacrosOff(start.noStartMacros);
    loop.trustStartPage = start.trustStartPage;
    if (!arithmeticSelfTest()) return false;
    std::string startPath;
    (void)files::currentDirectory(startPath);  // without it a relative name stays as given
    options::readPreferences();
    if (!start.printDevice.empty()) options::setPrintDeviceForRun(start.printDevice);
    if (start.classicScreen) options::setClassicScreenForRun();
    (void)console::fitScreenToWindow();  // the screen option as read; the screen is cleared below
    loop.openFile = start.openFile;
    loop.openExt = start.openExt;
    // A name given relative to where the program started, when the preferences moved elsewhere.
    std::string nowPath;
    if (!loop.openFile.empty() && loop.openFile[0] != '/' && !startPath.empty() &&
        files::currentDirectory(nowPath) && nowPath != startPath) {
        startPath.push_back('/');
        loop.openFile.insert(0, files::typedName(startPath));
    }
    console::selectAttributes();
    console::setCursorShape(false);
    console::clearScreen();
    if (start.sessionFiles) offerWhatSessionsLeft(startPath);
    if (loop.openFile.empty() && !loop.recovered) {
        // Only whether it is there: a missing start-up worksheet is no error.
        files::FileRec rec;
        if (files::openRead(rec, sheet::STARTUP_WORKSHEET, file_kinds::WORKSHEET.ext, false)) {
            files::closeRead(rec);
            loop.autoexecPending = true;
        }
    }

    for (;;) {
        arena::markLow();
        setWorkMode(MAIN_MENU);
        redisplayScreen();
        console::setCursor(1, 1);
        resetForTurn();
        // A recovered worksheet, the command line's file or the start-up worksheet: straight in.
        uint8_t choice;
        if (loop.recovered) choice = loop.recovered->mode == "dimension" ? console::K_F3 : console::K_F1;
        else if (loop.autoexecPending || !loop.openFile.empty()) choice = console::K_F1;
        else if (loop.tableAgain) choice = console::K_F2;
        else choice = console::chooseFromMenu(MAIN_BAR, MAIN_TITLE);
        bool goOn = runChoice(choice);
        // The worksheet goes with the arena: a macro running in it stops, its output files are kept.
        // What it left unsaved the user gave up, and its file is let go.
        recoveryTurnEnded();
        files::dropAllLocks();
        macro::leaveWorksheet();
        sheet::setRecalcNeeded(false);
        arena::releaseLow();
        if (!goOn) break;
    }
    shutdown();
    return true;
}

}  // namespace shell
