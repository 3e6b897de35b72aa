// Whether the terminal can show Plexo's screen at all, asked of its description before anything is
// written to it.
#pragma once

namespace platform {

// False, with the reason on stderr, when the terminal type is unknown or the terminal cannot place the
// cursor (TERM=dumb, a printing terminal). Leaves no curses state behind.
bool terminalCanShowScreen();

}  // namespace platform
