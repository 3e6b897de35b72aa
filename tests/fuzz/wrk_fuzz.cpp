// Fuzz target of the worksheet reader: any bytes, loaded as a .wrk file, recalculated and shown cell by
// cell.
#include "base/file_kinds.h"
#include "formula/recalculation.h"
#include "fuzz/fuzz_support.h"
#include "sheet/worksheet_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    fuzz::writeFile("f.wrk", std::string_view(reinterpret_cast<const char*>(data), size));
    arena::markLow();
    if (!sheet::createNewWorksheet()) {
        arena::releaseLow();
        return 0;
    }
    // Loaded whole, in part or not at all, what was read is recalculated and shown below.
    (void)sheet::readWorksheet("f", file_kinds::WORKSHEET.ext);
    (void)formula::recalculateAfterLoad();  // stopped by low memory or not, the cells are read below
    fuzz::showAllCells();
    arena::releaseLow();
    return 0;
}
