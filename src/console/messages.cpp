// Messages and confirmations (CM).
#include "console/messages.h"

#include <time.h>

#include <string>

#include "console/keyboard.h"
#include "console/screen.h"

namespace console {

namespace {
// Shows messages and questions on row 24 and lets a long operation be stopped with Esc. A sink,
// when set, receives the texts instead of the screen. checkInterrupt reads the waiting keys and,
// on Esc, normally asks through askYesNo whether to go on.
MessagesState state;
}  // namespace

bool messagesOn() { return state.messagesOn; }
void setMessagesOn(bool on) { state.messagesOn = on; }
void setMessageSink(const MessageSink& sink) { state.sink = sink; }
void resetMessagesState() { state.reset(); }

void showMessage(std::string_view text) {
    if (!state.messagesOn) return;
    if (state.sink.message) {
        state.sink.message(text);
        return;
    }
    if (screen().graphOnScreen) return;
    videoOff();
    writeLine(text, A_REVERSE, titleRow());
    writeText("press any key to go on", A_REVERSE, 22, titleRow(), 59);
    videoOn();
    beep();
    flushKeys();
    readRawKey();
    flushKeys();
    waitRetrace();
    writeLine("", A_NORMAL, titleRow());
}

void showReport(std::string_view text, bool problem) {
    if (state.messagesOn && state.sink.report) return state.sink.report(text, problem);
    showMessage(text);
}

namespace {

// The parts as few messages as hold them, each part whole.
void showInMessages(const std::vector<std::string>& parts, std::string_view sep) {
    constexpr size_t SHOWN = 58;  // beside "press any key to go on"
    std::string line;
    for (const std::string& part : parts) {
        if (!line.empty() && line.size() + sep.size() + part.size() > SHOWN) {
            showMessage(line);
            line.clear();
        }
        if (!line.empty()) line += sep;
        line += part;
    }
    showMessage(line);
}

std::string joined(const std::vector<std::string>& parts, std::string_view sep) {
    std::string line;
    for (const std::string& part : parts) {
        if (!line.empty()) line += sep;
        line += part;
    }
    return line;
}

}  // namespace

void showReport(const std::vector<std::string>& parts) {
    if (parts.empty()) return;
    if (state.messagesOn && state.sink.report) state.sink.report(joined(parts, ", "), true);
    else showInMessages(parts, ", ");
}

void showMessageParts(const std::vector<std::string>& parts, std::string_view sep) {
    if (parts.empty()) return;
    if (state.sink.message) state.sink.message(joined(parts, sep));
    else showInMessages(parts, sep);
}

void showPleaseWait() {
    videoOff();
    writeLine("PLEASE WAIT", A_BLINK, titleRow());
    videoOn();
}

bool askYesNo(std::string_view question) {
    std::string text = "Do you want to ";
    text.append(question);
    text.append("? - Press Y/N.");
    if (text.size() > 80) text.resize(80);
    // A headless run answers by its rule (--yes or not), inside a macro too: a macro must not replace
    // a file that the run was not allowed to.
    if (state.sink.question) return state.sink.question(text);
    if (macroRunning()) return true;
    // In learn mode the user answers too (a yes by itself could throw away the work); the answer stays
    // out of the recording, which answers by itself when it runs (readKeyboard, while questionOpen).
    videoOff();
    writeLine(text, A_BRIGHT, titleRow());
    videoOn();
    questionBeep();
    setQuestionOpen(true);
    for (;;) {
        flushKeys();
        getKey();
        char c = char(lastChar());
        if (c == 'y' || c == 'Y') break;
        if (c == 'n' || c == 'N') {
            // No on the way out of a too small window: back to its notice.
            stopLeaving();
            break;
        }
        beep();
    }
    setQuestionOpen(false);
    char c = char(lastChar());
    return c == 'y' || c == 'Y';
}

void rearmInterruptCheck() { state.lastKeyboardCheck = {}; }

namespace {
// Never 0, which stands for "ask at once".
std::chrono::nanoseconds coarseNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec) + std::chrono::nanoseconds(1);
}
}  // namespace

void setDeadline(std::chrono::steady_clock::time_point when) { state.deadline = when; }

bool pastDeadline() {
    return state.deadline != std::chrono::steady_clock::time_point::max() &&
           std::chrono::steady_clock::now() >= state.deadline;
}

namespace {
// Whether a check asks the keyboard now: at most every INTERRUPT_CHECK_INTERVAL, and at once after a
// key was read.
bool keyboardDue() {
    const std::chrono::nanoseconds now = coarseNow();
    if (state.lastKeyboardCheck.count() != 0 && now - state.lastKeyboardCheck < INTERRUPT_CHECK_INTERVAL)
        return false;
    state.lastKeyboardCheck = now;
    return true;
}

// Esc was pressed: "continue", asked of the user even while a macro runs (its keys come from the
// keyboard then). True to go on.
bool askContinue() {
    flushKeys();
    bool wasRunning = macroRunning();
    setMacroRunning(false);
    bool result = askYesNo("continue");
    setMacroRunning(wasRunning);
    waitRetrace();
    writeLine("", A_BRIGHT, titleRow());
    return result;
}
}  // namespace

bool checkInterrupt() {
    if (pastDeadline()) return false;
    if (!keyboardDue()) return true;
    while (keyAvailable()) {
        readRawKey();
        if (lastKey() != K_ESC) continue;
        if (screen().graphOnScreen) return false;
        return askContinue();
    }
    return true;
}

bool checkEscape() {
    if (pastDeadline()) return false;
    if (!keyboardDue() || !takeEscapeAhead()) return true;
    return askContinue();
}

}  // namespace console
