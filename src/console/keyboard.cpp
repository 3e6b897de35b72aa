// Keyboard (PM): BIOS key translation, lock indicators, NumLock refresh, arrow dropping, getKey.
#include "console/keyboard.h"

#include <cstring>

#include "backend/backend.h"
#include "console/messages.h"
#include "console/screen.h"

namespace console {

// clang-format off
const uint8_t ScanTable[128] = {
    /* 00 */ K_CHAR, K_ESC, K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR,
    /* 08 */ K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_BACKSPACE, K_TAB,
    /* 10 */ K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR,
    /* 18 */ K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_ENTER, 0, K_CHAR, K_CHAR,
    /* 20 */ K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR,
    /* 28 */ K_CHAR, K_CHAR, 0, K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR,
    /* 30 */ K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR, K_CHAR, 0, K_CHAR,
    /* 38 */ 0, K_CHAR, 0, K_F1, K_F2, K_F3, K_F4, K_F5,
    /* 40 */ K_F6, K_F7, K_F8, K_F9, K_F10, 0, 0, K_HOME,
    /* 48 */ K_UP, K_PGUP, K_CHAR, K_LEFT, 0, K_RIGHT, K_CHAR, K_END,
    /* 50 */ K_DOWN, K_PGDN, K_INS, K_DEL, 20, 21, 22, 23,
    /* 58 */ 24, 25, 26, 27, 28, 29, 30, 31,
    /* 60 */ 32, 33, 34, 35, 36, 37, 38, 39,
    /* 68 */ 40, 41, 42, 43, 44, 45, 46, 47,
    /* 70 */ 48, 49, 0, 0, 0, 0, 0, 0,
    /* 78 */ 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

namespace {
KeyboardState state;
MacroHooks hooks;

const char ALT_LETTERS[] = "QWERTYUIOP    ASDFGHJKL     ZXCVBNM";

bool isDroppedMovement(uint8_t k) {
    switch (k) {
        case K_UP: case K_DOWN: case K_RIGHT: case K_LEFT: case K_PGUP: case K_PGDN:
        case K_CTRL_LEFT: case K_CTRL_RIGHT: case K_CTRL_PGUP: case K_CTRL_PGDN:
            return true;
        default:
            return false;
    }
}
}  // namespace

const KeyboardState& keyboard() { return state; }
void resetKeyboardState() { state.reset(); }

void setKey(uint8_t key, uint8_t ch) {
    state.lastKey = key;
    state.lastChar = ch;
}

void setMacroHooks(const MacroHooks& h) { hooks = h; }
bool macroRunning() { return hooks.macroRunning && hooks.macroRunning(); }
bool learnMode() { return hooks.learnMode && hooks.learnMode(); }
void setMacroRunning(bool running) {
    if (hooks.setMacroRunning) hooks.setMacroRunning(running);
}

void translateKey(BiosKey key) {
    uint8_t s = key.scan, a = key.ch;
    uint8_t code = s < 128 ? ScanTable[s] : 0;
    uint8_t ch = a;
    if (a > 127) code = K_CHAR;
    if (a == 0) {
        if (s >= 0x10 && s <= 0x32) {
            code = K_ALT_LETTER;
            ch = uint8_t(ALT_LETTERS[s - 0x10]);
        } else if (s == 0x73) {
            code = K_CTRL_LEFT;
        } else if (s == 0x74) {
            code = K_CTRL_RIGHT;
        } else if (s == 0x76) {
            code = K_CTRL_PGDN;
        } else if (s == 0x84) {
            code = K_CTRL_PGUP;
        } else if (s == 0x0F) {
            code = K_BACKTAB;
        } else if (s == 0x75) {
            code = K_CTRL_END;
        }
    } else if (s >= 0x47 && s <= 0x53) {
        code = K_CHAR;
    }
    setKey(code, ch);
}

bool keyAvailable() {
    flushScreen();
    return backend().keyAvailable();
}

void flushKeys() {
    while (backend().keyAvailable()) backend().readKey();
}

void readRawKey() {
    flushScreen();
    translateKey(backend().readKey());
    rearmInterruptCheck();
}

uint16_t shiftState() { return backend().shiftState(); }
bool numLockOn() { return (shiftState() & NUM_LOCK) != 0; }

void readKeyboard() {
    for (;;) {
        char remembered[4] = {'x', 'x', 'x', 'x'};
        while (!backend().keyAvailable()) {
            uint16_t flags = shiftState();
            char text[4] = {' ', ' ', ' ', ' '};
            if (flags & CAPS_LOCK) text[0] = 'C';
            if (flags & NUM_LOCK) text[1] = 'N';
            if (flags & SCROLL_LOCK) text[2] = 'S';
            if (screen().endModeShown) text[3] = 'E';
            if (std::memcmp(text, remembered, 4) != 0) {
                setIndicatorText(text);
                drawIndicators();
                std::memcpy(remembered, text, 4);
            }
            bool numLock = (flags & NUM_LOCK) != 0;
            if (numLock != state.numLockShown) {
                state.numLockShown = numLock;
                setKey(K_REFRESH, 0);
                return;
            }
            flushScreen();
            backend().waitInput();
        }
        readRawKey();
        if (isDroppedMovement(state.lastKey) && backend().keyAvailable()) continue;
        break;
    }
    if (learnMode() && hooks.recordKey) hooks.recordKey();
    if (state.lastKey == K_ALT_F1) {
        if (hooks.switchLearnMode) hooks.switchLearnMode();
        setKey(K_REFRESH, 0);
    }
}

void getKey() {
    for (;;) {
        if (macroRunning() && hooks.nextMacroKey) {
            if (!hooks.nextMacroKey()) setKey(K_REFRESH, 0);
            break;
        }
        readKeyboard();
        if (state.lastKey == K_CHAR && state.lastChar >= '0' && state.lastChar <= '9') state.lastKey = K_DIGIT;
        if (state.lastKey == K_ALT_LETTER) {
            if (hooks.startAltMacro && hooks.startAltMacro(char(state.lastChar))) continue;
            // A redraw request carries no character: Alt-Y must not answer a question.
            setKey(K_REFRESH, 0);
        }
        break;
    }
    setEndModeShown(false);
    drawIndicators();
}

}  // namespace console
