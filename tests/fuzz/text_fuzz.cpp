// Fuzz target of the text, comma and dBase readers: the first byte chooses the kind and whether the
// file is loaded into a block or processed record by record through line 1 (with a formula that reads
// the record); the rest is the file.
#include "base/file_kinds.h"
#include "formula/compiler.h"
#include "formula/evaluator.h"
#include "fuzz/fuzz_support.h"
#include "interchange/text_files.h"
#include "sheet/record_preview.h"

namespace {
// (2,1) takes the text of line 1 under col 1, as a processed file's formulas do.
void putRecordFormula() {
    PString<formula::MAX_FORMULA_TEXT> text("@[1,1]");
    uint16_t flags = 0;
    const formula::CompiledFormula compiled = formula::compileText(text, 2, 1, flags);
    if (compiled.ok) (void)formula::storeCompiledFormula(2, 1, flags, compiled);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    if (size < 1) return 0;
    static const char kinds[] = {'T', 'C', 'B'};
    char kind = kinds[(data[0] & 3) % 3];
    bool process = (data[0] & 4) != 0;
    sheet::setFileKind(kind);
    std::string name = "f" + std::string(file_kinds::byLetter(kind)->ext);
    fuzz::writeFile(name, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    arena::markLow();
    if (sheet::createNewWorksheet()) {
        if (process) {
            putRecordFormula();
            (void)sheet::processRecords("f");
        } else {
            (void)sheet::loadText("f", 3, 1, 40, 12);
        }
        fuzz::showAllCells();
    }
    sheet::setRecordPreview(false);
    arena::releaseLow();
    return 0;
}
