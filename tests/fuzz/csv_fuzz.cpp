// Fuzz target of the CSV reader: any bytes, loaded as a .csv file into a block of a new worksheet and into
// a worksheet of the file's own size, shown cell by cell; what was read is written out again and read back.
#include "fuzz/fuzz_support.h"
#include "interchange/csv_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    fuzz::writeFile("f.csv", std::string_view(reinterpret_cast<const char*>(data), size));
    arena::markLow();
    if (sheet::createNewWorksheet()) {
        (void)interchange::loadCsv("f", 2, 2, 30, 12);
        fuzz::showAllCells();
    }
    arena::releaseLow();
    arena::markLow();
    if (sheet::createNewWorksheet() && interchange::loadCsvReform("f")) {
        fuzz::showAllCells();
        const sheet::Header& h = sheet::header();
        if (interchange::saveCsv("g", 1, 1, h.lineCount, h.colCount)) (void)interchange::loadCsvReform("g");
    }
    arena::releaseLow();
    return 0;
}
