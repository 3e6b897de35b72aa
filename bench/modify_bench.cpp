// Inserting a line at the top of 3,000 x 20 formula cells, and sorting 3,000 lines on two keys, each
// against a plain C++ baseline on the same data (a rotated vector of cells, std::stable_sort on indexes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "base/arena.h"
#include "bench_support.h"
#include "commands/modify_commands.h"
#include "formula/compiler.h"
#include "sheet/sort.h"
#include "sheet/worksheet.h"

namespace {

constexpr int LINES = 3000;
constexpr int COLS = 20;

// A message that waits for a key is answered at once.
struct Setup : bench_support::Setup {
    Setup() : bench_support::Setup(arena::DEFAULT_BYTES, true) {}
};

// Line 1 holds numbers; every other cell the formula [-1,+0]+[1,1]: one reference that moves along with
// the cell and one absolute reference that every insertion at the top has to rewrite.
void fillFormulas() {
    bench_support::createWorksheet(LINES, COLS);
    for (int c = 1; c <= COLS; ++c) bench_support::storeNumberAt(1, c, c);
    PString<255> text("[-1,+0]+[1,1]");
    uint16_t flags = 0;
    const formula::CompiledFormula compiled = formula::compileText(text, 2, 1, flags);
    for (int l = 2; l <= LINES; ++l) {
        for (int c = 1; c <= COLS; ++c) {
            // The default arena holds them all; the insertions measured would show a missing one.
            (void)formula::storeCompiledFormula(l, c, flags, compiled);
        }
    }
}

void BM_InsertLineAtTop(benchmark::State& state) {
    static Setup setup;
    fillFormulas();
    for (auto _ : state) {
        // The worksheet stays far below the line limit and the arena has room: both always succeed.
        (void)sheet::insertLines(1, 0);
        state.PauseTiming();
        (void)sheet::deleteLines(1, 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * LINES * COLS);
}
BENCHMARK(BM_InsertLineAtTop)->Unit(benchmark::kMillisecond);

// The same grid as a flat vector of cells, each with its two references; inserting rotates a blank line
// in at the top and moves the absolute reference down.
struct PlainCell {
    uint16_t flags;
    int16_t relLine, relCol;
    int16_t absLine, absCol;
};

void BM_VectorInsertLineAtTop(benchmark::State& state) {
    std::vector<PlainCell> cells(size_t(LINES + 1) * COLS);
    for (size_t i = COLS; i < size_t(LINES) * COLS; ++i) cells[i] = PlainCell{0x4000, -1, 0, 1, 1};
    for (auto _ : state) {
        std::rotate(cells.begin(), cells.end() - COLS, cells.end());
        std::fill(cells.begin(), cells.begin() + COLS, PlainCell{});
        for (PlainCell& c : cells)
            if (c.flags) ++c.absLine;
        benchmark::DoNotOptimize(cells.data());
        state.PauseTiming();
        std::rotate(cells.begin(), cells.begin() + COLS, cells.end());
        for (PlainCell& c : cells)
            if (c.flags) --c.absLine;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * LINES * COLS);
}
BENCHMARK(BM_VectorInsertLineAtTop)->Unit(benchmark::kMillisecond);

// Col 1: a key with many repeats, col 2: a second key, col 3: the first position, so that a sort on col 3
// puts the lines back between two timed sorts; cols 4..20 ride along.
std::vector<double> keyValues(unsigned seed, int range) {
    std::mt19937 rng(seed);
    std::vector<double> v(LINES);
    for (double& x : v) x = double(std::uniform_int_distribution<int>(0, range)(rng));
    return v;
}

void fillSortData(const std::vector<double>& k1, const std::vector<double>& k2) {
    bench_support::createWorksheet(LINES, COLS);
    for (int l = 1; l <= LINES; ++l) {
        for (int c = 1; c <= COLS; ++c)
            bench_support::storeNumberAt(l, c, c == 1 ? k1[size_t(l - 1)] : c == 2 ? k2[size_t(l - 1)] : l);
    }
}

void BM_SortTwoKeys(benchmark::State& state) {
    static Setup setup;
    fillSortData(keyValues(1, 50), keyValues(2, 1000));
    sort::Settings byKeys;
    byKeys.firstLine = 1;
    byKeys.firstCol = 1;
    byKeys.lastLine = LINES;
    byKeys.lastCol = COLS;
    byKeys.keyCol[0] = 1;
    byKeys.ascending[0] = true;
    byKeys.keyCol[1] = 2;
    byKeys.ascending[1] = false;
    sort::Settings back = byKeys;
    back.keyCol[0] = 3;
    back.keyCol[1] = 0;
    back.ascending[0] = true;
    for (auto _ : state) {
        // Both settings name a block and a key, and the arena has room: the sorts always happen.
        (void)sort::sortBlock(byKeys);
        state.PauseTiming();
        (void)sort::sortBlock(back);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * LINES);
}
BENCHMARK(BM_SortTwoKeys)->Unit(benchmark::kMillisecond);

// The same keys in vectors: a stable sort of line indexes, then every col's cell words put in that order.
void BM_StableSortTwoKeys(benchmark::State& state) {
    std::vector<double> k1 = keyValues(1, 50), k2 = keyValues(2, 1000);
    std::vector<std::vector<uint32_t>> cols(COLS, std::vector<uint32_t>(LINES));
    for (auto& col : cols) std::iota(col.begin(), col.end(), 1u);
    std::vector<int> order(LINES);
    std::vector<uint32_t> moved(LINES);
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (k1[size_t(a)] != k1[size_t(b)]) return k1[size_t(a)] < k1[size_t(b)];
            return k2[size_t(a)] > k2[size_t(b)];
        });
        for (auto& col : cols) {
            for (int i = 0; i < LINES; ++i) moved[size_t(i)] = col[size_t(order[size_t(i)])];
            col.swap(moved);
        }
        benchmark::DoNotOptimize(cols.data());
    }
    state.SetItemsProcessed(state.iterations() * LINES);
}
BENCHMARK(BM_StableSortTwoKeys)->Unit(benchmark::kMillisecond);

}  // namespace
