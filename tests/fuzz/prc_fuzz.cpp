// Fuzz target of the print-settings reader: any bytes, used as a .prc file; a small worksheet is then
// printed and documented with those settings into a file that is thrown away.
#include "base/cell_flags.h"
#include "files/file_rec.h"
#include "fuzz/fuzz_support.h"
#include "print/print_output.h"
#include "print/print_settings.h"

namespace {
void putCells() {
    for (int line = 1; line <= 6; ++line) {
        for (int col = 1; col <= 4; ++col) {
            if (col == 2) (void)sheet::storeTextAt(line, col, "label");
            else (void)sheet::storeNumberAt(line, col, line * 100.25 + col);
        }
    }
}

void printInto(bool document) {
    files::FileRec out;
    if (!files::openWrite(out, "out", ".prn", false)) return;
    print::Job job{"24-Dec-26", nullptr};
    if (document) (void)print::documentBlock(out, job);
    else (void)print::printBlock(print::worksheetSource(), out, job);
    files::abandonWrite(out);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    fuzz::writeFile("f.prc", std::string_view(reinterpret_cast<const char*>(data), size));
    print::resetPrintState();
    arena::markLow();
    if (sheet::createNewWorksheet()) {
        putCells();
        if (print::usePrc("f")) {
            printInto(false);
            printInto(true);
        }
    }
    arena::releaseLow();
    print::resetPrintState();
    return 0;
}
