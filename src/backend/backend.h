// What stands in for the PC's video memory, keyboard and speaker: the interface of the platform backends.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "backend/keys.h"
#include "backend/picture.h"

namespace console {

// The classic screen; a terminal window may be larger (up to MAX_ROWS x MAX_COLS is used) and as small as
// MIN_ROWS x MIN_COLS.
constexpr int ROWS = 25;
constexpr int COLS = 80;
constexpr int MIN_ROWS = 24;
constexpr int MIN_COLS = 80;
constexpr int MAX_ROWS = 250;
constexpr int MAX_COLS = 500;

struct ScreenSize {
    int rows = ROWS;
    int cols = COLS;
    bool operator==(const ScreenSize&) const = default;
};

struct Cell {
    uint8_t ch;    // code page 437
    uint8_t attr;  // adapter attribute byte
};

struct CursorState {
    int row = 1, col = 1;  // 1-based
    bool big = false;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Shows the cell buffer of size.rows x size.cols cells, row after row, and the cursor (called once per
    // frame, when the picture is complete).
    virtual void present(const Cell* cells, ScreenSize size, const CursorState& cursor) = 0;
    // The size of the window in character cells, which the screen follows.
    virtual ScreenSize windowSize() = 0;
    // True when a key is waiting. May take in pending input (lock-key toggles) without blocking.
    virtual bool keyAvailable() = 0;
    // Blocks until a key is waiting or the lock state changed; a backend may also return after a while
    // without either, so that the program can do its idle work (the caller looks and waits again).
    virtual void waitInput() = 0;
    // Takes the next key; blocks while none is waiting.
    virtual BiosKey readKey() = 0;
    virtual uint16_t shiftState() = 0;
    virtual void bell(bool question) = 0;
    // The colour attribute set is in use (otherwise the monochrome set).
    virtual void setColourSet(bool colour) = 0;
    // Shows the picture in place of the cell buffer until called with nullptr, which brings the cell
    // buffer back. The picture stays valid meanwhile; a change of the terminal's size redraws it.
    virtual void showPicture(const Picture* picture) = 0;
    // The text (UTF-8) of the paste whose key (PASTE_SCAN) was read last; each paste is taken once.
    virtual std::string takePaste() = 0;
    // Hands the text (UTF-8) to the terminal for its clipboard, where the terminal takes it.
    virtual void setClipboard(std::string_view text) = 0;
};

// Thrown out of a key read (keyAvailable, waitInput, readKey) by a backend that has no key to give and
// will get none (a headless run, a test that is over). It unwinds whatever waited up to the code that ran
// it: the batch runner, a test's worker. Nothing else is thrown through the program.
struct InputEnded {};

// The backend in use; set once by the program entry or by a test.
void setBackend(Backend* b);
Backend& backend();

}  // namespace console
