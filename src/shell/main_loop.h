// Start-up, main loop and shutdown (EX).
#pragma once
#include <cstddef>
#include <string>

namespace shell {

struct StartOptions {
    size_t arenaBytes;
    // A file named on the command line (without its extension openExt): the program starts in the
    // worksheet with it opened, in place of the start-up worksheet. Empty: none.
    std::string openFile;
    std::string openExt = ".wrk";
    // The command line's --classic and --print-device: for this run, over the preferences.
    bool classicScreen = false;
    std::string printDevice;
    // The terminal program's care for work that a session could not end: the start offers what ended
    // sessions left (startup_offers.h) and the session keeps a recovery (session_recovery.h).
    bool sessionFiles = false;
    bool noStartMacros = false;   // no start macro runs (sheet::setStartMacrosOff)
    bool trustStartPage = false;  // the start-up worksheet's macro runs as START_PAGE_TRUSTED
};

// Start-up, the main menu loop and shutdown. Returns when the user confirmed the exit, or at once when
// the arithmetic self-test failed (false then).
[[nodiscard]] bool runMainLoop(const StartOptions& start);

// Draws what the current work mode shows: the main menu or tables picture, or the worksheet. Installed as
// the work mode's redisplay hook.
void showWorkModeScreen();

// The main loop's own state (the start-up worksheet still to load) back to the start.
void resetMainLoop();

// The program is being ended by a signal: the unsaved work goes into the session's recovery, the macro
// outputs are committed and the files closed, without a question or a message.
void endSessionOnSignal();

}  // namespace shell
