// Messages and confirmations (CM): the message line, PLEASE WAIT, yes/no questions, the Esc check.
#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// Headless runs: where messages and questions go instead of the message line. message takes each
// message's text; question takes the whole question line and gives the answer; report takes a report's
// parts joined into one line.
struct MessageSink {
    void (*message)(std::string_view text) = nullptr;
    bool (*question)(std::string_view line) = nullptr;
    // A report of a job that goes on (showReport); without it reports go to message.
    void (*report)(std::string_view text, bool problem) = nullptr;
};

struct MessagesState {
    bool messagesOn = true;  // messages are shown and waited for; switched by the macro language
    MessageSink sink;        // none: messages and questions use the screen and the keyboard
    // When checkInterrupt last asked the keyboard, on the coarse monotonic clock; 0: ask at the next check.
    std::chrono::nanoseconds lastKeyboardCheck{0};
    // A headless run's --timeout: once the steady clock passes it, every long operation and macro stops.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();

    void reset() { *this = MessagesState{}; }
};

bool messagesOn();
void setMessagesOn(bool on);
// Sends messages and questions to the sink (a sink without its two operations gives the screen back).
// The program-state reset takes it away.
void setMessageSink(const MessageSink& sink);
// The messages' part of initConsole.
void resetMessagesState();

// Shows the text on row 24 with "press any key to go on" and waits for a key from the keyboard.
void showMessage(std::string_view text);
void showPleaseWait();
// A report of a long job that goes on after it: a part it left out (problem) or what it did. On the
// screen it is a message like any other; a headless run writes it and goes on, a problem telling in the
// run's status.
void showReport(std::string_view text, bool problem);
// What a finished load lost, in parts ("12 texts cut to 72 characters", "3 characters had no code page
// 437 form"): on the message line as few messages as hold the parts, each part whole (a message shows
// 58 characters beside "press any key to go on"), parts joined by ", "; to a sink as one report of a
// problem. Nothing when there are no parts.
void showReport(const std::vector<std::string>& parts);
// A message too long for one message line, in parts: shown as the parts of a report are, joined by sep;
// to a sink's message as one line.
void showMessageParts(const std::vector<std::string>& parts, std::string_view sep);
// "Do you want to " + question + "? - Press Y/N."; true for yes. A headless run answers by its rule
// (the sink), also inside a macro; otherwise it answers yes by itself while a macro runs. In learn mode
// the user answers, and the answer is not recorded: a replay answers by itself.
[[nodiscard]] bool askYesNo(std::string_view question);
// Polled by long operations: false when the user pressed Esc and chose to stop. Asking the keyboard
// costs a system call in a terminal, so it is asked at most every INTERRUPT_CHECK_INTERVAL, and at once
// at the first check after a key was read. In between a check reads the coarse monotonic clock (a few
// nanoseconds, no system call; it moves in steps of a few milliseconds).
[[nodiscard]] bool checkInterrupt();
inline constexpr std::chrono::milliseconds INTERRUPT_CHECK_INTERVAL{5};
// The same check for work the user may type ahead of (a recalculation): an Esc among the keys waiting
// asks "continue" as checkInterrupt does, and the other keys stay, in order, for whoever reads them.
[[nodiscard]] bool checkEscape();
// A key was read: the next checkInterrupt asks the keyboard whatever the clock says.
void rearmInterruptCheck();

// The time after which every check says to stop (checkInterrupt false, a running macro ends): a
// headless run's --timeout. The reset takes it away.
void setDeadline(std::chrono::steady_clock::time_point when);
[[nodiscard]] bool pastDeadline();

}  // namespace console
