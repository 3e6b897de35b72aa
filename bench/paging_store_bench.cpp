// Paging store reads of table cells held in memory, sequential and scattered, against a plain vector of
// the same cells (the physical limit of the scan).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench_support.h"
#include "store/paging_store.h"

namespace {

constexpr uint32_t CELLS = 64 * 4096;  // 2 MB of cells: all pages fit in the arena's frames

bench_support::Setup& setup() {
    // The Setup must be made before the fill below, because it installs the backend and creates
    // the arena.
    static bench_support::Setup s(size_t(64) << 20, true);
    // Google Benchmark may call a benchmark function several times; the flag keeps the cells from
    // being written again on each call and lets both paging benchmarks read the same ones.
    static bool filled = false;
    if (!filled) {
        paging::initialise();
        for (uint32_t c = 0; c < CELLS; ++c) {
            // Each cell holds its own number, so a sequential pass sums 0 to 262,143, which is
            // 34,359,607,296 and exact in a double.
            double v = c;
            paging::writeCell(c, &v);
        }
        filled = true;
    }
    return s;
}

const std::vector<uint32_t>& scattered() {
    static std::vector<uint32_t> order;
    if (order.empty()) {
        std::mt19937 rng(7);
        order.resize(CELLS);
        // Cells are drawn with repeats: some are read more than once and others not at all, but a
        // pass still makes CELLS reads. CELLS is a power of two, so the remainder favours no cell.
        for (uint32_t& c : order) c = rng() % CELLS;
    }
    return order;
}

void BM_PagingSequentialRead(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        double sum = 0;
        for (uint32_t c = 0; c < CELLS; ++c) {
            double v;
            paging::readCell(c, &v);
            sum += v;
        }
        // Using the sum keeps the compiler from dropping the reads that produced it.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(CELLS));
}

void BM_VectorSequentialRead(benchmark::State& state) {
    std::vector<double> cells(CELLS);
    for (uint32_t c = 0; c < CELLS; ++c) cells[c] = c;
    for (auto _ : state) {
        double sum = 0;
        for (uint32_t c = 0; c < CELLS; ++c) sum += cells[c];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(CELLS));
}

void BM_PagingScatteredRead(benchmark::State& state) {
    setup();
    // Fetched before the loop, so making the order is not timed.
    const auto& order = scattered();
    for (auto _ : state) {
        double sum = 0;
        for (uint32_t c : order) {
            double v;
            paging::readCell(c, &v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(CELLS));
}

void BM_VectorScatteredRead(benchmark::State& state) {
    std::vector<double> cells(CELLS);
    for (uint32_t c = 0; c < CELLS; ++c) cells[c] = c;
    const auto& order = scattered();
    for (auto _ : state) {
        // The indexes come from the same list as in the paging run, so both pay the same cost for
        // reading them.
        double sum = 0;
        for (uint32_t c : order) sum += cells[c];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(CELLS));
}

}  // namespace

BENCHMARK(BM_PagingSequentialRead);
BENCHMARK(BM_VectorSequentialRead);
BENCHMARK(BM_PagingScatteredRead);
BENCHMARK(BM_VectorScatteredRead);
