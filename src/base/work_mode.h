// The work mode (EX): what is on the screen, read by every Part that adapts titles, menus and behaviour.
#pragma once
#include <cstdint>

namespace shell {

enum WorkMode : uint8_t { WORKSHEET = 0, DIMENSION = 1, TABLE_VIEW = 2, MAIN_MENU = 3, TABLES_MENU = 4 };

extern uint8_t workMode;

// Redraws whatever the current work mode shows.
void redisplayScreen();

}  // namespace shell
