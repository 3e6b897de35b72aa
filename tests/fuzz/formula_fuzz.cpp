// Fuzz target of formula texts: each line of the input is compiled for a cell of a small worksheet,
// stored and evaluated; the worksheet is recalculated and shown; the source rebuilt from every stored
// formula must compile again.
#include "base/cell_flags.h"
#include "formula/compiler.h"
#include "formula/evaluator.h"
#include "formula/recalculation.h"
#include "fuzz/fuzz_support.h"

namespace {
bool compileAndStore(int line, int col, std::string_view text) {
    sheet::moveTo(line, col);
    sheet::setCurFlags(0);
    sheet::setFormulaText(text);
    formula::CompiledFormula compiled = formula::compileFormula();
    // Formula entry compiles a text that only reads as a text formula a second time, with its "@".
    if (!compiled.ok) compiled = formula::compileFormula();
    if (!compiled.ok || !formula::storeCompiledFormula(compiled)) return false;
    sheet::moveTo(line, col);
    formula::evaluateCell(false);
    return true;
}

void putValues() {
    for (int line = 1; line <= 3; ++line) {
        sheet::moveTo(line, 1);
        sheet::setCurValue(line * 1.5);
        sheet::setCurFlags(cell_flags::INPUT);
        (void)sheet::storeNumber();
    }
    sheet::moveTo(1, 2);
    sheet::setCurText("text");
    sheet::setCurFlags(cell_flags::STRING_INPUT);
    (void)sheet::storeString();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    arena::markLow();
    if (!sheet::createNewWorksheet()) {
        arena::releaseLow();
        return 0;
    }
    putValues();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::pair<int, int>> stored;
    for (int i = 0; i < 8 && !rest.empty(); ++i) {
        size_t end = rest.find('\n');
        std::string_view text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        int line = 4 + i, col = 1 + i % 3;
        if (compileAndStore(line, col, text)) stored.emplace_back(line, col);
    }
    (void)formula::recalculate();
    fuzz::showAllCells();
    for (auto [line, col] : stored) {
        sheet::moveTo(line, col);
        sheet::loadCell();
        if (!sheet::formulaSource()) continue;  // overwritten by a later line
        std::string source = sheet::reg().formulaText.str();
        sheet::setCurFlags(0);
        formula::CompiledFormula again = formula::compileFormula();
        if (!again.ok) again = formula::compileFormula();
        if (!again.ok) {
            std::fprintf(stderr, "rebuilt source does not compile: %s\n", source.c_str());
            abort();
        }
    }
    arena::releaseLow();
    return 0;
}
