// Fuzz target of the .wks reader: the first byte chooses a block load or the reform load, the rest is
// the file; what was read is shown cell by cell.
#include "fuzz/fuzz_support.h"
#include "interchange/wks_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    if (size < 1) return 0;
    fuzz::writeFile("f.wks", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    arena::markLow();
    if (sheet::createNewWorksheet()) {
        if (data[0] & 1) (void)interchange::loadWksReform("f");
        else (void)interchange::loadWksBlock("f", 3, 2, 20, 9);
        fuzz::showAllCells();
    }
    arena::releaseLow();
    return 0;
}
