// Whether the terminal can show Plexo's screen: the terminal description's cursor addressing. Apart from
// the backend because term.h defines every capability's name as a macro.
#include "platform/terminal_check.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/cp437.h"

namespace platform {

bool terminalCanShowScreen() {
    // The environment's text, with its control characters shown, never obeyed by the terminal.
    const std::string shown = text::visibleEscapes(std::getenv("TERM") != nullptr ? std::getenv("TERM") : "");
    const char* type = shown.c_str();
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        std::fprintf(stderr, "Plexo cannot work with the terminal type \"%s\".\n", type);
        return false;
    }
    const char* place = tigetstr("cup");
    bool canPlace = place != nullptr && place != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    if (!canPlace) {
        std::fprintf(stderr,
                     "Plexo cannot work with the terminal type \"%s\": it cannot place the cursor.\n"
                     "Run it in a terminal emulator such as xterm, GNOME Terminal or tmux.\n",
                     type);
    }
    return canPlace;
}

}  // namespace platform
