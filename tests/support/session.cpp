// Drives the whole program on the headless backend.
#include "support/session.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "backend/backend.h"
#include "shell/main_loop.h"
#include "shell/program_state.h"

namespace testing_support {
using console::BiosKey;

namespace {
// US keyboard: the scan code of each printable character.
uint8_t scanOf(uint8_t c) {
    // The three tables run in parallel: each row lists neighbouring keys whose scan codes count up
    // by one from the same index in starts. For example, 'd' is at index 2 of the third row, so it
    // gives 0x1E + 2 = 0x20, and 'D' gives the same through shifted. A character put in the wrong
    // place shifts the codes of those after it.
    static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    static const uint8_t starts[] = {0x02, 0x10, 0x1E, 0x2B};
    if (c == ' ') return 0x39;
    for (int r = 0; r < 4; ++r) {
        const char* p = std::strchr(rows[r], c);
        // strchr also finds the terminating zero, so without the test of c a zero byte would match
        // the end of the first row and give 0x02 + 12 = 0x0E.
        if (p && c) return uint8_t(starts[r] + (p - rows[r]));
        p = std::strchr(shifted[r], c);
        if (p && c) return uint8_t(starts[r] + (p - shifted[r]));
    }
    return 0;
}
BiosKey ext(uint8_t scan) { return BiosKey{scan, 0}; }
}  // namespace

// Bytes from 128 up have no key in the tables, so they go out with scan code 0 and only the
// character set.
BiosKey charKey(uint8_t c) { return BiosKey{c < 128 ? scanOf(c) : uint8_t(0), c}; }

// The whole string is parsed before the callers push anything, so a bad key name throws with no
// key sent. Letters outside quotes and braces are case-sensitive: U is the up arrow, u is PgUp.
std::vector<KeyStep> parseKeys(const std::string& keys) {
    std::vector<KeyStep> out;
    auto add = [&](BiosKey k) { out.push_back(KeyStep{k, 0}); };
    for (size_t i = 0; i < keys.size(); ++i) {
        char c = keys[i];
        if (c == ' ') continue;
        if (c == '\'') {
            size_t j = keys.find('\'', i + 1);
            if (j == std::string::npos) throw std::runtime_error("unclosed quote in keys");
            // Blanks between quotes are typed, unlike those outside. A quote cannot be typed this
            // way, as the next one always closes the text.
            for (size_t k = i + 1; k < j; ++k) add(charKey(uint8_t(keys[k])));
            i = j;
            continue;
        }
        if (c == '{') {
            size_t j = keys.find('}', i + 1);
            if (j == std::string::npos) throw std::runtime_error("unclosed brace in keys");
            std::string name = keys.substr(i + 1, j - i - 1);
            i = j;
            auto fnum = [&](size_t from) { return std::stoi(name.substr(from)); };
            // A lock step carries an empty key and a non-zero toggle, which is how type and
            // typeAhead tell it from a key. Further down, | 0x20 folds letters to lower case, so
            // {C-C} and {C-c} both give scan 0x2E with character 3. For function keys the number
            // counts from 1: {S-F10} is 0x54 + 10 - 1 = 0x5D.
            if (name == "NUMLOCK") out.push_back(KeyStep{{0, 0}, console::NUM_LOCK});
            else if (name == "SCROLLLOCK") out.push_back(KeyStep{{0, 0}, console::SCROLL_LOCK});
            else if (name == "BTAB") add(ext(0x0F));
            else if (name == "C-PGUP") add(ext(0x84));
            else if (name == "C-PGDN") add(ext(0x76));
            else if (name == "C-END") add(ext(0x75));
            else if (name.rfind("S-F", 0) == 0) add(ext(uint8_t(0x54 + fnum(3) - 1)));
            else if (name.rfind("C-F", 0) == 0) add(ext(uint8_t(0x5E + fnum(3) - 1)));
            else if (name.rfind("A-F", 0) == 0) add(ext(uint8_t(0x68 + fnum(3) - 1)));
            else if (name.rfind("A-", 0) == 0 && name.size() == 3) add(ext(scanOf(uint8_t(name[2] | 0x20))));
            else if (name.rfind("C-", 0) == 0 && name.size() == 3)
                add(BiosKey{scanOf(uint8_t(name[2] | 0x20)), uint8_t((name[2] | 0x20) - 'a' + 1)});
            else throw std::runtime_error("unknown key name " + name);
            continue;
        }
        switch (c) {
            case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
                // '9' gives 0x3B + 8 = 0x43. '0' sorts before '1' in the character set, so F10
                // needs its own case.
                add(ext(uint8_t(0x3B + c - '1')));
                break;
            case '0': add(ext(0x44)); break;
            case '/': add(BiosKey{0x1C, 0x0D}); break;
            case 'E': add(BiosKey{0x01, 0x1B}); break;
            case 'T': add(BiosKey{0x0F, 0x09}); break;
            case 'B': add(BiosKey{0x0E, 0x08}); break;
            case '-': add(ext(0x53)); break;
            case 'I': add(ext(0x52)); break;
            case 'U': add(ext(0x48)); break;
            case 'D': add(ext(0x50)); break;
            case 'L': add(ext(0x4B)); break;
            case 'R': add(ext(0x4D)); break;
            case 'H': add(ext(0x47)); break;
            case 'N': add(ext(0x4F)); break;
            case 'u': add(ext(0x49)); break;
            case 'd': add(ext(0x51)); break;
            case 'l': add(ext(0x73)); break;
            case 'r': add(ext(0x74)); break;
            default: throw std::runtime_error(std::string("unknown key letter ") + c);
        }
    }
    return out;
}

Session::Session(size_t arenaBytes, bool sessionFiles)
    : Session(shell::StartOptions{arenaBytes, "", ".wrk", false, "", sessionFiles}) {}

Session::Session(const shell::StartOptions& options)
    : arenaBytes_(options.arenaBytes ? options.arenaBytes : size_t(4) << 20) {
    // The backend must be in place before the worker starts, because the program runs on it from
    // its first moment.
    console::setBackend(&backend_);
    shell::StartOptions start = options;
    // The size with the default filled in goes to the program, and arenaBytes_ keeps it for the
    // reset in the destructor. The thread captures start by value since it outlives this
    // constructor.
    start.arenaBytes = arenaBytes_;
    worker_ = std::thread([this, start] {
        try {
            // A failed self-test ends the run as an exit does: the screen shows which.
            (void)shell::runMainLoop(start);
            // Reached only when the main loop returns by itself; InputEnded jumps past it, so
            // endedNormally() stays false for a run cut short.
            endedNormally_ = true;
        } catch (const console::InputEnded&) {
        }
        // Set before the backend is told, so that whoever reacts to setRunning(false) already
        // finds the run marked as finished.
        finished_ = true;
        backend_.setRunning(false);
    });
    backend_.waitIdle();
}

Session::~Session() {
    // Stop comes before join: a program waiting for a key would otherwise never end, and join
    // would block. The reset follows the join so that it does not race with the worker.
    backend_.stop();
    if (worker_.joinable()) worker_.join();
    // The run ended by unwinding from a key read, wherever the program was: nothing it left behind (a
    // macro, learn mode, the work mode, a prompt's hold on the bottom rows) may reach the next test,
    // and the backend goes with the session.
    shell::resetProgramState(arenaBytes_);
    console::setBackend(nullptr);
}

void Session::toggleLock(uint16_t bit) {
    // The bit is flipped, not set, so toggling the same lock twice restores it.
    backend_.setShiftState(uint16_t(backend_.shiftState() ^ bit));
    backend_.waitIdle();
}

void Session::type(const std::string& keys) {
    for (const KeyStep& s : parseKeys(keys)) {
        if (s.toggle) toggleLock(s.toggle);
        else backend_.pushKey(s.key);
        // When the wait reports false, the remaining keys are dropped without an error.
        if (!backend_.waitIdle()) return;
    }
}

void Session::typeAhead(const std::string& keys) {
    // Keys between lock toggles arrive together, so the program finds them all waiting.
    std::vector<console::BiosKey> run;
    for (const KeyStep& s : parseKeys(keys)) {
        if (!s.toggle) {
            run.push_back(s.key);
            continue;
        }
        // Keys gathered so far are pushed before the lock flips, but nothing waits for them to be
        // taken, unlike in type. The run is empty when toggles follow each other.
        backend_.pushKeys(run);
        run.clear();
        backend_.setShiftState(uint16_t(backend_.shiftState() ^ s.toggle));
    }
    backend_.pushKeys(run);
    backend_.waitIdle();
}

bool Session::idle(int timeoutMs) { return backend_.waitIdle(timeoutMs); }
bool Session::running() { return !finished_; }

std::string Session::row(int r) const { return text(r, 1, size().cols); }
console::ScreenSize Session::size() const { return const_cast<platform::HeadlessBackend&>(backend_).presentedSize(); }
std::string Session::text(int r, int col, int n) const {
    std::string s;
    const console::Cell* cells = const_cast<platform::HeadlessBackend&>(backend_).presented();
    int cols = size().cols;
    // A row off the screen gives an empty string, and the loop below clips at the right edge:
    // text(1, 78, 9) on 80 cols returns 3 characters.
    if (r < 1 || r > size().rows) return s;
    for (int c = col; c < col + n && c <= cols; ++c) s.push_back(char(cells[(r - 1) * cols + c - 1].ch));
    return s;
}
// Unlike text, this checks no bounds: r and col must lie within size(), both counted from 1.
uint8_t Session::attr(int r, int col) const {
    return const_cast<platform::HeadlessBackend&>(backend_).presented()[(r - 1) * size().cols + col - 1].attr;
}
std::string Session::screenDump() const {
    std::string s;
    for (int r = 1; r <= size().rows; ++r) {
        std::string line = row(r);
        // One '#' replaces each byte outside printable ASCII, such as line-drawing characters, so
        // the cols of the dump still line up.
        for (char& c : line)
            if (uint8_t(c) < 32 || uint8_t(c) > 126) c = '#';
        s += line + "\n";
    }
    return s;
}

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string trimmed(std::string s) {
    s = trimRight(std::move(s));
    s.erase(0, s.find_first_not_of(' '));  // npos only when nothing is left
    return s;
}

std::string screenCell(const Session& s, int line, int col) { return s.text(line + 1, 4 + 9 * (col - 1), 9); }

}  // namespace testing_support
