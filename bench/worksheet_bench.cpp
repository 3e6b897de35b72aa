// Filling, reading and walking 3,000 x 20 number cells of the worksheet, against a plain vector of doubles.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/arena.h"
#include "bench_support.h"
#include "sheet/cell_register_internal.h"  // the model's own cell walk, measured here
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"

namespace {

// One pass covers 3,000 * 20 = 60,000 cells, the item count each benchmark reports per iteration.
constexpr int LINES = 3000;
constexpr int COLS = 20;

using bench_support::Setup;

void fillSheet() {
    bench_support::createWorksheet(LINES, COLS);
    for (int l = 1; l <= LINES; ++l) {
        for (int c = 1; c <= COLS; ++c) bench_support::storeNumberAt(l, c, l * 100.0 + c);
    }
}

// A new worksheet each time: nodes and records are allocated as in a fresh session.
void BM_WorksheetFill(benchmark::State& state) {
    // Static, so it is built once, however often the library calls this function with other
    // iteration counts.
    static Setup setup;
    for (auto _ : state) {
        // Mark and release pair up within the iteration: the arena's low end returns to where it
        // was, so repeated fills don't use it up.
        arena::markLow();
        fillSheet();
        arena::releaseLow();
    }
    state.SetItemsProcessed(state.iterations() * LINES * COLS);
}
BENCHMARK(BM_WorksheetFill)->Unit(benchmark::kMicrosecond);

void BM_VectorFill(benchmark::State& state) {
    for (auto _ : state) {
        // Built inside the loop, so its allocation and zeroing are timed too, as the worksheet's
        // creation is above.
        std::vector<double> cells(size_t(LINES) * COLS);
        for (int l = 1; l <= LINES; ++l)
            for (int c = 1; c <= COLS; ++c) cells[size_t(l - 1) * COLS + size_t(c - 1)] = l * 100.0 + c;
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(state.iterations() * LINES * COLS);
}
BENCHMARK(BM_VectorFill)->Unit(benchmark::kMicrosecond);

void BM_WorksheetRead(benchmark::State& state) {
    static Setup setup;
    // The mark is held across the whole loop: the sheet is filled once, untimed, and must stay
    // until the last read.
    arena::markLow();
    fillSheet();
    for (auto _ : state) {
        double sum = 0;
        for (int l = 1; l <= LINES; ++l) {
            for (int c = 1; c <= COLS; ++c) {
                sum += sheet::cellValue(l, c).number;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    arena::releaseLow();
    state.SetItemsProcessed(state.iterations() * LINES * COLS);
}
BENCHMARK(BM_WorksheetRead)->Unit(benchmark::kMicrosecond);

// The row-major walk over every non-empty cell, as the file writer and recalculation do it.
void BM_WorksheetWalk(benchmark::State& state) {
    static Setup setup;
    arena::markLow();
    fillSheet();
    for (auto _ : state) {
        int n = 0;
        // nextCell takes no position, so every pass has to rewind first.
        sheet::resetIterator();
        while (sheet::nextCell()) ++n;
        benchmark::DoNotOptimize(n);
    }
    arena::releaseLow();
    state.SetItemsProcessed(state.iterations() * LINES * COLS);
}
BENCHMARK(BM_WorksheetWalk)->Unit(benchmark::kMicrosecond);

void BM_VectorRead(benchmark::State& state) {
    std::vector<double> cells(size_t(LINES) * COLS);
    // The values differ from the worksheet's; only the cost of reading is compared.
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = double(i);
    for (auto _ : state) {
        double sum = 0;
        for (int l = 1; l <= LINES; ++l)
            for (int c = 1; c <= COLS; ++c) sum += cells[size_t(l - 1) * COLS + size_t(c - 1)];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * LINES * COLS);
}
BENCHMARK(BM_VectorRead)->Unit(benchmark::kMicrosecond);

}  // namespace
