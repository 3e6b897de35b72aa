// Key codes (PM): the program's own numbering of keys, as every Part reads them from lastKey.
#pragma once
#include <cstdint>

namespace console {

enum KeyCode : uint8_t {
    K_NONE = 0,
    K_BACKSPACE = 2,
    K_ENTER = 3,
    K_TAB = 4,
    K_BACKTAB = 5,
    K_ESC = 6,
    K_CHAR = 7,
    K_DIGIT = 9,
    K_F1 = 10, K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10,
    K_SHIFT_F1 = 20,  // also K_REFRESH
    K_REFRESH = 20,
    K_CTRL_F1 = 30,
    K_ALT_F1 = 40,
    K_UP = 50,
    K_DOWN = 51,
    K_RIGHT = 52,
    K_LEFT = 53,
    K_HOME = 54,
    K_END = 55,
    K_PGUP = 56,
    K_PGDN = 57,
    K_INS = 58,
    K_DEL = 59,
    K_CTRL_LEFT = 60,
    K_CTRL_RIGHT = 61,
    K_CTRL_PGUP = 62,
    K_CTRL_PGDN = 63,
    K_ALT_LETTER = 64,
    K_CTRL_END = 66,
    // Plexo's own: text pasted into the terminal that holds tabs or line breaks (console::pastedText);
    // a paste of one line without tabs arrives as the keys of its characters instead.
    K_PASTE = 67,
};

// A key as the PC keyboard gives it: scan code and character (0 for extended keys).
struct BiosKey {
    uint8_t scan;
    uint8_t ch;
};

// The scan code of the key a backend gives for a paste (no PC key has it); the text comes with takePaste.
constexpr uint8_t PASTE_SCAN = 0xFE;

// Bits of shiftState.
constexpr uint16_t SCROLL_LOCK = 0x10;
constexpr uint16_t NUM_LOCK = 0x20;
constexpr uint16_t CAPS_LOCK = 0x40;

}  // namespace console
