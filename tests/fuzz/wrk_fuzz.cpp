// Fuzz target of the worksheet reader: any bytes, loaded as a .wrk file, recalculated and shown cell by
// cell.
// It works in a scratch directory of its own, so give it corpus directories by absolute paths.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "console/screen.h"
#include "formula/recalculation.h"
#include "platform/headless_backend.h"
#include "base/arena.h"
#include "base/work_mode.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "shell/program_state.h"

namespace {

platform::HeadlessBackend backend(false);
std::string scratch;

void removeScratch() {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

// A scratch directory as the current one, the program's start state on a console whose messages are
// answered, the worksheet's work mode.
bool prepare() {
    char tmpl[] = "/tmp/plexo-fuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr || chdir(tmpl) != 0) abort();
    scratch = tmpl;
    std::atexit(removeScratch);
    console::setBackend(&backend);
    shell::resetProgramState(size_t(8) << 20);
    backend.setAutoKey(console::BiosKey{0x15, 'y'});
    shell::setWorkMode(shell::WORKSHEET);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = prepare();
    (void)ready;
    FILE* f = std::fopen("f.wrk", "wb");
    if (f == nullptr) abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    arena::markLow();
    if (!sheet::createNewWorksheet()) {
        arena::releaseLow();
        return 0;
    }
    // Loaded whole, in part or not at all, what was read is recalculated and shown below.
    (void)sheet::readWorksheet("f", sheet::WORKSHEET_EXT);
    (void)formula::recalculateAfterLoad();  // stopped by low memory or not, the cells are read below
    for (int pass = 0; pass < 2; ++pass) {
        sheet::setValuesShown(pass == 0);
        int line = 1, col = 0;
        while (sheet::nextNonEmptyCell(line, col)) {
            sheet::cellTextAt(line, col);
        }
    }
    arena::releaseLow();
    return 0;
}
