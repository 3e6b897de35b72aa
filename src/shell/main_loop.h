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
};

// Start-up, the main menu loop and shutdown. Returns when the user confirmed the exit, or at once when
// the arithmetic self-test failed (false then).
[[nodiscard]] bool runMainLoop(const StartOptions& start);

// Draws what the current work mode shows: the main menu or tables picture, or the worksheet. Installed as
// the work mode's redisplay hook.
void showWorkModeScreen();

// The main loop's own state (the start-up worksheet still to load) back to the start.
void resetMainLoop();

}  // namespace shell
