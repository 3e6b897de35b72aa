// Fuzz target of formula texts: each line of the input is compiled for a cell of a small worksheet,
// stored and evaluated; the worksheet is recalculated and shown; the source rebuilt from every stored
// formula must compile again.
#include "base/cell_flags.h"
#include "formula/compiler.h"
#include "formula/evaluator.h"
#include "formula/recalculation.h"
#include "fuzz/fuzz_support.h"

namespace {
// Compiles as formula entry does: a text that only reads as a text formula a second time, with its "@".
formula::CompiledFormula compileTwice(int line, int col, std::string_view source, uint16_t& flags) {
    PString<formula::MAX_FORMULA_TEXT> text(source);
    flags = 0;
    formula::CompiledFormula compiled = formula::compileText(text, line, col, flags);
    if (!compiled.ok) compiled = formula::compileText(text, line, col, flags);
    return compiled;
}

bool compileAndStore(int line, int col, std::string_view text) {
    uint16_t flags = 0;
    const formula::CompiledFormula compiled = compileTwice(line, col, text, flags);
    if (!compiled.ok ||
        formula::storeCompiledFormula(line, col, flags, compiled) != sheet::StoreOutcome::STORED)
        return false;
    formula::evaluateCell(line, col, false);
    return true;
}

void putValues() {
    for (int line = 1; line <= 3; ++line) (void)sheet::storeNumberAt(line, 1, line * 1.5);
    (void)sheet::storeTextAt(1, 2, "text");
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
        PString<255> rebuilt;
        if (!sheet::formulaSourceAt(line, col, rebuilt)) continue;  // overwritten by a later line
        std::string source = rebuilt.str();
        uint16_t flags = 0;
        if (!compileTwice(line, col, source, flags).ok) {
            std::fprintf(stderr, "rebuilt source does not compile: %s\n", source.c_str());
            abort();
        }
    }
    arena::releaseLow();
    return 0;
}
