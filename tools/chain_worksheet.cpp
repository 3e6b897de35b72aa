// Writes the chain worksheets that bench/compare-peers times against other spreadsheets:
//   plexo_chain_worksheet forward|reverse|sum FORMULAS OUT   (OUT without ".wrk")
// forward: line 1 holds 1..8, every later line the line above plus 1 ([-1,+0]+1);
// reverse: the last line holds 1..8, every line above it the line below plus 1 ([+1,+0]+1);
// sum: a block of FORMULAS numbers (line l holds l in each col) and below it one line whose cols sum the
// whole block. Always 8 cols, as a worksheet holds at most 9,999 lines.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/cell_flags.h"
#include "base/file_kinds.h"
#include "base/work_mode.h"
#include "formula/compiler.h"
#include "platform/headless_backend.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "shell/program_state.h"

namespace {

constexpr int COLS = 8;

bool storeNumber(int line, int col, double value) {
    sheet::moveTo(line, col);
    sheet::setCurValue(value);
    sheet::setCurFlags(cell_flags::INPUT);
    return sheet::storeNumber();
}

bool storeFormula(int line, int col, const std::string& source) {
    sheet::moveTo(line, col);
    sheet::setCurFlags(cell_flags::STRING_INPUT);
    sheet::setFormulaText(source);
    const formula::CompiledFormula compiled = formula::compileFormula();
    return compiled.ok && formula::storeCompiledFormula(compiled);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: plexo_chain_worksheet forward|reverse|sum FORMULAS OUT\n", stderr);
        return 2;
    }
    std::string kind = argv[1];
    int formulas = std::atoi(argv[2]);
    int lines = formulas / COLS + 1;
    if ((kind != "forward" && kind != "reverse" && kind != "sum") || formulas < COLS || lines * COLS > 65535) {
        std::fputs("plexo_chain_worksheet: forward, reverse or sum, and 8 to 65,527 formulas\n", stderr);
        return 2;
    }
    platform::HeadlessBackend backend(false);
    console::setBackend(&backend);
    shell::resetProgramState(size_t(64) << 20);
    shell::setWorkMode(shell::WORKSHEET);
    bool ok = sheet::createWorksheet(lines, COLS);
    for (int l = 1; ok && l <= lines; ++l) {
        for (int c = 1; ok && c <= COLS; ++c) {
            if (kind == "forward") ok = l == 1 ? storeNumber(l, c, c) : storeFormula(l, c, "[-1,+0]+1");
            else if (kind == "reverse") ok = l == lines ? storeNumber(l, c, c) : storeFormula(l, c, "[+1,+0]+1");
            else ok = l < lines ? storeNumber(l, c, l) : storeFormula(l, c, "sum([1,+0]:[-1,+0])");
        }
    }
    ok = ok && sheet::saveWorksheet(argv[3], file_kinds::WORKSHEET.ext);
    if (!ok) std::fputs("plexo_chain_worksheet: the worksheet could not be built or written\n", stderr);
    return ok ? 0 : 1;
}
