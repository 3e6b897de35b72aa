// Drives the whole program on the headless backend: keys in the key-letter notation, the screen read back.
#pragma once
#include <string>
#include <thread>
#include <vector>

#include "backend/keys.h"
#include "platform/headless_backend.h"
#include "shell/main_loop.h"

namespace testing_support {

// Parses a key string: "1".."9","0" F1..F10, "/" Enter, "E" Esc, "T" Tab, "B" Backspace, "-" Del, "I" Ins,
// "U" "D" "L" "R" arrows, "H" Home, "N" End, "u" "d" PgUp PgDn, "l" "r" Ctrl-Left/Right, 'text' typed
// characters, blanks ignored, and {name} for other keys: {S-F1}..{S-F10}, {C-F1}.., {A-F1}.., {A-x} (Alt with
// a letter), {C-x} (Ctrl with a letter), {BTAB}, {C-PGUP}, {C-PGDN}, {C-END}, {NUMLOCK} and {SCROLLLOCK}
// (toggles).
struct KeyStep {
    console::BiosKey key{0, 0};
    uint16_t toggle = 0;  // a lock toggle instead of a key
};
std::vector<KeyStep> parseKeys(const std::string& keys);
// The BIOS pair of a typed character on a US keyboard.
console::BiosKey charKey(uint8_t c);

class Session {
public:
    // Starts the program, which begins from the program's start state. sessionFiles: as the terminal
    // program starts, offering what ended sessions left and keeping a recovery.
    explicit Session(size_t arenaBytes = size_t(4) << 20, bool sessionFiles = false);
    // Starts it as a command line would (start.arenaBytes as above when 0).
    explicit Session(const shell::StartOptions& start);
    // Ends the run and puts the program's state back to the start.
    ~Session();
    // Types the keys one at a time, each after the program has taken the one before.
    void type(const std::string& keys);
    // Pushes keys all at once (type-ahead).
    void typeAhead(const std::string& keys);
    bool idle(int timeoutMs = 10000);
    bool running();
    void toggleLock(uint16_t bit);

    // The size of the screen last shown (25 x 80 until the window is given another size).
    console::ScreenSize size() const;
    // The screen as shown: row r's characters (code page 437 bytes) and attribute bytes.
    std::string row(int r) const;
    std::string text(int r, int col, int n) const;
    uint8_t attr(int r, int col) const;
    std::string screenDump() const;
    int bells() const { return backend_.bells(); }
    int questionBells() const { return backend_.questionBells(); }
    void resetBells() { backend_.resetBells(); }
    platform::HeadlessBackend& backend() { return backend_; }
    bool finished() const { return finished_; }
    bool endedNormally() const { return endedNormally_; }

private:
    platform::HeadlessBackend backend_{true};
    size_t arenaBytes_;
    std::thread worker_;
    volatile bool finished_ = false;
    volatile bool endedNormally_ = false;
};

// Screen text without its trailing blanks; without the blanks at either end.
std::string trimRight(std::string s);
std::string trimmed(std::string s);
// The 9 screen cols of the cell (line, col) while the first window shows line 1, col 1 at its top left
// and the cols have their initial width.
std::string screenCell(const Session& s, int line, int col);

}  // namespace testing_support
