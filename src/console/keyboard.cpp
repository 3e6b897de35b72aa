// Keyboard (PM): BIOS key translation, lock indicators, NumLock refresh, arrow dropping, getKey.
#include "console/keyboard.h"

#include <cstring>

#include "backend/backend.h"
#include "base/cp437.h"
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
// Installed once by the shell; kept through the resets.
IdleHook idleHook = nullptr;

// Indexed by scan code minus 0x10, so the blanks must stay: they fill the codes between the letter
// rows. Scan 0x1E is index 14, 'A'.
const char ALT_LETTERS[] = "QWERTYUIOP    ASDFGHJKL     ZXCVBNM";

// Every key of a way out fed without reaching a question: it stops there, back at the notice.
constexpr int MOST_ESCAPES_FED = 64;
const BiosKey ESC_KEY{0x01, 0x1B};

// A key waiting: one taken ahead, or one at the backend.
bool waitingKey() { return !state.ahead.empty() || backend().keyAvailable(); }
bool isEsc(BiosKey k) { return k.scan == 0x01 && k.ch == 0x1B; }

// A key from the backend; an Esc taken while a macro runs is noted for the way out of the macro.
BiosKey takeBackendKey() {
    BiosKey k = backend().readKey();
    if (isEsc(k) && macroRunning()) {
        if (state.escapeCount == ESCAPE_BURST) {
            for (int i = 1; i < ESCAPE_BURST; ++i) state.escapes[i - 1] = state.escapes[i];
            --state.escapeCount;
        }
        state.escapes[state.escapeCount++] = std::chrono::steady_clock::now();
    }
    return k;
}

BiosKey takeKey() {
    if (state.ahead.empty()) return takeBackendKey();
    BiosKey k = state.ahead.front();
    state.ahead.pop_front();
    return k;
}

// A paste's key: one line without tabs is typed, key by key; anything else is K_PASTE with its text.
// One line break at the end does not count.
BiosKey takePasteKey() {
    std::string text = backend().takePaste();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_of("\t\r\n") != std::string::npos) {
        state.pastedText = std::move(text);
        return {PASTE_SCAN, 0};
    }
    std::string typed = text::utf8TextToCp437(text);
    std::deque<BiosKey> keys;
    for (char c : typed) {
        if (uint8_t(c) >= 0x20) keys.push_back({0, uint8_t(c)});
    }
    state.ahead.insert(state.ahead.begin(), keys.begin(), keys.end());
    if (state.ahead.empty()) return {0, 0};
    return takeKey();
}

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
void setIdleHook(IdleHook hook) { idleHook = hook; }
bool macroRunning() { return hooks.macroRunning && hooks.macroRunning(); }
bool learnMode() { return hooks.learnMode && hooks.learnMode(); }
void setMacroRunning(bool running) {
    if (hooks.setMacroRunning) hooks.setMacroRunning(running);
}

std::string_view pastedText() { return state.pastedText; }
void setQuestionOpen(bool open) { state.questionOpen = open; }
void stopLeaving() {
    state.leaving = false;
    state.escapesFed = 0;
}
bool leaving() { return state.leaving; }

void translateKey(BiosKey key) {
    if (key.scan == PASTE_SCAN && key.ch == 0) {
        setKey(K_PASTE, 0);
        return;
    }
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
    if (state.leaving && !state.questionOpen) return true;
    return waitingKey();
}

void flushKeys() {
    state.ahead.clear();
    while (backend().keyAvailable()) {
        if (takeBackendKey().scan == PASTE_SCAN) (void)backend().takePaste();
    }
}

namespace {
// The keys waiting in the backend, taken ahead of their reading.
void takeWaitingKeys() {
    flushScreen();
    while (state.ahead.size() < size_t(READ_AHEAD_KEYS) && backend().keyAvailable()) {
        state.ahead.push_back(takeBackendKey());
    }
}
}  // namespace

void lookAhead() {
    auto now = std::chrono::steady_clock::now();
    if (now - state.lastLookAhead < INTERRUPT_CHECK_INTERVAL) return;
    state.lastLookAhead = now;
    takeWaitingKeys();
}

bool takeEscapeAhead() {
    takeWaitingKeys();
    for (auto it = state.ahead.begin(); it != state.ahead.end(); ++it) {
        if (!isEsc(*it)) continue;
        state.ahead.erase(it);
        return true;
    }
    return false;
}

bool takeEscapeBurst() {
    if (state.escapeCount < ESCAPE_BURST) return false;
    if (state.escapes[ESCAPE_BURST - 1] - state.escapes[0] > ESCAPE_BURST_WINDOW) return false;
    state.escapeCount = 0;
    // The Esc keys are spent: none of them is read afterwards.
    for (auto it = state.ahead.begin(); it != state.ahead.end();)
        it = isEsc(*it) ? state.ahead.erase(it) : it + 1;
    return true;
}

void readRawKey() {
    flushScreen();
    for (;;) {
        if (state.leaving && !screen().windowTooSmall) stopLeaving();  // the window grew: work goes on
        if (state.leaving && !state.questionOpen) {
            if (++state.escapesFed <= MOST_ESCAPES_FED) {
                translateKey(ESC_KEY);
                break;
            }
            stopLeaving();
        }
        BiosKey key = takeKey();
        if (key.scan == PASTE_SCAN && key.ch == 0) key = takePasteKey();
        if (screen().windowTooSmall && !state.questionOpen && !state.leaving) {
            // The key that ends the notice starts the way out.
            state.leaving = true;
            state.escapesFed = 0;
            continue;
        }
        translateKey(key);
        ++state.keysRead;
        break;
    }
    rearmInterruptCheck();
}

uint16_t shiftState() { return backend().shiftState(); }
bool numLockOn() { return (shiftState() & NUM_LOCK) != 0; }

void readKeyboard() {
    for (;;) {
        char remembered[4] = {'x', 'x', 'x', 'x'};
        while (!waitingKey() && !(state.leaving && !state.questionOpen)) {
            followWindowSize();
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
            if (idleHook != nullptr) idleHook();
            flushScreen();
            backend().waitInput();
        }
        readRawKey();
        // Auto-repeat: a movement key is dropped when the same key waits behind it (a held-down key ran
        // ahead of the program); a burst of different keys, a script's or a paste's, loses none.
        if (isDroppedMovement(state.lastKey) && !state.leaving && waitingKey()) {
            BiosKey next = takeKey();
            state.ahead.push_front(next);
            uint8_t key = state.lastKey, ch = state.lastChar;
            translateKey(next);
            bool repeated = state.lastKey == key;
            setKey(key, ch);
            if (repeated) continue;
        }
        break;
    }
    // The answer to a question stays out of a recording: the macro made of it answers by itself.
    if (learnMode() && hooks.recordKey && !state.questionOpen) hooks.recordKey();
    if (state.lastKey == K_ALT_F1) {
        if (hooks.switchLearnMode) hooks.switchLearnMode();
        setKey(K_REFRESH, 0);
    }
}

void getKey() {
    for (;;) {
        if (macroRunning() && hooks.nextMacroKey) {
            // When the macro delivers no key, the caller gets a redraw request instead of a stale
            // lastKey.
            if (!hooks.nextMacroKey()) setKey(K_REFRESH, 0);
            break;
        }
        readKeyboard();
        // Only typed characters become K_DIGIT, keypad digits included, since translateKey made
        // them K_CHAR. Keys from the macro branch left the loop before this step.
        if (state.lastKey == K_CHAR && state.lastChar >= '0' && state.lastChar <= '9') state.lastKey = K_DIGIT;
        if (state.lastKey == K_ALT_LETTER) {
            // After a successful start the loop begins again, so the caller receives the macro's
            // first key and not the Alt letter.
            if (hooks.startAltMacro && hooks.startAltMacro(char(state.lastChar))) continue;
            // A redraw request carries no character: Alt-Y must not answer a question.
            setKey(K_REFRESH, 0);
        }
        break;
    }
    // End mode is cleared only once the key is in, so the 'E' stays visible during the wait. A
    // caller that wants it on must set it after getKey returns.
    setEndModeShown(false);
    drawIndicators();
}

}  // namespace console
