// The headless backend: a queue of BIOS keys and a copy of the last frame, for tests.
#include "platform/headless_backend.h"

#include <chrono>
#include <cstring>

namespace platform {

// Stands in for a real terminal: a test queues input and reads back what the program showed, while
// the program takes keys through readKey and waitInput. One mutex guards the state these methods
// share, and a single condition variable wakes both sides: the program waiting for input and the
// test in waitIdle. Input calls also raise an event count, by which waitIdle tells a program that
// has handled its input from one that has yet to wake.
void HeadlessBackend::pushKey(console::BiosKey key) {
    std::lock_guard<std::mutex> lock(mutex_);
    keys_.push_back(key);
    ++inputEvents_;
    cv_.notify_all();
}

void HeadlessBackend::pushKeys(const std::vector<console::BiosKey>& keys) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (console::BiosKey key : keys) {
        keys_.push_back(key);
        ++inputEvents_;
    }
    cv_.notify_all();
}

void HeadlessBackend::setShiftState(uint16_t flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    shift_ = flags;
    ++inputEvents_;
    cv_.notify_all();
}

void HeadlessBackend::setWindowSize(console::ScreenSize size) {
    std::lock_guard<std::mutex> lock(mutex_);
    windowSize_ = size;
    ++inputEvents_;
    cv_.notify_all();
}

void HeadlessBackend::pushPaste(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    pastes_.push_back(text);
    // Text and key go in under one lock, so a reader that gets the paste key finds its text
    // queued. Several pastes come out in the order of their keys.
    keys_.push_back({console::PASTE_SCAN, 0});
    ++inputEvents_;
    cv_.notify_all();
}

std::string HeadlessBackend::takePaste() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pastes_.empty()) return {};
    std::string text = std::move(pastes_.front());
    pastes_.pop_front();
    return text;
}

void HeadlessBackend::setClipboard(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    clipboard_ = text;
    ++clipboardSets_;
}

std::string HeadlessBackend::clipboard() {
    std::lock_guard<std::mutex> lock(mutex_);
    return clipboard_;
}

int HeadlessBackend::clipboardSets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return clipboardSets_;
}

console::ScreenSize HeadlessBackend::windowSize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return windowSize_;
}

void HeadlessBackend::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    cv_.notify_all();
}

void HeadlessBackend::setRunning(bool running) {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = running;
    cv_.notify_all();
}

size_t HeadlessBackend::queued() {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.size();
}

// An empty queue isn't enough: after setShiftState the blocked program still has waiting_ set
// until it wakes. If it blocked at count 4 and the change makes 5, this holds out until the
// program blocks again and records 5. The end of the run also ends the wait, but gives false.
bool HeadlessBackend::waitIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [&] { return !running_ || (waiting_ && keys_.empty() && eventsWhenWaiting_ == inputEvents_); }) &&
           running_;
}

void HeadlessBackend::present(const console::Cell* cells, console::ScreenSize size,
                              const console::CursorState& cursor) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reads rows * cols cells, 2000 for 25 x 80, and copies them, so the caller may reuse its
    // buffer afterwards.
    presented_.assign(cells, cells + size_t(size.rows) * size_t(size.cols));
    presentedSize_ = size;
    presentedCursor_ = cursor;
    ++frames_;
}

bool HeadlessBackend::keyAvailable() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) throw console::InputEnded{};
    return !keys_.empty();
}

// Waits until a key arrives, the lock state changes or the run is stopped.
void HeadlessBackend::waitForSomething(std::unique_lock<std::mutex>& lock) {
    if (stopped_) throw console::InputEnded{};
    if (!blocking_) {
        if (keys_.empty() && hasAutoKey_) {
            keys_.push_back(autoKeys_[nextAutoKey_]);
            // With two auto keys the index goes 0, 1 and stays at 1.
            if (nextAutoKey_ + 1 < autoKeys_.size()) ++nextAutoKey_;
            return;
        }
        // A lock or size change not yet seen counts as input once: this call returns without a
        // key, and the next with nothing new throws.
        if (keys_.empty() && shift_ == shiftSeen_ && windowSize_ == windowSizeSeen_) throw console::InputEnded{};
        shiftSeen_ = shift_;
        windowSizeSeen_ = windowSize_;
        return;
    }
    waiting_ = true;
    eventsWhenWaiting_ = inputEvents_;
    cv_.notify_all();
    // The wait releases the mutex, so pushKey and stop can get in. The notify before it lets
    // waitIdle see the new waiting state.
    cv_.wait(lock, [&] { return stopped_ || !keys_.empty() || shift_ != shiftSeen_ || !(windowSize_ == windowSizeSeen_); });
    waiting_ = false;
    shiftSeen_ = shift_;
    windowSizeSeen_ = windowSize_;
    if (stopped_) throw console::InputEnded{};
}

void HeadlessBackend::waitInput() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!keys_.empty()) return;
    waitForSomething(lock);
}

console::BiosKey HeadlessBackend::readKey() {
    // Loops because a lock or size change also ends a wait, with the queue still empty.
    std::unique_lock<std::mutex> lock(mutex_);
    while (keys_.empty()) waitForSomething(lock);
    console::BiosKey k = keys_.front();
    keys_.pop_front();
    return k;
}

uint16_t HeadlessBackend::shiftState() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shift_;
}

void HeadlessBackend::bell(bool question) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (question) ++questionBells_;
    else ++bells_;
}

void HeadlessBackend::showPicture(const console::Picture* picture) {
    std::lock_guard<std::mutex> lock(mutex_);
    pictureShown_ = picture != nullptr;
    // Null takes the picture off the screen; the last copy and the count stay.
    if (picture == nullptr) return;
    lastPicture_ = *picture;
    ++pictures_;
}

}  // namespace platform
