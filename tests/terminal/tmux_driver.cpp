// The tmux driver of the terminal tests: one private server per driver, commands by argument vector.
#include "terminal/tmux_driver.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace terminal_test {

namespace {

constexpr const char* SESSION = "plexo";
// Longer than the program's escape delay (25 ms), so that an Esc is read as a key of its own.
constexpr auto ESCAPE_GAP = std::chrono::milliseconds(80);
// A lone Esc waits this long for a digit, - or = that makes it a function key: a digit meant as a digit
// comes later.
constexpr auto ESCAPE_DIGIT_GAP = std::chrono::milliseconds(450);

bool makesFunctionKeyAfterEscape(const std::string& next) {
    return next.size() == 1 && ((next[0] >= '0' && next[0] <= '9') || next[0] == '-' || next[0] == '=');
}
constexpr auto POLL = std::chrono::milliseconds(20);

struct Result {
    bool ran = false;
    int status = -1;
    std::string out;
    std::string err;
};

// Drains a pipe into a string.
void drain(int fd, std::string& into) {
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
}

// Runs a program found on PATH with the given arguments, no shell, and collects its output. The tmux
// client must not think it runs inside another tmux, so TMUX and TMUX_PANE are left out of its environment.
Result run(const std::vector<std::string>& args) {
    Result r;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "TMUX=", 5) == 0 || std::strncmp(*e, "TMUX_PANE=", 10) == 0) continue;
        envp.push_back(*e);
    }
    envp.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return r;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc == 0) {
        // tmux writes little on stderr; read it on a thread so that neither pipe can fill up and stall.
        std::thread errReader([&] { drain(errPipe[0], r.err); });
        drain(outPipe[0], r.out);
        errReader.join();
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        r.ran = true;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        r.err = std::strerror(rc);
    }
    close(outPipe[0]);
    close(errPipe[0]);
    return r;
}

std::string uniqueSocketName() {
    static std::atomic<unsigned> counter{0};
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return "plexo-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(now % 1000000007);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

}  // namespace

bool TmuxDriver::available() {
    Result r = run({"tmux", "-V"});
    return r.ran && r.status == 0;
}

TmuxDriver::TmuxDriver() : socket_(uniqueSocketName()) {}

TmuxDriver::~TmuxDriver() {
    if (!started_) return;
    tmux({"kill-server"});
    // tmux leaves the socket file behind; a test run would otherwise leave one per test.
    if (!socketPath_.empty()) unlink(socketPath_.c_str());
}

bool TmuxDriver::closeTerminal() {
    if (!started_) return false;
    bool ok = tmux({"kill-server"});
    started_ = false;
    if (!socketPath_.empty()) unlink(socketPath_.c_str());
    return ok;
}

bool TmuxDriver::tmux(const std::vector<std::string>& args, std::string* out) {
    std::vector<std::string> full = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
    full.insert(full.end(), args.begin(), args.end());
    Result r = run(full);
    if (out) *out = r.out;
    if (!r.ran || r.status != 0) {
        lastError_ = r.ran ? r.err : "tmux could not be started: " + r.err;
        return false;
    }
    return true;
}

bool TmuxDriver::start(const std::vector<std::string>& argv, const std::string& workDir, int cols, int rows) {
    if (started_ || argv.empty()) return false;
    rows_ = rows;
    target_ = std::string(SESSION) + ":0.0";
    // A spare window lets bell() clear the flag: tmux clears a window's alerts when it is selected anew.
    std::vector<std::string> args = {
        "start-server", ";",
        "set-option", "-sg", "escape-time", "0", ";",
        "set-option", "-g", "default-terminal", "tmux-256color", ";",
        "set-option", "-g", "remain-on-exit", "on", ";",
        "set-option", "-g", "status", "off", ";",
        "new-session", "-d", "-s", SESSION, "-x", std::to_string(cols), "-y", std::to_string(rows),
        "-c", workDir, "--"};
    args.insert(args.end(), argv.begin(), argv.end());
    if (!tmux(args)) return false;
    started_ = true;
    socketPath_ = format("#{socket_path}");
    if (!tmux({"new-window", "-d", "-t", std::string(SESSION) + ":1", "--", "cat"})) return false;
    return true;
}

void TmuxDriver::paceAfterEscape(const std::string& next) {
    if (!escapeLast_) return;
    auto gap = makesFunctionKeyAfterEscape(next) ? ESCAPE_DIGIT_GAP : ESCAPE_GAP;
    auto wait = lastSend_ + gap - std::chrono::steady_clock::now();
    if (wait > std::chrono::steady_clock::duration::zero()) std::this_thread::sleep_for(wait);
}

bool TmuxDriver::sendKeys(const std::vector<std::string>& keys) {
    if (!started_ || keys.empty()) return false;
    paceAfterEscape(keys.front());
    return sendKeysAtOnce(keys);
}

bool TmuxDriver::sendKeysAtOnce(const std::vector<std::string>& keys) {
    if (!started_ || keys.empty()) return false;
    std::vector<std::string> args = {"send-keys", "-t", target_};
    for (const std::string& k : keys) {
        // A lone ";" would end the tmux command; tmux takes "\;" for the key.
        args.push_back(k == ";" ? "\\;" : k);
    }
    bool ok = tmux(args);
    lastSend_ = std::chrono::steady_clock::now();
    escapeLast_ = keys.back() == "Escape" || keys.back() == "C-[";
    return ok;
}

bool TmuxDriver::paste(const std::string& text) {
    if (!started_ || text.empty()) return false;
    paceAfterEscape(text.substr(0, 1));
    bool ok = tmux({"set-buffer", "-b", "plexo-test", "--", text}) &&
              tmux({"paste-buffer", "-p", "-d", "-b", "plexo-test", "-t", target_});
    lastSend_ = std::chrono::steady_clock::now();
    escapeLast_ = false;
    return ok;
}

bool TmuxDriver::sendText(const std::string& text) {
    if (!started_ || text.empty()) return false;
    paceAfterEscape(text.substr(0, 1));
    bool ok = tmux({"send-keys", "-t", target_, "-l", "--", text});
    lastSend_ = std::chrono::steady_clock::now();
    escapeLast_ = text.back() == '\x1b';
    return ok;
}

std::vector<std::string> TmuxDriver::screen() {
    std::string out;
    std::vector<std::string> lines;
    if (started_ && tmux({"capture-pane", "-p", "-t", target_}, &out)) lines = splitLines(out);
    lines.resize(size_t(rows_));
    for (std::string& l : lines) {
        while (!l.empty() && l.back() == ' ') l.pop_back();
    }
    return lines;
}

std::vector<std::string> TmuxDriver::screenWithAttributes() {
    std::string out;
    std::vector<std::string> lines;
    if (started_ && tmux({"capture-pane", "-e", "-p", "-t", target_}, &out)) lines = splitLines(out);
    lines.resize(size_t(rows_));
    return lines;
}

std::string TmuxDriver::screenText() {
    std::string text;
    for (const std::string& l : screen()) text += l + "\n";
    return text;
}

bool TmuxDriver::waitUntil(const std::function<bool(const std::vector<std::string>&)>& done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done(screen())) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(POLL);
    }
}

bool TmuxDriver::waitForText(const std::string& text, int timeoutMs) {
    return waitUntil(
        [&text](const std::vector<std::string>& lines) {
            for (const std::string& l : lines) {
                if (l.find(text) != std::string::npos) return true;
            }
            return false;
        },
        timeoutMs);
}

std::string TmuxDriver::format(const std::string& fmt) {
    std::string out;
    if (!started_ || !tmux({"display-message", "-p", "-t", target_, fmt}, &out)) return "";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

bool TmuxDriver::bell(bool reset) {
    bool rang = format("#{window_bell_flag}") == "1";
    if (rang && reset) {
        tmux({"select-window", "-t", std::string(SESSION) + ":1", ";", "select-window", "-t",
              std::string(SESSION) + ":0"});
    }
    return rang;
}

bool TmuxDriver::waitForBell(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (bell(true)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(POLL);
    }
}

// tmux marks the pane dead when the command's terminal closes and learns the status when it reaps the
// process. tmux 3.3 now and then misses that SIGCHLD and leaves the process a zombie; any later child of
// the server makes it reap all of them, so a dead pane without a status gets a short run-shell. A signal
// shows as 128 + its number.
int TmuxDriver::panePid() {
    std::string t = format("#{pane_pid}");
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    return !t.empty() && end && *end == 0 ? int(v) : -1;
}

int TmuxDriver::deadStatus() {
    auto number = [](const std::string& t) {
        char* end = nullptr;
        long v = std::strtol(t.c_str(), &end, 10);
        return !t.empty() && end && *end == 0 ? int(v) : -1;
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string s = format("#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}");
        size_t a = s.find(':'), b = a == std::string::npos ? a : s.find(':', a + 1);
        if (b == std::string::npos || s.substr(0, a) != "1") return -1;
        int status = number(s.substr(a + 1, b - a - 1)), signal = number(s.substr(b + 1));
        if (status >= 0) return status;
        if (signal >= 0) return 128 + signal;
        tmux({"run-shell", "true"});
    }
    return -1;
}

bool TmuxDriver::exited() { return deadStatus() >= 0; }

int TmuxDriver::exitStatus() { return deadStatus(); }

bool TmuxDriver::waitForExit(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (exited()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(POLL);
    }
}

bool TmuxDriver::resize(int cols, int rows) {
    if (!started_) return false;
    if (!tmux({"resize-window", "-t", std::string(SESSION) + ":0", "-x", std::to_string(cols), "-y",
               std::to_string(rows)}))
        return false;
    rows_ = rows;
    return true;
}

}  // namespace terminal_test
