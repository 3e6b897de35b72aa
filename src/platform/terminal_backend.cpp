// The terminal backend (ncursesw): cell buffer to screen, terminal keys to BIOS keys, terminal restore.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "platform/terminal_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/cp437.h"
#include "platform/picture_output.h"
#include "platform/terminal_check.h"

namespace platform {

using console::BiosKey;

// The smallest window the screen works in, and the classic screen a picture's braille cells fill.
constexpr int SCREEN_ROWS = console::ROWS;
constexpr int SCREEN_COLS = console::COLS;

namespace {

// ---- Termination signals ----------------------------------------------------------------------------
//
// SIGHUP and SIGTERM (a closed terminal, a lost connection, a shutdown) end the program through its own
// ending (the termination action: the work kept for recovery, the files closed) at the next moment it
// reads or looks for a key, which it does at least every few milliseconds while it works. A second
// signal, or a program that does not come back within GRACE_SECONDS, ends it at once from the handler.
// The handler may run at any moment, so everything it touches is prepared beforehand in fixed storage and
// it only calls async-signal-safe functions: alarm, write, rename, fsync, close, tcsetattr, _exit.

constexpr size_t CLEANUP_CAPACITY = 4096;
constexpr unsigned GRACE_SECONDS = 10;

// One per process, as the signal handlers are; it lives as long as the program.
// An output file the handler commits: end mark, then the backup renamed over the target.
struct PendingCommit {
    volatile sig_atomic_t fd = -1;
    char backup[CLEANUP_CAPACITY];
    char target[CLEANUP_CAPACITY];
};

struct TerminationState {
    PendingCommit commits[PENDING_COMMIT_SLOTS];
    char resetBytes[512];
    size_t resetLength = 0;
    volatile sig_atomic_t printJobFd = -1;  // the pipe an lp reads a print job from
    struct termios savedTermios;
    volatile sig_atomic_t haveSavedTermios = 0;
    volatile sig_atomic_t terminalActive = 0;
    // The signal waiting for the program's own ending, 0 when none; ending: that ending is under way.
    volatile sig_atomic_t requested = 0;
    volatile sig_atomic_t ending = 0;
    TerminationAction action = nullptr;
    bool handlersInstalled = false;
};

TerminationState termination;

// The print job being written goes to the queue: its lp, in a session of its own, sees the end of its
// input and queues what it read (every line was flushed to the pipe).
void handOverPrintJob() {
    int fd = termination.printJobFd;
    termination.printJobFd = -1;
    if (fd >= 0) close(fd);
}

// Puts the terminal back as it was found: out of the alternate screen and keypad mode, its own modes.
void restoreTerminalNow() {
    if (termination.terminalActive) {
        ssize_t ignored = write(STDOUT_FILENO, termination.resetBytes, termination.resetLength);
        (void)ignored;
    }
    if (termination.haveSavedTermios) tcsetattr(STDIN_FILENO, TCSANOW, &termination.savedTermios);
}

[[noreturn]] void endFromHandler() {
    handOverPrintJob();
    for (PendingCommit& c : termination.commits) {
        if (c.fd < 0) continue;
        const char mark = 0x1A;
        bool written = write(c.fd, &mark, 1) == 1 && fsync(c.fd) == 0;
        close(c.fd);
        // A backup that could not be finished is left as it is: the old file stays untouched.
        if (written) rename(c.backup, c.target);
    }
    restoreTerminalNow();
    _exit(0);
}

extern "C" void onTermination(int sig) {
    if (sig != SIGALRM && termination.requested == 0 && termination.action != nullptr &&
        termination.terminalActive && !termination.ending) {
        termination.requested = sig;
        alarm(GRACE_SECONDS);
        return;
    }
    endFromHandler();
}

// A crash (or an abort, also that of an exception nobody caught) still gives the terminal back, then
// ends as it would have.
extern "C" void onFatalSignal(int sig) {
    restoreTerminalNow();
    signal(sig, SIG_DFL);
    raise(sig);
}

// Every other way out (exit() from anywhere) gives the terminal back too.
void restoreAtExit() { restoreTerminalNow(); }

// Blocks the termination signals while fixed storage the handler reads is being changed.
struct TerminationSignalsBlocked {
    sigset_t old;
    TerminationSignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGHUP);
        sigaddset(&set, SIGTERM);
        sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~TerminationSignalsBlocked() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

// The bytes that put the terminal back: leave the alternate screen and keypad mode, plain attributes,
// normal cursor, and xterm's Alt back to its own setting. Padding marks ($<5>) are dropped.
void prepareResetBytes() {
    std::string reset;
    for (const char* cap : {"rmcup", "rmkx", "sgr0", "cnorm"}) {
        const char* s = tigetstr(cap);
        if (s == nullptr || s == reinterpret_cast<const char*>(-1)) continue;
        for (const char* p = s; *p; ++p) {
            if (p[0] == '$' && p[1] == '<') {
                const char* close = std::strchr(p, '>');
                if (close) {
                    p = close;
                    continue;
                }
            }
            reset += *p;
        }
    }
    reset += "\033[?1036l\033[?2004l";
    TerminationSignalsBlocked blocked;
    termination.resetLength = std::min(reset.size(), sizeof termination.resetBytes);
    std::memcpy(termination.resetBytes, reset.data(), termination.resetLength);
}

void writeAll(const char* s) {
    size_t n = std::strlen(s);
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, s, n);
        if (w <= 0) return;
        s += w;
        n -= size_t(w);
    }
}

// ---- Keys -------------------------------------------------------------------------------------------

using Action = TerminalBackend::Action;
using Effect = TerminalBackend::Effect;

constexpr uint8_t SCAN_ESC = 0x01, SCAN_BACKSPACE = 0x0E, SCAN_TAB = 0x0F, SCAN_ENTER = 0x1C;
constexpr uint8_t SCAN_HOME = 0x47, SCAN_UP = 0x48, SCAN_PGUP = 0x49, SCAN_LEFT = 0x4B, SCAN_PAD5 = 0x4C,
                  SCAN_RIGHT = 0x4D, SCAN_END = 0x4F, SCAN_DOWN = 0x50, SCAN_PGDN = 0x51, SCAN_INS = 0x52,
                  SCAN_DEL = 0x53;
constexpr uint8_t SCAN_F1 = 0x3B, SCAN_SHIFT_F1 = 0x54, SCAN_CTRL_F1 = 0x5E, SCAN_ALT_F1 = 0x68;
constexpr uint8_t SCAN_CTRL_LEFT = 0x73, SCAN_CTRL_RIGHT = 0x74, SCAN_CTRL_END = 0x75, SCAN_CTRL_PGDN = 0x76,
                  SCAN_CTRL_HOME = 0x77, SCAN_CTRL_PGUP = 0x84;
// Alt with the keys 1 to 0, - and = of the top row.
constexpr uint8_t SCAN_ALT_1 = 0x78;

// Codes for the sequences we bind ourselves, well above those ncurses hands out.
constexpr int OWN_KEY_BASE = 0x2000;

// The scan code of each printable ASCII character on a US keyboard (shifted or not).
struct AsciiScan {
    uint8_t scan[128] = {};
    constexpr AsciiScan() {
        struct Row { const char* plain; const char* shifted; uint8_t first; };
        const Row rows[] = {
            {"1234567890-=", "!@#$%^&*()_+", 0x02},
            {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
            {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
            {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
        };
        for (const Row& r : rows) {
            for (int i = 0; r.plain[i]; ++i) {
                scan[int(r.plain[i])] = uint8_t(r.first + i);
                scan[int(r.shifted[i])] = uint8_t(r.first + i);
            }
        }
        scan[int(' ')] = 0x39;
    }
};
constexpr AsciiScan ASCII_SCAN;

Action keyAction(uint8_t scan, uint8_t ch = 0) { return Action{Effect::KEY, {scan, ch}}; }
const Action IGNORE_KEY{Effect::IGNORE, {0, 0}};

// A typed ASCII or control character; false when it makes no key (Ctrl-C and Ctrl-\ never do).
bool asciiAction(uint32_t c, Action& a) {
    switch (c) {
        case 0x03: case 0x1C: return false;
        case 0x0D: a = keyAction(SCAN_ENTER, 0x0D); return true;
        case 0x09: a = keyAction(SCAN_TAB, 0x09); return true;
        case 0x08: case 0x7F: a = keyAction(SCAN_BACKSPACE, 0x08); return true;
        case 0x1B: a = keyAction(SCAN_ESC, 0x1B); return true;
        case 0x00: a = keyAction(0x03, 0x00); return true;   // Ctrl-2 / Ctrl-@
        case 0x1D: a = keyAction(0x1B, 0x1D); return true;   // Ctrl-]
        case 0x1E: a = keyAction(0x07, 0x1E); return true;   // Ctrl-6 / Ctrl-^
        case 0x1F: a = keyAction(0x0C, 0x1F); return true;   // Ctrl-- / Ctrl-_
        default: break;
    }
    if (c >= 0x01 && c <= 0x1A) {
        a = keyAction(ASCII_SCAN.scan['a' + c - 1], uint8_t(c));
        return true;
    }
    if (c >= 0x20 && c < 0x7F) {
        a = keyAction(ASCII_SCAN.scan[c], uint8_t(c));
        return true;
    }
    return false;
}

// Esc followed by 1 ... 9 and 0 is F1 ... F10, by - and = the F11 and F12 of the lock keys: the keys in
// the order of the keyboard's top row.
bool escapeDigitAction(uint32_t c, Action& a) {
    if (c >= '1' && c <= '9') a = keyAction(uint8_t(SCAN_F1 + (c - '1')));
    else if (c == '0') a = keyAction(uint8_t(SCAN_F1 + 9));
    else if (c == '-') a = Action{Effect::NUM_LOCK, {0, 0}};
    else if (c == '=') a = Action{Effect::SCROLL_LOCK, {0, 0}};
    else return false;
    return true;
}

// Alt with a printable character: the key's scan code and no character, as the PC keyboard gives it.
BiosKey altKey(uint32_t c) {
    uint8_t s = ASCII_SCAN.scan[c & 0x7F];
    if (c == ' ') return {0x39, 0x20};
    if (s >= 0x02 && s <= 0x0D) return {uint8_t(SCAN_ALT_1 + s - 0x02), 0};
    return {s, 0};
}

struct SequenceEntry {
    std::string seq;
    Action action;
};

// The sequences xterm, tmux, rxvt and the Linux console send, whatever the terminal description says.
std::vector<SequenceEntry> knownSequences() {
    std::vector<SequenceEntry> t;
    const char* f1to4 = "PQRS";
    const int f5to10[] = {15, 17, 18, 19, 20, 21};
    struct Mod { int code; uint8_t firstScan; } mods[] = {
        {2, SCAN_SHIFT_F1}, {5, SCAN_CTRL_F1}, {3, SCAN_ALT_F1}};
    char buf[24];
    auto add = [&t](const std::string& s, Action a) { t.push_back({s, a}); };
    for (const Mod& m : mods) {
        for (int i = 0; i < 4; ++i) {
            std::snprintf(buf, sizeof buf, "\033[1;%d%c", m.code, f1to4[i]);
            add(buf, keyAction(uint8_t(m.firstScan + i)));
        }
        for (int i = 0; i < 6; ++i) {
            std::snprintf(buf, sizeof buf, "\033[%d;%d~", f5to10[i], m.code);
            add(buf, keyAction(uint8_t(m.firstScan + 4 + i)));
        }
        // F11 and F12 stand for the lock keys; with a modifier they mean nothing.
        for (int f : {23, 24}) {
            std::snprintf(buf, sizeof buf, "\033[%d;%d~", f, m.code);
            add(buf, IGNORE_KEY);
        }
    }
    // Plain function keys in their two spellings.
    for (int i = 0; i < 4; ++i) {
        std::snprintf(buf, sizeof buf, "\033O%c", f1to4[i]);
        add(buf, keyAction(uint8_t(SCAN_F1 + i)));
        std::snprintf(buf, sizeof buf, "\033[%d~", 11 + i);
        add(buf, keyAction(uint8_t(SCAN_F1 + i)));
        std::snprintf(buf, sizeof buf, "\033[[%c", 'A' + i);  // Linux console
        add(buf, keyAction(uint8_t(SCAN_F1 + i)));
    }
    add("\033[[E", keyAction(uint8_t(SCAN_F1 + 4)));
    for (int i = 0; i < 6; ++i) {
        std::snprintf(buf, sizeof buf, "\033[%d~", f5to10[i]);
        add(buf, keyAction(uint8_t(SCAN_F1 + 4 + i)));
    }
    // Bracketed paste: what the terminal sends around pasted text once asked to (ESC [ ? 2004 h).
    add("\033[200~", Action{Effect::PASTE_START, {0, 0}});
    add("\033[201~", Action{Effect::PASTE_END, {0, 0}});
    add("\033[23~", Action{Effect::NUM_LOCK, {0, 0}});
    add("\033[24~", Action{Effect::SCROLL_LOCK, {0, 0}});
    // rxvt: Ctrl-F1..F10 end in ^, Shift-F3..F10 are the VT220 keys F13 and up (Shift-F1 and Shift-F2
    // collide with F11 and F12, which keep their meaning).
    const int rxvtF[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
    for (int i = 0; i < 10; ++i) {
        std::snprintf(buf, sizeof buf, "\033[%d^", rxvtF[i]);
        add(buf, keyAction(uint8_t(SCAN_CTRL_F1 + i)));
    }
    const int rxvtShiftF[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i) {
        std::snprintf(buf, sizeof buf, "\033[%d~", rxvtShiftF[i]);
        add(buf, keyAction(uint8_t(SCAN_SHIFT_F1 + 2 + i)));
    }
    // Cursor keys in normal and application mode, plain and with Shift (which the PC ignores).
    struct Arrow { char final; uint8_t scan; } arrows[] = {
        {'A', SCAN_UP}, {'B', SCAN_DOWN}, {'C', SCAN_RIGHT}, {'D', SCAN_LEFT}, {'H', SCAN_HOME}, {'F', SCAN_END}};
    for (const Arrow& a : arrows) {
        std::snprintf(buf, sizeof buf, "\033[%c", a.final);
        add(buf, keyAction(a.scan));
        std::snprintf(buf, sizeof buf, "\033O%c", a.final);
        add(buf, keyAction(a.scan));
        std::snprintf(buf, sizeof buf, "\033[1;2%c", a.final);
        add(buf, keyAction(a.scan));
    }
    for (char c : {'a', 'b', 'c', 'd'}) {  // rxvt Shift-arrows
        std::snprintf(buf, sizeof buf, "\033[%c", c);
        add(buf, keyAction(arrows[c - 'a'].scan));
    }
    add("\033[1~", keyAction(SCAN_HOME));
    add("\033[7~", keyAction(SCAN_HOME));
    add("\033[4~", keyAction(SCAN_END));
    add("\033[8~", keyAction(SCAN_END));
    add("\033[2~", keyAction(SCAN_INS));
    add("\033[3~", keyAction(SCAN_DEL));
    add("\033[5~", keyAction(SCAN_PGUP));
    add("\033[6~", keyAction(SCAN_PGDN));
    add("\033[Z", keyAction(SCAN_TAB, 0));
    // The keypad in application mode (curses switches it on): digits and the point follow NumLock, the
    // operators always give their character.
    const struct { char final; uint8_t scan; char ch; } pad[] = {
        {'p', SCAN_INS, '0'},  {'q', SCAN_END, '1'},   {'r', SCAN_DOWN, '2'}, {'s', SCAN_PGDN, '3'},
        {'t', SCAN_LEFT, '4'}, {'u', SCAN_PAD5, '5'},  {'v', SCAN_RIGHT, '6'}, {'w', SCAN_HOME, '7'},
        {'x', SCAN_UP, '8'},   {'y', SCAN_PGUP, '9'},  {'n', SCAN_DEL, '.'},
    };
    for (const auto& k : pad) {
        std::snprintf(buf, sizeof buf, "\033O%c", k.final);
        add(buf, Action{Effect::KEYPAD, {k.scan, uint8_t(k.ch)}});
    }
    add("\033OM", keyAction(SCAN_ENTER, 0x0D));
    add("\033Ok", keyAction(0x4E, '+'));
    add("\033Om", keyAction(0x4A, '-'));
    add("\033Oj", keyAction(0x37, '*'));
    add("\033Oo", keyAction(0x35, '/'));
    // Ctrl with the cursor keys: xterm style, then rxvt style.
    add("\033[1;5D", keyAction(SCAN_CTRL_LEFT));
    add("\033[1;5C", keyAction(SCAN_CTRL_RIGHT));
    add("\033[1;5F", keyAction(SCAN_CTRL_END));
    add("\033[1;5H", keyAction(SCAN_CTRL_HOME));
    add("\033[5;5~", keyAction(SCAN_CTRL_PGUP));
    add("\033[6;5~", keyAction(SCAN_CTRL_PGDN));
    add("\033Od", keyAction(SCAN_CTRL_LEFT));
    add("\033Oc", keyAction(SCAN_CTRL_RIGHT));
    add("\033[8^", keyAction(SCAN_CTRL_END));
    add("\033[7^", keyAction(SCAN_CTRL_HOME));
    add("\033[5^", keyAction(SCAN_CTRL_PGUP));
    add("\033[6^", keyAction(SCAN_CTRL_PGDN));
    return t;
}

// The notice of a terminal smaller than the screen: the size needed, the size found and the way out.
std::vector<std::string> noticeLines(int cols, int rows) {
    char size[96];
    std::snprintf(size, sizeof size, "Plexo needs a terminal of at least %d x %d characters; this one is %d x %d.",
                  console::MIN_COLS, console::MIN_ROWS, cols, rows);
    return {size, "Make the window larger to go on,",
            "or press a key to leave Plexo through its exit questions."};
}

// The terminal's input is at its end or in error: ready to read, with nothing to read.
bool terminalGone() {
    struct pollfd pfd = {STDIN_FILENO, POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0) return false;
    if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
    int waiting = 0;
    return (pfd.revents & POLLIN) && (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting == 0);
}

bool codesetIsUtf8() {
    const char* cs = nl_langinfo(CODESET);
    return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

}  // namespace

// ---- Termination handling -------------------------------------------------------------------------------

void installTerminationHandlers() {
    if (termination.handlersInstalled) return;
    termination.handlersInstalled = true;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onTermination;
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, SIGHUP);
    sigaddset(&sa.sa_mask, SIGTERM);
    sigaddset(&sa.sa_mask, SIGALRM);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGALRM, &sa, nullptr);
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP}) sigaction(sig, &ignore, nullptr);
    struct sigaction fatal;
    std::memset(&fatal, 0, sizeof fatal);
    fatal.sa_handler = onFatalSignal;
    fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&fatal.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &fatal, nullptr);
    std::atexit(restoreAtExit);
}

void setTerminationAction(TerminationAction action) { termination.action = action; }

void TerminalBackend::checkTermination() {
    if (termination.requested == 0 || termination.ending) return;
    termination.ending = 1;
    if (termination.action != nullptr) termination.action();
    stop();
    std::fflush(nullptr);
    _exit(0);
}

bool setPendingCommit(int slot, int fd, const char* backup, const char* target) {
    if (slot < 0 || slot >= PENDING_COMMIT_SLOTS) return false;
    PendingCommit& c = termination.commits[slot];
    TerminationSignalsBlocked blocked;
    c.fd = -1;
    if (fd < 0) return true;
    size_t b = std::strlen(backup), t = std::strlen(target);
    if (b >= CLEANUP_CAPACITY || t >= CLEANUP_CAPACITY) return false;
    std::memcpy(c.backup, backup, b + 1);
    std::memcpy(c.target, target, t + 1);
    c.fd = fd;
    return true;
}

void setPendingPrintJob(int fd) {
    TerminationSignalsBlocked blocked;
    termination.printJobFd = fd;
}

void TerminalBackend::hangUp() {
    // The same end as a hang-up signal's, whichever way the terminal went.
    if (termination.requested == 0) termination.requested = SIGHUP;
    checkTermination();
    endFromHandler();
}

// ---- Start and stop -----------------------------------------------------------------------------------

TerminalBackend::~TerminalBackend() { stop(); }

bool TerminalBackend::start() {
    if (started_) return true;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("Plexo needs a terminal: standard input and output must be one.\n", stderr);
        return false;
    }
    std::setlocale(LC_ALL, "");
    if (!codesetIsUtf8() && !std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
    // Numbers are read and written with a decimal point whatever the user's locale says.
    std::setlocale(LC_NUMERIC, "C");

    {
        TerminationSignalsBlocked blocked;
        termination.haveSavedTermios = tcgetattr(STDIN_FILENO, &termination.savedTermios) == 0;
    }
    if (!terminalCanShowScreen()) return false;
    // Before curses starts, so that it leaves SIGINT, SIGTERM and SIGTSTP to us.
    installTerminationHandlers();
    // The terminal's answer comes before curses reads any key.
    graphics_ = probeGraphics(STDIN_FILENO, STDOUT_FILENO);

    set_escdelay(25);
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        const char* term = std::getenv("TERM");
        std::string shown = text::visibleEscapes(term ? term : "");
        std::fprintf(stderr, "Plexo cannot work with the terminal type \"%s\".\n", shown.c_str());
        return false;
    }
    set_term(screen);
    set_escdelay(25);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);

    setupColours();
    buildKeyTable();
    prepareResetBytes();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    termination.terminalActive = 1;

    // xterm: Alt+key as ESC and the key rather than an 8-bit character; pasted text marked as such.
    std::fflush(stdout);
    writeAll("\033[?1036h\033[?2004h");

    started_ = true;
    queue_.clear();
    pending_ = false;
    pendingLate_ = false;
    erase();
    checkSize();
    if (tooSmall_) drawNotice();
    else if (haveFrame_) draw();
    else refresh();
    return true;
}

void TerminalBackend::stop() {
    if (!started_) return;
    started_ = false;
    termination.terminalActive = 0;
    endwin();
    std::fflush(stdout);
    writeAll("\033[?1036l\033[?2004l");
    SCREEN* screen = set_term(nullptr);
    if (screen) delscreen(screen);
}

// ---- Screen -------------------------------------------------------------------------------------------

void TerminalBackend::setupColours() {
    pairs_.clear();
    nextPair_ = 1;
    for (CachedAttr& c : attrCache_) c.valid = false;
    if (has_colors()) start_color();
}

void TerminalBackend::setColourSet(bool colour) {
    if (colour == colourSet_) return;
    colourSet_ = colour;
    for (CachedAttr& c : attrCache_) c.valid = false;
}

// The curses attributes (and colour pair) for an adapter attribute byte: foreground in bits 0-3 (bit 3
// bright), background in bits 4-6, blink in bit 7.
int TerminalBackend::attributesFor(uint8_t attr, short& pair) {
    CachedAttr& c = attrCache_[attr];
    if (c.valid) {
        pair = c.pair;
        return c.attrs;
    }
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    bool blink = (attr & 0x80) != 0;
    attr_t a = blink ? A_BLINK : A_NORMAL;
    pair = 0;
    bool coloured = false;
    if (colourSet_ && has_colors()) {
        static const short CGA_TO_CURSES[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
        short f = CGA_TO_CURSES[fg & 7], b = CGA_TO_CURSES[bg];
        attr_t bright = A_NORMAL;
        if (fg & 8) {
            if (COLORS >= 16) f = short(f + 8);
            else bright = A_BOLD;
        }
        int key = f * 256 + b;
        auto it = pairs_.find(key);
        if (it != pairs_.end()) {
            pair = it->second;
            coloured = true;
        } else if (nextPair_ < COLOR_PAIRS && init_pair(nextPair_, f, b) == OK) {
            pairs_[key] = nextPair_;
            pair = nextPair_++;
            coloured = true;
        }
        if (coloured) a |= bright;
    }
    if (!coloured) {
        // Monochrome, or no colour pair left: reverse for a background, bold for a bright foreground on
        // black, dim for a bright foreground on a background.
        if (bg != 0) {
            a |= A_REVERSE;
            if (fg & 8) a |= A_DIM;
        } else if (fg & 8) {
            a |= A_BOLD;
        }
    }
    c = {true, pair, int(a)};
    return int(a);
}

// Each curve of a graph in a bright colour of its own on black (red, green, yellow, blue, magenta,
// cyan) wherever the terminal has colours, whatever the colour preference; plain without colours.
int TerminalBackend::curveAttributes(uint8_t curve, short& pair) {
    pair = 0;
    if (curve < 1 || curve > 6 || !has_colors()) return int(A_NORMAL);
    static const short CURVE_COLOURS[6] = {COLOR_RED, COLOR_GREEN, COLOR_YELLOW, COLOR_BLUE, COLOR_MAGENTA, COLOR_CYAN};
    short f = CURVE_COLOURS[curve - 1];
    attr_t bright = A_BOLD;
    if (COLORS >= 16) {
        f = short(f + 8);
        bright = A_NORMAL;
    }
    int key = f * 256 + COLOR_BLACK;
    auto it = pairs_.find(key);
    if (it != pairs_.end()) {
        pair = it->second;
    } else if (nextPair_ < COLOR_PAIRS && init_pair(nextPair_, f, COLOR_BLACK) == OK) {
        pairs_[key] = nextPair_;
        pair = nextPair_++;
    } else {
        return int(A_NORMAL);
    }
    return int(bright);
}

void TerminalBackend::checkSize() { tooSmall_ = LINES < console::MIN_ROWS || COLS < console::MIN_COLS; }

// Frame rows from..to (0-based) on the window's rows from top, cut at the window's width.
void TerminalBackend::drawFrameRows(int from, int to, int top) {
    int cols = std::min(frameSize_.cols, COLS);
    std::vector<cchar_t> line(size_t(std::max(cols, 1)));
    for (int r = from; r <= to; ++r) {
        for (int c = 0; c < cols; ++c) {
            const console::Cell& cell = frame_[size_t(r * frameSize_.cols + c)];
            wchar_t w[2] = {wchar_t(text::cp437ToUnicode(cell.ch)), 0};
            short pair = 0;
            attr_t a = attr_t(attributesFor(cell.attr, pair));
            setcchar(&line[size_t(c)], w, a, pair, nullptr);
        }
        mvwadd_wchnstr(stdscr, top + r - from, 0, line.data(), cols);
    }
}

void TerminalBackend::draw() {
    // A window smaller than the frame (until the program follows its new size) keeps the bottom rows,
    // where the menus and questions are, in sight.
    int skip = std::max(0, frameSize_.rows - LINES);
    drawFrameRows(skip, frameSize_.rows - 1, 0);
    bool visible = cursor_.row > skip && cursor_.row <= frameSize_.rows && cursor_.col >= 1 &&
                   cursor_.col <= std::min(frameSize_.cols, COLS);
    if (visible) {
        if (!cursor_.big || curs_set(2) == ERR) curs_set(1);
        wmove(stdscr, cursor_.row - 1 - skip, cursor_.col - 1);
    } else {
        curs_set(0);
    }
    wrefresh(stdscr);
}

// The notice at the top, and the frame's two bottom rows (the title or message line, and the menu bar
// or prompt) at the bottom: the questions of the way out are answered there.
void TerminalBackend::drawNotice() {
    werase(stdscr);
    int bottom = haveFrame_ ? std::min(2, LINES - 1) : 0;
    if (bottom > 0) drawFrameRows(frameSize_.rows - bottom, frameSize_.rows - 1, LINES - bottom);
    int r = 0;
    for (const std::string& text : noticeLines(COLS, LINES)) {
        // A narrow terminal gets the notice folded at blanks.
        size_t pos = 0;
        while (pos < text.size() && r < LINES - bottom) {
            size_t n = std::min(text.size() - pos, size_t(std::max(COLS, 1)));
            if (pos + n < text.size()) {
                size_t blank = text.rfind(' ', pos + n);
                if (blank != std::string::npos && blank > pos) n = blank - pos;
            }
            mvwaddnstr(stdscr, r++, 0, text.c_str() + pos, int(n));
            pos += n;
            while (pos < text.size() && text[pos] == ' ') ++pos;
        }
    }
    curs_set(0);
    wrefresh(stdscr);
}

void TerminalBackend::present(const console::Cell* cells, console::ScreenSize size,
                              const console::CursorState& cursor) {
    if (!(size == frameSize_) && started_) werase(stdscr);  // a smaller frame leaves nothing behind
    frame_.assign(cells, cells + size_t(size.rows) * size_t(size.cols));
    frameSize_ = size;
    cursor_ = cursor;
    haveFrame_ = true;
    // The cell buffer comes back when the picture goes.
    if (!started_ || picture_ != nullptr) return;
    if (tooSmall_) drawNotice();
    else draw();
}

console::ScreenSize TerminalBackend::windowSize() {
    if (!started_) return {};
    return {LINES, COLS};
}

void TerminalBackend::onResize() {
    checkSize();
    // The program follows the new size at its next wait for a key.
    lockChanged_ = true;
    werase(stdscr);
    if (picture_ != nullptr) {
        drawPicture();
    } else if (tooSmall_) {
        drawNotice();
    } else if (haveFrame_) {
        clearok(curscr, TRUE);
        draw();
    } else {
        wrefresh(stdscr);
    }
}

void TerminalBackend::removePicture() {
    if (!pixelsOnScreen_) return;
    std::fflush(stdout);
    if (graphics_.protocol == GraphicsProtocol::KITTY) writeAll("\033_Ga=d\033\\");
    pixelsOnScreen_ = false;
}

void TerminalBackend::drawPicture() {
    removePicture();
    werase(stdscr);
    if (tooSmall_) {
        drawNotice();
        return;
    }
    curs_set(0);
    struct winsize ws;
    std::memset(&ws, 0, sizeof ws);
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) std::memset(&ws, 0, sizeof ws);
    std::string bytes = pictureBytes(graphics_, *picture_, ws.ws_xpixel, ws.ws_ypixel, ws.ws_col > 0 ? ws.ws_col : COLS,
                                     ws.ws_row > 0 ? ws.ws_row : LINES);
    if (!bytes.empty()) {
        clearok(curscr, TRUE);
        wrefresh(stdscr);
        std::fflush(stdout);
        writeAll(bytes.c_str());
        pixelsOnScreen_ = true;
        return;
    }
    // The classic screen's cells, or those of a window of 24 rows.
    int brailleRows = std::min(SCREEN_ROWS, LINES);
    TextCells cells = brailleCells(*picture_, SCREEN_COLS, brailleRows);
    cchar_t line[SCREEN_COLS];
    for (int r = 0; r < brailleRows; ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) {
            wchar_t w[2] = {wchar_t(cells.chars[size_t(r)][size_t(c)]), 0};
            short pair = 0;
            attr_t a = attr_t(curveAttributes(cells.curves[size_t(r)][size_t(c)], pair));
            setcchar(&line[c], w, a, pair, nullptr);
        }
        mvwadd_wchnstr(stdscr, r, 0, line, std::min(SCREEN_COLS, COLS));
    }
    wrefresh(stdscr);
}

void TerminalBackend::showPicture(const console::Picture* picture) {
    picture_ = picture;
    if (!started_) return;
    if (picture_ != nullptr) {
        drawPicture();
        return;
    }
    removePicture();
    werase(stdscr);
    clearok(curscr, TRUE);
    if (tooSmall_) drawNotice();
    else if (haveFrame_) draw();
    else wrefresh(stdscr);
}

void TerminalBackend::bell(bool) {
    if (started_) beep();
}

// ---- Keyboard -----------------------------------------------------------------------------------------

void TerminalBackend::buildKeyTable() {
    keyTable_.clear();
    conflicts_.clear();
    for (int i = 0; i < 10; ++i) {
        keyTable_[KEY_F(1 + i)] = keyAction(uint8_t(SCAN_F1 + i));
        keyTable_[KEY_F(13 + i)] = keyAction(uint8_t(SCAN_SHIFT_F1 + i));
        keyTable_[KEY_F(25 + i)] = keyAction(uint8_t(SCAN_CTRL_F1 + i));
        keyTable_[KEY_F(49 + i)] = keyAction(uint8_t(SCAN_ALT_F1 + i));
    }
    keyTable_[KEY_F(11)] = Action{Effect::NUM_LOCK, {0, 0}};
    keyTable_[KEY_F(12)] = Action{Effect::SCROLL_LOCK, {0, 0}};
    const struct { int code; uint8_t scan; uint8_t ch; } plain[] = {
        {KEY_UP, SCAN_UP, 0},         {KEY_DOWN, SCAN_DOWN, 0},     {KEY_LEFT, SCAN_LEFT, 0},
        {KEY_RIGHT, SCAN_RIGHT, 0},   {KEY_HOME, SCAN_HOME, 0},     {KEY_END, SCAN_END, 0},
        {KEY_PPAGE, SCAN_PGUP, 0},    {KEY_NPAGE, SCAN_PGDN, 0},    {KEY_IC, SCAN_INS, 0},
        {KEY_DC, SCAN_DEL, 0},        {KEY_BTAB, SCAN_TAB, 0},      {KEY_BACKSPACE, SCAN_BACKSPACE, 0x08},
        {KEY_ENTER, SCAN_ENTER, 0x0D}, {KEY_A1, SCAN_HOME, 0},      {KEY_A3, SCAN_PGUP, 0},
        {KEY_B2, SCAN_PAD5, 0},       {KEY_C1, SCAN_END, 0},        {KEY_C3, SCAN_PGDN, 0},
        {KEY_FIND, SCAN_HOME, 0},     {KEY_SELECT, SCAN_END, 0},    {KEY_SR, SCAN_UP, 0},
        {KEY_SF, SCAN_DOWN, 0},       {KEY_SLEFT, SCAN_LEFT, 0},    {KEY_SRIGHT, SCAN_RIGHT, 0},
        {KEY_SHOME, SCAN_HOME, 0},    {KEY_SEND, SCAN_END, 0},      {KEY_SPREVIOUS, SCAN_PGUP, 0},
        {KEY_SNEXT, SCAN_PGDN, 0},    {KEY_SIC, SCAN_INS, 0},       {KEY_SDC, SCAN_DEL, 0},
    };
    for (const auto& p : plain) keyTable_[p.code] = keyAction(p.scan, p.ch);

    // Modified cursor keys have no fixed numbers: ask the terminal description for their sequences.
    const struct { const char* cap; uint8_t scan; } extended[] = {
        {"kLFT5", SCAN_CTRL_LEFT}, {"kRIT5", SCAN_CTRL_RIGHT}, {"kEND5", SCAN_CTRL_END},
        {"kNXT5", SCAN_CTRL_PGDN}, {"kPRV5", SCAN_CTRL_PGUP},  {"kHOM5", SCAN_CTRL_HOME},
    };
    for (const auto& e : extended) {
        const char* s = tigetstr(e.cap);
        if (s == nullptr || s == reinterpret_cast<const char*>(-1)) continue;
        int code = key_defined(s);
        if (code > 0) keyTable_[code] = keyAction(e.scan);
    }

    // Then every sequence we know, whether or not the description has it.
    static const std::vector<SequenceEntry> sequences = knownSequences();
    int next = OWN_KEY_BASE;
    for (const SequenceEntry& e : sequences) {
        int code = key_defined(e.seq.c_str());
        if (code > 0) {
            keyTable_[code] = e.action;
        } else if (code == 0) {
            if (define_key(e.seq.c_str(), next) == OK) keyTable_[next++] = e.action;
        } else {
            std::string shown;
            for (char ch : e.seq) shown += ch == '\033' ? std::string("\\E") : std::string(1, ch);
            conflicts_.push_back(shown);
        }
    }
}

void TerminalBackend::pushKey(uint8_t scan, uint8_t ch) { queue_.push_back({scan, ch}); }

std::string TerminalBackend::takePaste() {
    if (pastes_.empty()) return {};
    std::string text = std::move(pastes_.front());
    pastes_.pop_front();
    return text;
}

// OSC 52: the text in base64 for the clipboard ("c"); a terminal that does not take it ignores it.
void TerminalBackend::setClipboard(std::string_view text) {
    if (!started_) return;
    std::string sequence = "\033]52;c;" + base64(std::vector<uint8_t>(text.begin(), text.end())) + "\a";
    std::fflush(stdout);
    writeAll(sequence.c_str());
}

void TerminalBackend::perform(const Action& a) {
    switch (a.effect) {
        case Effect::PASTE_START:
            pasting_ = true;
            pasteText_.clear();
            break;
        case Effect::PASTE_END:
            if (!pasting_) break;
            pasting_ = false;
            pastes_.push_back(std::move(pasteText_));
            pasteText_.clear();
            pushKey(console::PASTE_SCAN, 0);
            break;
        case Effect::KEY: pushKey(a.key.scan, a.key.ch); break;
        case Effect::KEYPAD: pushKey(a.key.scan, numLock_ ? a.key.ch : 0); break;
        case Effect::NUM_LOCK: numLock_ = !numLock_; lockChanged_ = true; break;
        case Effect::SCROLL_LOCK: scrollLock_ = !scrollLock_; lockChanged_ = true; break;
        case Effect::IGNORE: break;
    }
}

bool TerminalBackend::readEvent(int timeoutMs) {
    int r;
    wint_t wc;
    // A key held back for after the Esc before it waits until the program, done with the Esc, waits
    // for input again: what it does with the Esc (a question that drops the keys typed ahead) comes first.
    if (pending_ && pendingLate_ && timeoutMs == 0) return false;
    if (pending_) {
        pending_ = false;
        pendingLate_ = false;
        r = pendingResult_;
        wc = wint_t(pendingChar_);
    } else {
        wtimeout(stdscr, timeoutMs);
        r = wget_wch(stdscr, &wc);
        if (r == ERR) {
            // A read that waits returns nothing only when interrupted or when the terminal is gone
            // (closed without a hang-up signal reaching us: its input is at end of file for ever).
            if (timeoutMs != 0 && terminalGone()) hangUp();
            return false;
        }
    }
    if (r == KEY_CODE_YES) takeKeyCode(int(wc));
    else takeCharacter(uint32_t(wc));
    return true;
}

void TerminalBackend::keepForNextRead(int result, uint32_t ch, bool late) {
    pending_ = true;
    pendingLate_ = late;
    pendingResult_ = result;
    pendingChar_ = ch;
}

void TerminalBackend::takeKeyCode(int code) {
    if (code == KEY_RESIZE) {
        onResize();
        return;
    }
    auto it = keyTable_.find(code);
    if (it == keyTable_.end()) return;
    // Inside a paste only its end counts: a key there is part of the text, which has none.
    if (pasting_ && it->second.effect != Effect::PASTE_END) return;
    perform(it->second);
}

void TerminalBackend::takeCharacter(uint32_t wc) {
    if (pasting_) {
        // The pasted text as UTF-8; control characters other than tabs and line breaks are dropped.
        if (wc < 0x20 && wc != '\t' && wc != '\r' && wc != '\n') return;
        if (wc > 0x10FFFF) return;
        char buf[4];
        int n = wc < 0x80 ? 1 : wc < 0x800 ? 2 : wc < 0x10000 ? 3 : 4;
        if (n == 1) buf[0] = char(wc);
        else {
            static const uint8_t LEAD[] = {0, 0, 0xC0, 0xE0, 0xF0};
            for (int k = n - 1; k > 0; --k, wc >>= 6) buf[k] = char(0x80 | (wc & 0x3F));
            buf[0] = char(LEAD[n] | wc);
        }
        pasteText_.append(buf, size_t(n));
        return;
    }
    if (wc == 0x1B) {
        takeEscape();
        return;
    }
    if (wc < 0x80) {
        Action a;
        if (asciiAction(wc, a)) perform(a);
        return;
    }
    uint8_t b = 0;
    if (wc <= 0x10FFFF && text::unicodeToCp437(char32_t(wc), b)) pushKey(0, b);
    else beep();
}

// After ESC: curses has already waited the escape delay for the rest of a known sequence, so whatever
// follows came in the same write. A digit, '-' or '=' makes a function key (Alt with the digit gives the
// same); any other printable character is Alt with that key; '[' or 'O' start a sequence nobody bound
// (swallowed whole); anything else is Esc and then that key. Nothing at all is the Esc key, unless a
// digit, '-' or '=' is typed within ESCAPE_DIGIT_MS: function keys the terminal keeps for itself (F10
// and F11 in GNOME Terminal) are reached that way.
void TerminalBackend::takeEscape() {
    wint_t wc;
    wtimeout(stdscr, 0);
    int r = wget_wch(stdscr, &wc);
    Action a;
    if (r == ERR) {
        wtimeout(stdscr, ESCAPE_DIGIT_MS);
        r = wget_wch(stdscr, &wc);
        if (r == OK && escapeDigitAction(uint32_t(wc), a)) {
            perform(a);
            return;
        }
        pushKey(SCAN_ESC, 0x1B);
        // Typed after the Esc: it reaches the program after the Esc did, as without the wait. Another
        // Esc is taken as soon as the program looks: Esc pressed three times within a second is the way
        // out of a macro that reads no key (console/keyboard.h), and a held Esc would keep the others out.
        if (r != ERR) keepForNextRead(r, uint32_t(wc), !(r == OK && wc == 0x1B));
        return;
    }
    if (r == OK && escapeDigitAction(uint32_t(wc), a)) {
        perform(a);
        return;
    }
    if (r == OK && (wc == '[' || wc == 'O')) {
        swallowSequence(uint32_t(wc));
        return;
    }
    if (r == OK && wc >= 0x20 && wc < 0x7F) {
        BiosKey k = altKey(uint32_t(wc));
        pushKey(k.scan, k.ch);
        return;
    }
    pushKey(SCAN_ESC, 0x1B);
    keepForNextRead(r, uint32_t(wc));
}

// A control sequence: parameter and intermediate bytes (0x20-0x3F) up to a final byte (0x40-0x7E). When
// nothing that can belong to a sequence follows the introducer, the key was Alt-[ or Alt-O. A byte that
// cannot be part of a sequence ends it and counts as a key of its own.
void TerminalBackend::swallowSequence(uint32_t introducer) {
    constexpr int CONTINUATION_MS = 5;
    constexpr int LONGEST = 64;
    wint_t wc;
    wtimeout(stdscr, CONTINUATION_MS);
    int r = wget_wch(stdscr, &wc);
    if (r == ERR || r != OK || wc < 0x20 || wc > 0x7E) {
        BiosKey k = altKey(introducer);
        pushKey(k.scan, k.ch);
        if (r != ERR) keepForNextRead(r, uint32_t(wc));
        return;
    }
    // The Linux console's function keys: ESC [ [ and one letter.
    bool doubled = r == OK && introducer == '[' && wc == '[';
    for (int n = 0; n < LONGEST; ++n) {
        if (r != OK || wc < 0x20 || wc > 0x7E) {
            keepForNextRead(r, uint32_t(wc));
            return;
        }
        if (wc >= 0x40 && !doubled) return;
        doubled = false;
        r = wget_wch(stdscr, &wc);
        if (r == ERR) return;
    }
}

void TerminalBackend::pump() {
    checkTermination();
    if (!started_) return;
    // Bounded, so that a flood of input cannot keep the program from its work.
    for (int n = 0; n < 256 && readEvent(0); ++n) {
    }
}

bool TerminalBackend::keyAvailable() {
    pump();
    return !queue_.empty();
}

void TerminalBackend::waitInput() {
    // Back after IDLE_WAKE_MS without a key, for the program's idle work.
    constexpr int IDLE_WAKE_MS = 2000;
    pump();
    if (started_ && queue_.empty() && !lockChanged_) readEvent(IDLE_WAKE_MS);
    checkTermination();
    lockChanged_ = false;
}

BiosKey TerminalBackend::readKey() {
    while (queue_.empty()) {
        if (!started_) return {SCAN_ESC, 0x1B};
        readEvent(-1);
        checkTermination();
    }
    BiosKey k = queue_.front();
    queue_.pop_front();
    return k;
}

uint16_t TerminalBackend::shiftState() {
    return uint16_t((numLock_ ? console::NUM_LOCK : 0) | (scrollLock_ ? console::SCROLL_LOCK : 0));
}

}  // namespace platform
