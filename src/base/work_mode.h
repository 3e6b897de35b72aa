// The work mode (EX): what is on the screen, read wherever titles, menus and behaviour depend on it.
#pragma once
#include <cstdint>

namespace shell {

enum WorkMode : uint8_t { WORKSHEET = 0, DIMENSION = 1, TABLE_VIEW = 2, MAIN_MENU = 3, TABLES_MENU = 4 };

// What is on the screen now; MAIN_MENU at start.
WorkMode workMode();
void setWorkMode(WorkMode mode);
// Back to the start: the main menu.
void resetWorkMode();

// Redraws whatever the current work mode shows. The drawing belongs to the shell, which installs it with
// setRedisplayHook; before that nothing is drawn.
void redisplayScreen();
void setRedisplayHook(void (*hook)());

}  // namespace shell
