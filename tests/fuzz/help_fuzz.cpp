// Fuzz target of the help viewer: any bytes as the two help files (a 16-bit length, that many bytes of
// the index, the rest the text), shown and browsed with a fixed round of keys that ends by leaving,
// searched for a word, and opened at the page of a menu and a prompt.
// It works in a scratch directory of its own, so give it corpus directories by absolute paths.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "backend/keys.h"
#include "help/help_viewer.h"
#include "platform/headless_backend.h"
#include "shell/program_state.h"

namespace {

platform::HeadlessBackend backend(false);
std::string scratch;

void removeScratch() {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

bool prepare() {
    char tmpl[] = "/tmp/plexo-fuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr || chdir(tmpl) != 0) abort();
    scratch = tmpl;
    std::atexit(removeScratch);
    console::setBackend(&backend);
    shell::resetProgramState(size_t(8) << 20);
    return true;
}

void writeFile(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (f == nullptr) abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = prepare();
    (void)ready;
    size_t indexSize = size < 2 ? 0 : size_t(data[0] | data[1] << 8);
    if (indexSize > size - (size < 2 ? size : 2)) indexSize = size < 2 ? 0 : size - 2;
    const uint8_t* index = data + (size < 2 ? size : 2);
    writeFile("ndex.hlp", index, indexSize);
    writeFile("text.hlp", index + indexSize, size - (size < 2 ? size : 2) - indexSize);

    // Paging, the highlight, links followed from lines 1, 4 and 24, Home, and Esc until help ends (a
    // message of the file layer takes a key too).
    const console::BiosKey PGDN{0x51, 0}, PGUP{0x49, 0}, DOWN{0x50, 0}, UP{0x48, 0}, HOME{0x47, 0},
        ENTER{0x1C, 0x0D}, ESC{0x01, 0x1B};
    std::vector<console::BiosKey> keys = {ENTER, PGDN, PGDN, DOWN, DOWN, DOWN, ENTER, PGUP, UP, ENTER};
    for (int i = 0; i < 20; ++i) keys.push_back(DOWN);
    // A search for "e" (the pages that hold it, paged through and followed), then out.
    const console::BiosKey SLASH{0x35, '/'}, E{0x12, 'e'};
    keys.insert(keys.end(), {ENTER, ENTER, HOME, PGDN, SLASH, E, ENTER, PGDN, DOWN, ENTER, ESC, PGUP, ESC});
    backend.setAutoKeys(keys);
    help::showHelp();
    // The page of a place, found by the titles and the quotations of the pages.
    backend.setAutoKeys(keys);
    (void)help::showHelpAt("MODIFY", "insert ");
    (void)help::pageForPlace("WORKSHEET: x", "go to cell in line ");
    return 0;
}
