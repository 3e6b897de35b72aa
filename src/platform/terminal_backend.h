// The terminal backend on ncursesw: shows the cell buffer in a window of any size from 80 x 24 up (a notice
// in a smaller one), turns terminal keys and bracketed pastes into BIOS keys, and sets the clipboard.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/backend.h"
#include "platform/terminal_graphics.h"

namespace platform {

class TerminalBackend : public console::Backend {
public:
    // How long a lone Esc waits for a digit that makes it a function key (Esc 1 = F1 ... Esc 0 = F10,
    // Esc - = F11, Esc = = F12).
    static constexpr int ESCAPE_DIGIT_MS = 300;

    TerminalBackend() = default;
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    // Takes over the terminal (curses mode, key table, colours, termination handlers). Returns false with a
    // line on stderr when standard input or output is no terminal or the terminal type is unknown; the
    // terminal is then left as it was. A second call does nothing and returns true.
    bool start();
    // Gives the terminal back as it was found. Safe to call twice, and without start.
    void stop();

    void present(const console::Cell* cells, console::ScreenSize size, const console::CursorState& cursor) override;
    // The window's size; the program follows it (smaller than 80 x 24 it shows a notice instead).
    console::ScreenSize windowSize() override;
    std::string takePaste() override;
    // OSC 52, which terminals that allow it (xterm, tmux, kitty ...) put on the clipboard.
    void setClipboard(std::string_view text) override;
    bool keyAvailable() override;
    void waitInput() override;
    console::BiosKey readKey() override;
    uint16_t shiftState() override;
    void bell(bool question) override;
    void setColourSet(bool colour) override;
    // Shows the picture through the terminal's pixel graphics (kitty or sixel, asked at start-up), or in
    // braille cells with its texts; resizes and lock toggles redraw it until it is taken away.
    void showPicture(const console::Picture* picture) override;

    // Key sequences the key table could not bind because they clash with the terminal's own (for
    // diagnosis; the terminal's meaning stays).
    const std::vector<std::string>& keyConflicts() const { return conflicts_; }

    // What a terminal key turns into.
    // KEYPAD: a keypad key, which gives its character while NumLock is on and moves the cursor otherwise.
    // PASTE_START and PASTE_END: the marks around bracketed paste.
    enum class Effect : uint8_t { KEY, KEYPAD, NUM_LOCK, SCROLL_LOCK, IGNORE, PASTE_START, PASTE_END };
    struct Action {
        Effect effect = Effect::IGNORE;
        console::BiosKey key{0, 0};
    };

private:
    void buildKeyTable();
    void setupColours();
    // The curses attributes and colour pair of a graph curve's cells (0: plain).
    int curveAttributes(uint8_t curve, short& pair);
    // Reads one terminal event, waiting at most timeoutMs (-1: no limit). False when none came.
    bool readEvent(int timeoutMs);
    void takeCharacter(uint32_t wc);
    void takeKeyCode(int code);
    void takeEscape();
    void swallowSequence(uint32_t introducer);
    // Hands an event already read back to the next readEvent; a late one only to the next that waits.
    void keepForNextRead(int result, uint32_t ch, bool late = false);
    void onResize();
    void perform(const Action& a);
    void pushKey(uint8_t scan, uint8_t ch);
    void pump();
    // Ends the program through the termination action when a termination signal came.
    void checkTermination();
    // Ends the program as a hang-up of the terminal does. Used when the terminal is gone without a signal
    // (its input at end of file).
    [[noreturn]] void hangUp();
    void checkSize();
    void draw();
    void drawFrameRows(int from, int to, int top);
    void drawNotice();
    void drawPicture();
    void removePicture();
    int attributesFor(uint8_t attr, short& pair);

    bool started_ = false;
    bool tooSmall_ = false;
    bool colourSet_ = false;
    bool haveFrame_ = false;
    bool numLock_ = false;
    bool scrollLock_ = false;
    bool lockChanged_ = false;
    TerminalGraphics graphics_;
    const console::Picture* picture_ = nullptr;
    bool pixelsOnScreen_ = false;  // a kitty image is placed and must be deleted
    std::vector<console::Cell> frame_;
    console::ScreenSize frameSize_{0, 0};
    bool pasting_ = false;  // between the marks of a bracketed paste
    std::string pasteText_;
    std::deque<std::string> pastes_;  // pastes whose keys are queued
    console::CursorState cursor_;
    std::deque<console::BiosKey> queue_;
    std::unordered_map<int, Action> keyTable_;
    std::vector<std::string> conflicts_;
    // Colour pairs allocated so far, by (foreground, background); pair 0 is the terminal's own.
    std::unordered_map<int, short> pairs_;
    short nextPair_ = 1;
    struct CachedAttr {
        bool valid = false;
        short pair = 0;
        int attrs = 0;
    };
    CachedAttr attrCache_[256];
    bool pending_ = false;
    bool pendingLate_ = false;
    int pendingResult_ = 0;
    uint32_t pendingChar_ = 0;
};

// SIGHUP and SIGTERM end the program: through the termination action, at the next moment the program
// reads or looks for a key, then the terminal is given back and the program ends; a second signal, or
// a program that does not come back within seconds, ends it at once (committing the pending outputs
// below and giving the terminal back). SIGINT, SIGQUIT and SIGTSTP are ignored. A crash, an abort and
// exit() give the terminal back too. start() calls this; calling it again does no harm.
void installTerminationHandlers();

// What the program does before it ends on SIGHUP or SIGTERM (keeps the unsaved work for recovery,
// closes its files); it must not wait for a key. Set by the program entry; none: the program ends at
// once on the signal.
using TerminationAction = void (*)();
void setTerminationAction(TerminationAction action);

// Names an output file a termination signal commits (slot 0..PENDING_COMMIT_SLOTS-1; fd -1 empties
// the slot). False, and
// nothing kept, when a path is too long for the handler's storage.
constexpr int PENDING_COMMIT_SLOTS = 3;
bool setPendingCommit(int slot, int fd, const char* backup, const char* target);
// Names the pipe of the print job a termination signal hands to the queue (-1 names none).
void setPendingPrintJob(int fd);

}  // namespace platform
