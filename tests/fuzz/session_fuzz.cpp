// Fuzz target of a whole session: the input is a run of keys typed into the program, started at its main
// menu in a directory holding the demo model (its start-up worksheet loaded, its dimensions, tables,
// graph and print settings there), headless. Each byte is one key: 0-31 and 128-255 the special keys of
// the table below (by the byte's value modulo 32), 32-126 that character, except that "/", "\", ".",
// ":" and "~" type "x", so that no name typed can lead out of the directory. The run ends when the keys
// run out or the user's exit is confirmed; the directory starts each input with the demo model again and
// prints into a file of its own.
#include <filesystem>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "shell/main_loop.h"

namespace {

using console::BiosKey;

// F1-F10, Enter, Esc, Tab, Backspace, the arrows, Home, End, PgUp, PgDn, Ins, Del, Shift-F1, Ctrl-Left,
// Ctrl-Right, Alt-F1 (learn mode), Alt-A, Alt-B, Shift-Tab, Ctrl-End.
const BiosKey SPECIAL[32] = {
    {0x3B, 0}, {0x3C, 0}, {0x3D, 0}, {0x3E, 0}, {0x3F, 0}, {0x40, 0}, {0x41, 0}, {0x42, 0},
    {0x43, 0}, {0x44, 0}, {0x1C, 0x0D}, {0x01, 0x1B}, {0x0F, 0x09}, {0x0E, 0x08}, {0x48, 0}, {0x50, 0},
    {0x4B, 0}, {0x4D, 0}, {0x47, 0}, {0x4F, 0}, {0x49, 0}, {0x51, 0}, {0x52, 0}, {0x53, 0},
    {0x54, 0}, {0x73, 0}, {0x74, 0}, {0x68, 0}, {0x1E, 0}, {0x30, 0}, {0x0F, 0}, {0x75, 0},
};
static_assert(sizeof SPECIAL / sizeof SPECIAL[0] == 32, "one key for each of 32 values");

BiosKey keyOf(uint8_t b) {
    if (b < 32 || b > 126) return SPECIAL[b % 32];
    char c = char(b);
    if (c == '/' || c == '\\' || c == '.' || c == ':' || c == '~') c = 'x';
    static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    static const uint8_t starts[] = {0x02, 0x10, 0x1E, 0x2B};
    uint8_t scan = c == ' ' ? 0x39 : 0;
    for (int r = 0; r < 4 && scan == 0; ++r) {
        for (int k = 0; rows[r][k] != 0; ++k)
            if (rows[r][k] == c || shifted[r][k] == c) scan = uint8_t(starts[r] + k);
    }
    return BiosKey{scan, uint8_t(c)};
}

void freshScratch() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratch(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    for (const auto& entry : std::filesystem::directory_iterator(PLEXO_SOURCE_DIR "/examples", ec))
        if (entry.path().extension() != ".md")
            std::filesystem::copy_file(entry.path(), entry.path().filename(), ec);
    // Printing goes to a file here, never to the print queue.
    fuzz::writeFile("plx.prf", "pfout.prn\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    fuzz::backToScratch();
    freshScratch();
    fuzz::BudgetBackend& b = fuzz::backend();
    // A message or question with no key left ends the run as any key read does.
    b.setAutoKeys({});
    for (size_t k = 0; k < size && k < 4096; ++k) b.pushKey(keyOf(data[k]));
    b.setBudget(1 << 16);
    try {
        shell::StartOptions start{};
        start.arenaBytes = size_t(2) << 20;
        (void)shell::runMainLoop(start);
    } catch (const console::InputEnded&) {
    }
    b.setBudget(1 << 30);
    // Keys the run left unread go with it.
    while (b.queued() > 0) {
        try {
            (void)b.readKey();
        } catch (const console::InputEnded&) {
            break;
        }
    }
    b.setAutoKey(console::BiosKey{0x15, 'y'});
    shell::resetProgramState(size_t(2) << 20);
    return 0;
}
