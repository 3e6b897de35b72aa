// Fuzz target of the CSV reader: any bytes, loaded as a .csv file into a block of a new worksheet and into
// a worksheet of the file's own size, shown cell by cell; what was read is written out again and read back.
// The same bytes as a .tsv file, and as a paste into the worksheet (answering its question yes).
#include "fuzz/fuzz_support.h"
#include "interchange/clipboard.h"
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
    fuzz::writeFile("f.tsv", std::string_view(reinterpret_cast<const char*>(data), size));
    arena::markLow();
    if (sheet::createNewWorksheet() && interchange::loadCsvReform("f", file_kinds::TSV)) {
        const sheet::Header& h = sheet::header();
        if (interchange::saveCsv("g", 1, 1, h.lineCount, h.colCount, file_kinds::TSV))
            (void)interchange::loadCsvReform("g", file_kinds::TSV);
        fuzz::showAllCells();
    }
    arena::releaseLow();
    arena::markLow();
    if (sheet::createNewWorksheet()) {
        interchange::pasteCells(std::string_view(reinterpret_cast<const char*>(data), size));
        fuzz::showAllCells();
    }
    arena::releaseLow();
    return 0;
}
