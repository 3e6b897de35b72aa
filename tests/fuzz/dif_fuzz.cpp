// Fuzz target of the DIF reader: any bytes, loaded as a .dif file into a block of a new worksheet and
// shown cell by cell.
#include "fuzz/fuzz_support.h"
#include "interchange/dif_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    fuzz::writeFile("f.dif", std::string_view(reinterpret_cast<const char*>(data), size));
    arena::markLow();
    if (sheet::createNewWorksheet()) {
        (void)interchange::loadDif("f", 2, 2, 30, 12);
        fuzz::showAllCells();
    }
    arena::releaseLow();
    return 0;
}
