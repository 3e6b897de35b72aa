// Recalculating 3,000 x 20 formula cells, each the cell above plus 1 (or below: the reverse chain), a
// block sum of 2,999 x 20 numbers, and each line's share of a col of 9,999 numbers: following the recorded
// order (also with the Esc check F7 makes) and rebuilding it, against plain loops computing the same sums
// over a vector of doubles; and grids of finance functions, whose powers use the extended precision.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "bench_support.h"
#include "console/messages.h"
#include "formula/recalculation.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"

namespace {

constexpr int FORMULA_LINES = 3000;
constexpr int COLS = 20;
constexpr int64_t FORMULA_CELLS = int64_t(FORMULA_LINES) * COLS;

using bench_support::Setup;

// Line 1 holds the numbers 1..20; lines 2 to 3001 hold [-1,+0]+1, so every formula cell waits for the
// one above it. All of them share one compiled formula. False when the worksheet could not be built.
bool buildSheet() {
    if (!sheet::createWorksheet(FORMULA_LINES + 1, COLS)) return false;
    for (int c = 1; c <= COLS; ++c)
        if (!bench_support::storeNumberAt(1, c, c)) return false;
    for (int l = 2; l <= FORMULA_LINES + 1; ++l) {
        for (int c = 1; c <= COLS; ++c) {
            if (!bench_support::storeFormulaAt(l, c, "[-1,+0]+1")) return false;
        }
    }
    return true;
}

// The bottom line must come out as the first line plus 3,000.
bool bottomLineRight() {
    for (int c = 1; c <= COLS; ++c) {
        if (sheet::cellValue(FORMULA_LINES + 1, c).number != c + FORMULA_LINES) return false;
    }
    return true;
}

// Checks the worksheet once outside the timed loop; the benchmark is skipped when it came out wrong.
bool prepare(benchmark::State& state) {
    arena::markLow();
    if (!buildSheet() || !formula::recalculate() || !bottomLineRight()) {
        arena::releaseLow();
        state.SkipWithError("the worksheet could not be built or recalculated");
        return false;
    }
    return true;
}

// A recalculation with a valid order: one evaluation per formula cell along the chain.
void BM_RecalcFollowChain(benchmark::State& state) {
    static Setup setup;
    if (!prepare(state)) return;
    for (auto _ : state) {
        sheet::setRecalcNeeded(true);
        benchmark::DoNotOptimize(formula::recalculate());
    }
    arena::releaseLow();
    state.SetItemsProcessed(state.iterations() * FORMULA_CELLS);
}
BENCHMARK(BM_RecalcFollowChain)->Unit(benchmark::kMillisecond);

// The same as F7 runs it: with the Esc check after every cell (the coarse clock, the keyboard at most
// every 5 ms). Compared with BM_RecalcFollowChain, the price of being able to stop.
void BM_RecalcFollowChainWithEscCheck(benchmark::State& state) {
    static Setup setup;
    if (!prepare(state)) return;
    for (auto _ : state) {
        sheet::setRecalcNeeded(true);
        benchmark::DoNotOptimize(formula::recalculate(console::checkEscape));
    }
    arena::releaseLow();
    state.SetItemsProcessed(state.iterations() * FORMULA_CELLS);
}
BENCHMARK(BM_RecalcFollowChainWithEscCheck)->Unit(benchmark::kMillisecond);

// A recalculation after a structural change: the depth-first walk over the references records the
// order while it evaluates.
void BM_RecalcRebuildOrder(benchmark::State& state) {
    static Setup setup;
    if (!prepare(state)) return;
    for (auto _ : state) {
        sheet::setOrderDirty(true);
        benchmark::DoNotOptimize(formula::recalculate());
    }
    arena::releaseLow();
    state.SetItemsProcessed(state.iterations() * FORMULA_CELLS);
}
BENCHMARK(BM_RecalcRebuildOrder)->Unit(benchmark::kMillisecond);

// The physical limit: the same sums, each the value above plus 1, in a vector.
void BM_VectorChainSums(benchmark::State& state) {
    std::vector<double> cells(size_t(FORMULA_LINES + 1) * COLS);
    for (int c = 1; c <= COLS; ++c) cells[size_t(c - 1)] = c;
    for (auto _ : state) {
        for (size_t l = 1; l <= size_t(FORMULA_LINES); ++l) {
            for (size_t c = 0; c < size_t(COLS); ++c) cells[l * COLS + c] = cells[(l - 1) * COLS + c] + 1;
        }
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    if (cells[size_t(FORMULA_LINES) * COLS] != 1 + FORMULA_LINES) state.SkipWithError("wrong sums");
    state.SetItemsProcessed(state.iterations() * FORMULA_CELLS);
}
BENCHMARK(BM_VectorChainSums)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The reverse chain: the last line holds the numbers, every line above it the line below plus 1, so
// the order runs against the cell numbers; and a block sum: 2,999 x 20 numbers with one line of sums of
// each col below them. Each rebuilt every run (orderDirty), as after a load, and followed once built.
bool buildReverse() {
    if (!sheet::createWorksheet(FORMULA_LINES + 1, COLS)) return false;
    for (int c = 1; c <= COLS; ++c)
        if (!bench_support::storeNumberAt(FORMULA_LINES + 1, c, c)) return false;
    for (int l = 1; l <= FORMULA_LINES; ++l) {
        for (int c = 1; c <= COLS; ++c) {
            if (!bench_support::storeFormulaAt(l, c, "[+1,+0]+1")) return false;
        }
    }
    return true;
}

bool reverseRight() {
    for (int c = 1; c <= COLS; ++c) {
        if (sheet::cellValue(1, c).number != c + FORMULA_LINES) return false;
    }
    return true;
}

bool buildBlockSum() {
    if (!sheet::createWorksheet(FORMULA_LINES, COLS)) return false;
    for (int l = 1; l < FORMULA_LINES; ++l)
        for (int c = 1; c <= COLS; ++c)
            if (!bench_support::storeNumberAt(l, c, l)) return false;
    for (int c = 1; c <= COLS; ++c) {
        if (!bench_support::storeFormulaAt(FORMULA_LINES, c, "sum([1,+0]:[-1,+0])")) return false;
    }
    return true;
}

bool blockSumRight() {
    const double want = double(FORMULA_LINES - 1) * FORMULA_LINES / 2;
    for (int c = 1; c <= COLS; ++c) {
        if (sheet::cellValue(FORMULA_LINES, c).number != want) return false;
    }
    return true;
}

template <bool (*build)(), bool (*right)()>
void recalcRun(benchmark::State& state, bool rebuild, int64_t items) {
    static Setup setup;
    arena::markLow();
    if (!build() || !formula::recalculate() || !right()) {
        arena::releaseLow();
        state.SkipWithError("the worksheet could not be built or recalculated");
        return;
    }
    for (auto _ : state) {
        if (rebuild) sheet::setOrderDirty(true);
        sheet::setRecalcNeeded(true);
        benchmark::DoNotOptimize(formula::recalculate());
    }
    if (!right()) state.SkipWithError("wrong results");
    arena::releaseLow();
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_RecalcReverseChainFollow(benchmark::State& state) { recalcRun<buildReverse, reverseRight>(state, false, FORMULA_CELLS); }
BENCHMARK(BM_RecalcReverseChainFollow)->Unit(benchmark::kMillisecond);
void BM_RecalcReverseChainRebuild(benchmark::State& state) { recalcRun<buildReverse, reverseRight>(state, true, FORMULA_CELLS); }
BENCHMARK(BM_RecalcReverseChainRebuild)->Unit(benchmark::kMillisecond);
// Items: the cells summed.
void BM_RecalcBlockSum(benchmark::State& state) {
    recalcRun<buildBlockSum, blockSumRight>(state, false, int64_t(FORMULA_LINES - 1) * COLS);
}
BENCHMARK(BM_RecalcBlockSum)->Unit(benchmark::kMillisecond);

// The physical limit of the block sum: the same cols summed over a vector.
void BM_VectorBlockSum(benchmark::State& state) {
    std::vector<double> cells(size_t(FORMULA_LINES - 1) * COLS);
    for (size_t l = 0; l + 1 < size_t(FORMULA_LINES); ++l)
        for (size_t c = 0; c < size_t(COLS); ++c) cells[l * COLS + c] = double(l + 1);
    std::vector<double> sums(COLS);
    for (auto _ : state) {
        for (size_t c = 0; c < size_t(COLS); ++c) sums[c] = 0;
        for (size_t l = 0; l + 1 < size_t(FORMULA_LINES); ++l)
            for (size_t c = 0; c < size_t(COLS); ++c) sums[c] += cells[l * COLS + c];
        benchmark::DoNotOptimize(sums.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(FORMULA_LINES - 1) * COLS);
}
BENCHMARK(BM_VectorBlockSum)->Unit(benchmark::kMillisecond);

// Each line's share of a col of 9,999 numbers: every formula sums the whole col, 100 million cells read
// by block functions in one recalculation, against the same sums over a vector.
constexpr int SHARE_LINES = 9999;
constexpr int64_t SHARE_READS = int64_t(SHARE_LINES) * SHARE_LINES;

bool buildShares() {
    if (!sheet::createWorksheet(SHARE_LINES, 2)) return false;
    for (int l = 1; l <= SHARE_LINES; ++l) {
        if (!bench_support::storeNumberAt(l, 1, l)) return false;
        if (!bench_support::storeFormulaAt(l, 2, "[+0,-1]/sum([1,1]:[9999,1])*100")) return false;
    }
    return true;
}

bool sharesRight() {
    const double total = double(SHARE_LINES) * (SHARE_LINES + 1) / 2;
    for (int l : {1, 5000, SHARE_LINES})
        if (sheet::referencedNumber(l, 2) != l / total * 100) return false;
    return true;
}

// Items: the cells read by the sums.
void BM_RecalcColumnShares(benchmark::State& state) {
    recalcRun<buildShares, sharesRight>(state, false, SHARE_READS);
}
BENCHMARK(BM_RecalcColumnShares)->Unit(benchmark::kMillisecond);
// The same after a structural change: the rebuild passes the col of numbers, which holds no formula.
void BM_RecalcColumnSharesRebuild(benchmark::State& state) {
    recalcRun<buildShares, sharesRight>(state, true, SHARE_READS);
}
BENCHMARK(BM_RecalcColumnSharesRebuild)->Unit(benchmark::kMillisecond);

void BM_VectorColumnShares(benchmark::State& state) {
    std::vector<double> cells(SHARE_LINES), shares(SHARE_LINES);
    for (size_t l = 0; l < cells.size(); ++l) cells[l] = double(l + 1);
    for (auto _ : state) {
        for (size_t l = 0; l < cells.size(); ++l) {
            double sum = 0;
            for (double v : cells) sum += v;
            shares[l] = cells[l] / sum * 100;
        }
        benchmark::DoNotOptimize(shares.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SHARE_READS);
}
BENCHMARK(BM_VectorColumnShares)->Unit(benchmark::kMillisecond);

// A grid of finance functions, 9,000 lines as a user writes them: the number l in col 1, then pv, paymt
// and fv of it at fixed rates and periods, npv over the line (each a power per cell, or per period) and
// an average; and the same with a rate of its own in every line, so that no two lines raise the same base.
constexpr int FINANCE_LINES = 9000;
constexpr int FINANCE_COLS = 6;

bool buildFinance(bool ownRates) {
    if (!sheet::createWorksheet(FINANCE_LINES, FINANCE_COLS + 1)) return false;
    for (int l = 1; l <= FINANCE_LINES; ++l) {
        if (!bench_support::storeNumberAt(l, 1, ownRates ? 0.00001 * l : l)) return false;
        const char* const fixed[] = {"pv([+0,-1],0.01,12)",  "paymt([+0,-2],0.005,36)",
                                     "fv([+0,-3],0.02,10)",  "npv(0.1,[+0,-4]:[+0,-1])",
                                     "avg([+0,-5]:[+0,-1])", "[+0,-5]^1.5"};
        const char* const own[] = {"pv(1000,[+0,-1],360)", "paymt(1000,[+0,-2],36)",
                                   "fv(1000,[+0,-3],120)", "npv([+0,-4],[+0,-3]:[+0,-1])",
                                   "avg([+0,-5]:[+0,-1])", "(1+[+0,-5])^12.5"};
        for (int c = 0; c < FINANCE_COLS; ++c)
            if (!bench_support::storeFormulaAt(l, c + 2, (ownRates ? own : fixed)[c])) return false;
    }
    return true;
}
bool buildFinanceFixed() { return buildFinance(false); }
bool buildFinanceOwnRates() { return buildFinance(true); }

// pv of line 5000: the specified power, exp(y ln x) with the intermediates in long double.
bool financeRight(double rate, double periods, double payment) {
    const double growth = double(std::exp(-periods * std::log(static_cast<long double>(1 + rate))));
    return sheet::referencedNumber(5000, 2) == payment * (1 - growth) / rate;
}
bool financeFixedRight() { return financeRight(0.01, 12, 5000); }
bool financeOwnRatesRight() { return financeRight(0.00001 * 5000, 360, 1000); }

// Items: the formula cells.
void BM_RecalcFinanceGrid(benchmark::State& state) {
    recalcRun<buildFinanceFixed, financeFixedRight>(state, false, int64_t(FINANCE_LINES) * FINANCE_COLS);
}
BENCHMARK(BM_RecalcFinanceGrid)->Unit(benchmark::kMillisecond);
void BM_RecalcFinanceOwnRates(benchmark::State& state) {
    recalcRun<buildFinanceOwnRates, financeOwnRatesRight>(state, false,
                                                          int64_t(FINANCE_LINES) * FINANCE_COLS);
}
BENCHMARK(BM_RecalcFinanceOwnRates)->Unit(benchmark::kMillisecond);

}  // namespace
