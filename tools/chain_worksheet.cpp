// Writes the worksheets that bench/compare-peers times against other spreadsheets:
//   plexo_chain_worksheet KIND FORMULAS OUT   (OUT without ".wrk")
// The chains, always 8 cols (a worksheet holds at most 9,999 lines and 65,535 cells):
//   forward: line 1 holds 1..8, every later line the line above plus 1 ([-1,+0]+1);
//   reverse: the last line holds 1..8, every line above it the line below plus 1 ([+1,+0]+1);
//   sum: a block of FORMULAS numbers (line l holds l in each col) and below it one line whose cols sum
//   the whole block.
// The everyday sheets, FORMULAS lines (at most 9,999) with the number l in col 1 of line l:
//   share: col 2 holds [+0,-1]/sum([1,1]:[LAST,1])*100, each line's share of the whole col;
//   running: col 2 holds sum([1,1]:[+0,-1]), the running total;
//   rangesum: cols 1..5 hold l, 2l, .., 5l, col 6 the line's sum, and a last line the sum of each col;
//   mixed: cols 2..8 hold pv, paymt, fv, sqrt and ln, npv over the line, and a text (str).
// The table: N x N x N cells over the dimension ITEMS (elements f000 .. and "all", their sum), cell
// (i, j, k) holding ((7 i + 3 j + k) mod 11) + 0.25, written as ITEMS.dix and CUBE.tab beside OUT.wrk,
// whose col 1 reads two cells and one consolidation of the table:
//   cube: db('CUBE','f000','f000','f000'), db('CUBE','fLAST','fMID','f007'), db('CUBE','f001','f002','all').
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/cell_flags.h"
#include "base/file_kinds.h"
#include "base/work_mode.h"
#include "formula/compiler.h"
#include "platform/headless_backend.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "shell/program_state.h"
#include "store/dimensions.h"
#include "store/paging_store.h"
#include "store/tables.h"
#include "table_fixtures.h"

namespace {

constexpr int COLS = 8;

bool storeNumber(int line, int col, double value) {
    return sheet::storeNumberAt(line, col, value) == sheet::StoreOutcome::STORED;
}

bool storeFormula(int line, int col, const std::string& source) {
    PString<formula::MAX_FORMULA_TEXT> text(source);
    uint16_t flags = 0;
    const formula::CompiledFormula compiled = formula::compileText(text, line, col, flags);
    return compiled.ok &&
           formula::storeCompiledFormula(line, col, flags, compiled) == sheet::StoreOutcome::STORED;
}

bool chain(const std::string& kind, int formulas) {
    int lines = formulas / COLS + 1;
    bool ok = sheet::createWorksheet(lines, COLS);
    for (int l = 1; ok && l <= lines; ++l) {
        for (int c = 1; ok && c <= COLS; ++c) {
            if (kind == "forward") ok = l == 1 ? storeNumber(l, c, c) : storeFormula(l, c, "[-1,+0]+1");
            else if (kind == "reverse")
                ok = l == lines ? storeNumber(l, c, c) : storeFormula(l, c, "[+1,+0]+1");
            else ok = l < lines ? storeNumber(l, c, l) : storeFormula(l, c, "sum([1,+0]:[-1,+0])");
        }
    }
    return ok;
}

bool everyday(const std::string& kind, int lines) {
    const std::string last = std::to_string(lines);
    if (kind == "share" || kind == "running") {
        bool ok = sheet::createWorksheet(lines, 2);
        for (int l = 1; ok && l <= lines; ++l) {
            ok =
                storeNumber(l, 1, l) &&
                storeFormula(
                    l, 2, kind == "share" ? "[+0,-1]/sum([1,1]:[" + last + ",1])*100" : "sum([1,1]:[+0,-1])");
        }
        return ok;
    }
    if (kind == "rangesum") {
        bool ok = sheet::createWorksheet(lines, 6);
        for (int l = 1; ok && l < lines; ++l) {
            for (int c = 1; ok && c <= 5; ++c) ok = storeNumber(l, c, double(l) * c);
            ok = ok && storeFormula(l, 6, "sum([+0,1]:[+0,5])");
        }
        for (int c = 1; ok && c <= 6; ++c) ok = storeFormula(lines, c, "sum([1,+0]:[-1,+0])");
        return ok;
    }
    bool ok = sheet::createWorksheet(lines, COLS);
    for (int l = 1; ok && l <= lines; ++l) {
        ok = storeNumber(l, 1, l) && storeFormula(l, 2, "pv([+0,-1],0.01,12)") &&
             storeFormula(l, 3, "paymt([+0,-2],0.005,36)") && storeFormula(l, 4, "fv([+0,-3],0.02,10)") &&
             storeFormula(l, 5, "sqrt([+0,-4])+ln([+0,-4])") &&
             storeFormula(l, 6, "npv(0.1,[+0,1]:[+0,5])") && storeFormula(l, 7, "avg([+0,1]:[+0,6])") &&
             storeFormula(l, 8, "@str([+0,-7],12,3)");
    }
    return ok;
}

bool cube(int n) {
    bench_support::writeFile("ITEMS.dix", bench_support::numberedDimension(n, bench_support::itemName, true));
    std::remove("CUBE.tab");
    bench_support::writeFile("CUBE.tab",
                             bench_support::emptyTable({{"ITEMS", n}, {"ITEMS", n}, {"ITEMS", n}}));
    dimensions::initialiseRegistries();
    tables::initialiseCellSpace();
    if (!tables::openTable("CUBE")) return false;
    bench_support::fillCube(n);
    std::remove("CUBE.tab");
    tables::saveTables({1, 0});
    return sheet::createWorksheet(3, 1) && storeFormula(1, 1, "db('CUBE','f000','f000','f000')") &&
           storeFormula(2, 1,
                        "db('CUBE','" + bench_support::itemName(n - 1) + "','" +
                            bench_support::itemName(n / 2) + "','f007')") &&
           storeFormula(3, 1, "db('CUBE','f001','f002','all')");
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage =
        "usage: plexo_chain_worksheet forward|reverse|sum|share|running|rangesum|mixed|cube N OUT\n";
    if (argc != 4) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string kind = argv[1];
    int n = std::atoi(argv[2]);
    bool isChain = kind == "forward" || kind == "reverse" || kind == "sum";
    int cols = kind == "share" || kind == "running" ? 2 : kind == "rangesum" ? 6 : kind == "mixed" ? COLS : 0;
    const bool isCube = kind == "cube";
    if (!(isChain && n >= COLS && (n / COLS + 1) * COLS <= 65535) &&
        !(cols > 0 && n >= 2 && n <= 9999 && n * cols <= 65535) &&
        !(isCube && n >= 8 && n * n * n <= 4194303)) {
        std::fputs(
            "plexo_chain_worksheet: forward, reverse or sum with 8 to 65,527 formulas, or share, running,\n"
            "rangesum or mixed with 2 to 9,999 lines of at most 65,535 cells, or cube with 8 to 161\n",
            stderr);
        return 2;
    }
    platform::HeadlessBackend backend(false);
    console::setBackend(&backend);
    shell::resetProgramState(size_t(64) << 20);
    shell::setWorkMode(shell::WORKSHEET);
    bool ok = isCube ? cube(n) : isChain ? chain(kind, n) : everyday(kind, n);
    ok = ok && sheet::saveWorksheet(argv[3], file_kinds::WORKSHEET.ext);
    if (!ok) std::fputs("plexo_chain_worksheet: the worksheet could not be built or written\n", stderr);
    return ok ? 0 : 1;
}
