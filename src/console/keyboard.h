// Keyboard (PM): the BIOS key translation, the indicators, the arrow dropping and the key reader getKey.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "backend/backend.h"
#include "backend/keys.h"

namespace console {

// Keys lookAhead takes from the backend ahead of their reading, at most this many waiting.
inline constexpr int READ_AHEAD_KEYS = 64;
// Esc pressed this many times within ESCAPE_BURST_WINDOW while a macro runs asks whether to go on,
// whatever the macro switched off.
inline constexpr int ESCAPE_BURST = 3;
inline constexpr std::chrono::milliseconds ESCAPE_BURST_WINDOW{1000};

struct KeyboardState {
    uint8_t lastKey = K_NONE;  // the key code of the last key read (keys.h)
    uint8_t lastChar = 0;      // its character, 0 for keys without one
    bool numLockShown = false; // the NumLock state the screen was last drawn for
    // Keys taken from the backend and not yet read: the one read to see whether a movement key repeats,
    // and the characters of a one-line paste.
    std::deque<BiosKey> ahead;
    std::string pastedText;    // UTF-8: the text of the last K_PASTE
    // A key on the notice of a window too small for the screen: Esc is read in place of every key until
    // a yes/no question comes up (which the user answers), so that the way out is the program's own.
    bool leaving = false;
    int escapesFed = 0;
    bool questionOpen = false;  // askYesNo waits for its answer
    uint32_t keysRead = 0;     // keys read from the keyboard so far
    // When the last Esc keys were taken while a macro ran (steady clock), oldest first.
    std::chrono::steady_clock::time_point escapes[ESCAPE_BURST] = {};
    int escapeCount = 0;
    std::chrono::steady_clock::time_point lastLookAhead = {};

    void reset() { *this = KeyboardState{}; }
};

const KeyboardState& keyboard();
inline uint8_t lastKey() { return keyboard().lastKey; }
inline uint8_t lastChar() { return keyboard().lastChar; }
// The keyboard's part of initConsole.
void resetKeyboardState();

// Makes a key the last one read, as if it came from the keyboard: the keys a running macro supplies.
void setKey(uint8_t key, uint8_t ch);

// How a running macro and learn mode reach the key reader. The macro layer installs them at start-up;
// while a hook is missing the keyboard is read as when no macro runs and nothing is learnt.
struct MacroHooks {
    bool (*macroRunning)() = nullptr;  // a macro supplies the keys of getKey
    bool (*learnMode)() = nullptr;     // every key read is recorded
    // Supplies the running macro's next key through setKey; false when the macro stopped instead.
    bool (*nextMacroKey)() = nullptr;
    // Starts the ALT macro of the letter; false when there is none.
    bool (*startAltMacro)(char letter) = nullptr;
    void (*switchLearnMode)() = nullptr;  // Alt-F1
    void (*recordKey)() = nullptr;        // learn mode records the key just read
    // Marks the macro as running or not: the Esc check asks the user itself, even while a macro runs.
    void (*setMacroRunning)(bool running) = nullptr;
};
void setMacroHooks(const MacroHooks& hooks);
// What the hooks report; false without them.
bool macroRunning();
bool learnMode();
// Through the hook; does nothing without it.
void setMacroRunning(bool running);

// Work to do while the program waits for the user: readKeyboard calls it before each wait for a key (the
// backend's wait returns now and then when no key comes, so it is called also while the user is away).
// Installed by the shell (the session's recovery); none: nothing is done.
using IdleHook = void (*)();
void setIdleHook(IdleHook hook);

// The translation of BIOS scan codes to key codes.
extern const uint8_t ScanTable[128];

// The text (UTF-8) of the last K_PASTE: a paste that holds tabs or line breaks.
std::string_view pastedText();
// askYesNo tells the key reader while it waits for its answer (the way out of a too small window stops
// there). An answer of no while leaving goes back to the notice.
void setQuestionOpen(bool open);
void stopLeaving();
bool leaving();

bool keyAvailable();
void flushKeys();
// While a macro runs: takes the keys waiting in the backend into the keys taken ahead (at most every
// INTERRUPT_CHECK_INTERVAL), noting when Esc keys came; every read still gets them, in order.
void lookAhead();
// Takes the keys waiting in the backend ahead and takes out the first Esc among them: true when there
// was one. The other keys stay, in order.
[[nodiscard]] bool takeEscapeAhead();
// True once when the last ESCAPE_BURST Esc keys taken while a macro ran came within ESCAPE_BURST_WINDOW
// (they are then spent): the way out of a macro that no macro command switches off.
[[nodiscard]] bool takeEscapeBurst();
// Waits for one key and translates it.
void readRawKey();
// Translation alone: sets lastKey and lastChar from a BIOS key.
void translateKey(BiosKey key);
void readKeyboard();
void getKey();
uint16_t shiftState();
bool numLockOn();

}  // namespace console
