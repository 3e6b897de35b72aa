// Messages and confirmations (CM): the message line, PLEASE WAIT, yes/no questions, the Esc check.
#pragma once
#include <string_view>

namespace console {

struct MessagesState {
    bool messagesOn = true;  // messages are shown and waited for; switched by the macro language

    void reset() { *this = MessagesState{}; }
};

bool messagesOn();
void setMessagesOn(bool on);
// The messages' part of initConsole.
void resetMessagesState();

// Shows the text on row 24 with "press any key to go on" and waits for a key from the keyboard.
void showMessage(std::string_view text);
void showPleaseWait();
// "Do you want to " + question + "? - Press Y/N."; true for yes. Answers yes by itself during a macro
// or learn mode.
[[nodiscard]] bool askYesNo(std::string_view question);
// Polled by long operations: false when the user pressed Esc and chose to stop.
[[nodiscard]] bool checkInterrupt();

}  // namespace console
