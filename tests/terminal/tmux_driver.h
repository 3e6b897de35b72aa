// Runs a program in a private, detached tmux server for the terminal tests: keys in, screen and bell out.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace terminal_test {

// One tmux server of its own (its own socket, no configuration file, escape-time 0) with one window of the
// given size running one command under TERM=tmux-256color. The destructor kills the server and with it the
// command. Tests call available() first and GTEST_SKIP when it is false.
class TmuxDriver {
public:
    // tmux can be run.
    static bool available();

    TmuxDriver();
    ~TmuxDriver();
    TmuxDriver(const TmuxDriver&) = delete;
    TmuxDriver& operator=(const TmuxDriver&) = delete;

    // Starts the command (argument vector, run without a shell) in workDir. The pane stays after the
    // command ends, so that exited() and exitStatus() can be read.
    bool start(const std::vector<std::string>& argv, const std::string& workDir, int cols = 80, int rows = 25);

    // Sends keys by their tmux names ("F1", "S-F1", "C-Left", "M-q", "Escape", "Enter", "BTab", "IC",
    // "DC", "PPage", "C-PPage", a single character...). The keys of one call reach the program in one
    // write, so {"Escape", "q"} reads as Alt-q and {"Escape", "1"} as F1; a call that follows one ending in
    // Escape waits until the program has taken that Esc on its own.
    bool sendKeys(const std::vector<std::string>& keys);
    // The same without the wait after an Escape: the keys follow it as a quick typist's would.
    bool sendKeysAtOnce(const std::vector<std::string>& keys);
    // Sends the text literally (UTF-8), as if typed.
    bool sendText(const std::string& text);

    // The pane as `rows` lines of UTF-8 text without trailing blanks.
    std::vector<std::string> screen();
    // The pane with its colours and attributes as the escape sequences a terminal would get (SGR), as
    // `rows` lines; for tests of the display attributes.
    std::vector<std::string> screenWithAttributes();
    // The same joined with newlines, for failure messages.
    std::string screenText();
    // Polls the screen until a line contains the text; false on timeout.
    bool waitForText(const std::string& text, int timeoutMs = 5000);
    bool waitUntil(const std::function<bool(const std::vector<std::string>&)>& done, int timeoutMs = 5000);

    // The window's bell flag: the program rang the bell since the last reset. With reset, the flag is
    // cleared for the next check.
    bool bell(bool reset = true);
    // Polls for the bell flag (tmux notes a bell a moment after it rang); clears it when seen.
    bool waitForBell(int timeoutMs = 2000);

    // The command has ended.
    bool exited();
    // Its exit status once it ended (128 + the signal when a signal ended it); -1 before.
    int exitStatus();
    bool waitForExit(int timeoutMs = 5000);

    bool resize(int cols, int rows);
    // Closes the terminal the command runs in, as closing its window does: the tmux server ends and the
    // pane's terminal goes (only its session leader gets the hang-up signal).
    bool closeTerminal();
    // Pastes the text as a terminal does, through tmux's paste-buffer -p: in bracketed paste marks when
    // the program asked for them, line ends as CR.
    bool paste(const std::string& text);
    // Any tmux command on this server (set-option, show-buffer ...), with its output.
    bool command(const std::vector<std::string>& args, std::string* out = nullptr) { return tmux(args, out); }
    // The process id of the command, or -1.
    int panePid();
    const std::string& socketName() const { return socket_; }
    // What tmux said about the last command that failed.
    const std::string& lastError() const { return lastError_; }

private:
    bool tmux(const std::vector<std::string>& args, std::string* out = nullptr);
    std::string format(const std::string& fmt);
    int deadStatus();
    // Before keys that follow a lone Esc: long enough that the program took the Esc on its own, and that
    // a digit (which would make it a function key) comes after the Esc's wait for one.
    void paceAfterEscape(const std::string& next);

    std::string socket_;
    std::string socketPath_;
    std::string target_;
    int rows_ = 25;
    bool started_ = false;
    bool escapeLast_ = false;
    std::chrono::steady_clock::time_point lastSend_{};
    std::string lastError_;
};

}  // namespace terminal_test
