// The MODIFY menu (EX1).
#include "shell/modify_menu.h"

#include "console/keyboard.h"
#include "console/keys.h"
#include "console/menus.h"
#include "console/screen.h"
#include "shell/work_mode.h"

namespace shell {

namespace {
const char* const MODIFY_BAR = "..insert..delete..copy  ..move  ..widths..erase ..sort  ..string";
const char* const TABLE_VIEW_MODIFY_BAR = "..      ..      ..copy  ..      ..widths..      ";
}  // namespace

void modifyMenu() {
    uint8_t key = console::chooseFromMenu(workMode == TABLE_VIEW ? TABLE_VIEW_MODIFY_BAR : MODIFY_BAR, "MODIFY");
    // None of the modify commands is part of the program yet: each one is unavailable.
    if (key != console::K_ESC) console::beep();
}

}  // namespace shell
