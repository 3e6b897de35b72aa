// Worksheet file (IO): the load and save commands, the start-up worksheet and the load of a named file
// with its message and start macro.
#pragma once
#include <string>
#include <string_view>

#include "sheet/worksheet_file.h"

namespace sheet {

// Loading a worksheet through the load command recalculates it. On at program start; the macro
// command that switches it sets it.
bool loadRecalc();
void setLoadRecalc(bool on);
// loadRecalc back on, as at start-up.
void resetWorksheetFileCommands();

// What a load does with the start macro (the cell named "ALT-@") of the worksheet it loaded. A macro is
// code, and a worksheet may come from anyone:
enum class StartMacro {
    ASK,   // a worksheet the user names: "run the start macro of NAME", every time
    RUN,   // a headless run that asked for start macros
    SKIP,  // a headless run without them
    // The start-up worksheet: its macro runs without a question while the page is one the user agreed
    // to, with the same contents (files/trust_store.h); otherwise Plexo asks "run the start macro of
    // NAME", "run the changed start macro of NAME", or, when another user can change the file, "run
    // the start macro of NAME (others can write)". A yes is remembered, except for a file others can
    // write, which is asked about every time. A yes that cannot be remembered shows "start page not
    // remembered" and runs the macro all the same.
    START_PAGE,
    // The start-up worksheet that the command line trusts (make run's demo): remembered and run without
    // a question, unless others can write it.
    START_PAGE_TRUSTED,
};

// Every start macro off (--no-start-macros, or PLEXO_NO_START_MACROS in the environment): a load then
// never starts one and asks nothing about it. Off after a reset.
void setStartMacrosOff(bool off);
bool startMacrosOff();

// The macro interpreter sits above the commands: the shell installs how a load learns that a macro is
// running (it then starts nothing) and how it starts the start macro. Without them no start macro runs.
struct StartMacroHooks {
    bool (*macroRunning)() = nullptr;
    bool (*startAltMacro)(char letter) = nullptr;
};
void setStartMacroHooks(const StartMacroHooks& hooks);

// readWorksheet with the user able to break off with Esc, telling the user: "error loading" for a
// damaged file, "out of memory, save and reload" when memory ran out (a missing file has been reported
// by the file layer). On success, unless a macro is
// running, the start macro is dealt with as startMacro says.
[[nodiscard]] bool loadWorksheet(std::string_view name, std::string_view ext, StartMacro startMacro = StartMacro::ASK);

// The commands of the LOAD and SAVE menus: the file prompt offering the worksheet's name, then the load
// or save. After a load the names index is rebuilt, the worksheet recalculated (the worksheet only while
// loadRecalc is on; the dimension worksheet always), the name becomes fileName, and the display returns
// to one window with the cursor on line 1, col 1. After a save the name becomes fileName.
void loadWorksheetCommand();
void saveWorksheetCommand();
void loadDimensionWorksheetCommand();
void saveDimensionWorksheetCommand();

// The worksheet's file (its fileName) is open in this session: its lock is taken (files/file_lock.h),
// the one of the file it had before let go; when another session holds it, the message "NAME.wrk is
// open in another session" says so. The load and save commands do this themselves.
void holdWorksheetFile();
// The worksheet of an ended session's recovery: read from image (as the file system names it) as a load
// reads a file, named name, and still unsaved (changed). False after "error loading".
[[nodiscard]] bool openRecoveredWorksheet(const std::string& image, std::string_view name);

// Start-up: loads "autoexec" as the worksheet, always recalculated, and makes it the remembered name;
// its start macro is dealt with as START_PAGE, or START_PAGE_TRUSTED when the command line trusts it.
[[nodiscard]] bool loadStartupWorksheet(bool trusted = false);
// The same for a worksheet named on the command line or in a headless run (name without ".wrk"), with
// its start macro dealt with as startMacro says.
[[nodiscard]] bool openWorksheetFile(std::string_view name, StartMacro startMacro);

}  // namespace sheet
