// The headless backend: a queue of BIOS keys and a copy of the last frame, for tests.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "backend/backend.h"

namespace platform {

class HeadlessBackend : public console::Backend {
public:
    // A key read throws console::InputEnded to end the program's run: when the queue is empty and no
    // one will add keys (not blocking), or when stop() was called.

    // blocking: a read with an empty queue waits for pushKey (a test drives the program from another
    // thread); otherwise it throws InputEnded at once.
    explicit HeadlessBackend(bool blocking = false) : blocking_(blocking) {}

    void pushKey(console::BiosKey key);
    // The keys in one step: the program sees all of them waiting, or none yet.
    void pushKeys(const std::vector<console::BiosKey>& keys);
    void setShiftState(uint16_t flags);
    // The window's size (25 x 80 unless set), as a terminal's resize changes it: an input event.
    void setWindowSize(console::ScreenSize size);
    // A paste: its key, and the text takePaste then gives.
    void pushPaste(const std::string& text);
    // What setClipboard was given last, and how often it was called.
    std::string clipboard();
    int clipboardSets();
    // Without blocking, an empty queue answers this key instead of stopping (messages that wait).
    void setAutoKey(console::BiosKey key) { setAutoKeys({key}); }
    // The same with a sequence: each empty-queue read takes the next, the last one repeats.
    void setAutoKeys(std::vector<console::BiosKey> keys) {
        autoKeys_ = std::move(keys);
        nextAutoKey_ = 0;
        hasAutoKey_ = !autoKeys_.empty();
    }
    // Ends a blocked or later read with InputEnded.
    void stop();
    // Waits until the program is blocked waiting for input with an empty queue; false on timeout or
    // when the program is not running any more.
    bool waitIdle(int timeoutMs = 10000);
    void setRunning(bool running);

    int bells() const { return bells_; }
    int questionBells() const { return questionBells_; }
    void resetBells() { bells_ = questionBells_ = 0; }
    int frames() const { return frames_; }
    const console::Cell* presented() const { return presented_.data(); }
    console::ScreenSize presentedSize() const { return presentedSize_; }
    console::CursorState presentedCursor() const { return presentedCursor_; }
    bool colourSet() const { return colourSet_; }
    size_t queued();

    void present(const console::Cell* cells, console::ScreenSize size, const console::CursorState& cursor) override;
    console::ScreenSize windowSize() override;
    std::string takePaste() override;
    void setClipboard(std::string_view text) override;
    bool keyAvailable() override;
    void waitInput() override;
    console::BiosKey readKey() override;
    uint16_t shiftState() override;
    void bell(bool question) override;
    void setColourSet(bool colour) override { colourSet_ = colour; }
    // Keeps a copy of the picture (its pixels and texts) for the tests.
    void showPicture(const console::Picture* picture) override;

    // The last picture shown, how many were shown, and whether one is on the screen now.
    const console::Picture& lastPicture() const { return lastPicture_; }
    int pictures() const { return pictures_; }
    bool pictureShown() const { return pictureShown_; }

private:
    void waitForSomething(std::unique_lock<std::mutex>& lock);

    bool blocking_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<console::BiosKey> keys_;
    uint16_t shift_ = 0;
    uint16_t shiftSeen_ = 0;
    bool stopped_ = false;
    bool waiting_ = false;
    // Every key pushed or lock toggled is an input event; idle means waiting after the last one.
    uint64_t inputEvents_ = 0;
    uint64_t eventsWhenWaiting_ = 0;
    std::vector<console::BiosKey> autoKeys_;
    size_t nextAutoKey_ = 0;
    bool hasAutoKey_ = false;
    bool running_ = true;
    int bells_ = 0;
    int questionBells_ = 0;
    int frames_ = 0;
    std::vector<console::Cell> presented_ = std::vector<console::Cell>(size_t(console::ROWS * console::COLS));
    console::ScreenSize presentedSize_;
    console::ScreenSize windowSize_;
    console::ScreenSize windowSizeSeen_;
    std::deque<std::string> pastes_;
    std::string clipboard_;
    int clipboardSets_ = 0;
    console::CursorState presentedCursor_;
    bool colourSet_ = false;
    console::Picture lastPicture_;
    int pictures_ = 0;
    bool pictureShown_ = false;
};

}  // namespace platform
