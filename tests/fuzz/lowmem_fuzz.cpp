// Fuzz target of the readers in small arenas: the first byte chooses the reader (.wrk, DIF, .wks
// reform, comma file) and the second the arena's size (64 KB to 574 KB); the rest is the file. Each
// run starts from the program's start state in that arena, shows what was read and draws the worksheet.
#include "base/file_kinds.h"
#include "commands/display.h"
#include "formula/recalculation.h"
#include "fuzz/fuzz_support.h"
#include "interchange/dif_file.h"
#include "interchange/text_files.h"
#include "interchange/wks_import.h"
#include "sheet/worksheet_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    if (size < 2) return 0;
    int reader = data[0] % 4;
    size_t arenaBytes = (size_t(64) + size_t(data[1]) * 2) << 10;
    static const char* const names[] = {"f.wrk", "f.dif", "f.wks", "f.cma"};
    fuzz::writeFile(names[reader], std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    shell::resetProgramState(arenaBytes);
    fuzz::backToScratch();
    shell::setWorkMode(shell::WORKSHEET);
    if (!sheet::createNewWorksheet()) return 0;
    switch (reader) {
        case 0:
            (void)sheet::readWorksheet("f", file_kinds::WORKSHEET.ext);
            (void)formula::recalculateAfterLoad();
            break;
        case 1: (void)interchange::loadDif("f", 1, 1, 200, 20); break;
        case 2: (void)interchange::loadWksReform("f"); break;
        default:
            sheet::setFileKind('C');
            (void)sheet::loadText("f", 1, 1, 200, 12);
            break;
    }
    fuzz::showAllCells();
    sheet::resetWindows(1, 1);
    sheet::redisplayWorksheet();
    return 0;
}
