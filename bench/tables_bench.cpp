// Benchmark of table reads: a reference repeating the last table and keys (answered from the caches), a
// reference that changes one key each time, a consolidation over 100 elements, and a read consolidated
// along all three dimensions of a table of 161 x 161 x 161 cells, each against reading the same numbers
// from a plain vector.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "store/dimensions.h"
#include "store/tables.h"
#include "table_fixtures.h"

namespace {

constexpr int ELEMENTS = 100;  // e0..e99, then "all" = their sum

std::string elementName(int i) {
    char name[8];
    std::snprintf(name, sizeof name, "e%02d", i);
    return name;
}

// A fresh turn with GRID open and every cell (i, j) = i + j.
struct Grid {
    bench_support::Setup setup;
    std::vector<PString<72>> names;
    bool ok = false;
    Grid() {
        // The files are read by the open; their directory goes at the end of the constructor.
        const bench_support::ScratchDir dir("plexo-tables-bench");
        if (dir.path.empty()) return;
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        bench_support::writeFile("ITEMS.dix", bench_support::numberedDimension(ELEMENTS, elementName, true));
        bench_support::writeFile("GRID.tab", bench_support::emptyTable({{"ITEMS", ELEMENTS}, {"ITEMS", ELEMENTS}}));
        dimensions::initialiseRegistries();
        tables::initialiseCellSpace();
        for (int i = 0; i < ELEMENTS; ++i) names.emplace_back(elementName(i));
        ok = tables::openTable("GRID");
        std::filesystem::current_path(before);
        for (int i = 0; ok && i < ELEMENTS; ++i)
            for (int j = 0; j < ELEMENTS; ++j) {
                PString<72> k[2] = {names[size_t(i)], names[size_t(j)]};
                ok = tables::writeNumber("GRID", k, 2, double(i + j));
            }
    }
};

Grid& grid() {
    static Grid g;
    return g;
}

void BM_CachedReference(benchmark::State& state) {
    Grid& g = grid();
    if (!g.ok) return state.SkipWithError("table not opened");
    PString<72> k[2] = {g.names[7], g.names[9]};
    double v = 0;
    for (auto _ : state) {
        v = tables::readNumber("GRID", k, 2).result.number;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_CachedReference);

void BM_ReferenceChangingOneKey(benchmark::State& state) {
    Grid& g = grid();
    if (!g.ok) return state.SkipWithError("table not opened");
    double v = 0;
    int j = 0;
    for (auto _ : state) {
        PString<72> k[2] = {g.names[7], g.names[size_t(j)]};
        j = (j + 1) % ELEMENTS;
        v = tables::readNumber("GRID", k, 2).result.number;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ReferenceChangingOneKey);

void BM_ConsolidationOf100(benchmark::State& state) {
    Grid& g = grid();
    if (!g.ok) return state.SkipWithError("table not opened");
    PString<72> k[2] = {g.names[7], PString<72>("all")};
    double v = 0;
    for (auto _ : state) {
        v = tables::readNumber("GRID", k, 2).result.number;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ConsolidationOf100);

// The physical limit for the consolidation: summing the same 100 numbers from a vector.
void BM_PlainSumOf100(benchmark::State& state) {
    std::vector<double> row(ELEMENTS);
    for (int j = 0; j < ELEMENTS; ++j) row[size_t(j)] = 7 + j;
    for (auto _ : state) {
        double sum = 0;
        for (double x : row) sum += x;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainSumOf100);

// CUBE: a table over ITEMS161 three times; ITEMS161 is f000..f160 ("n") and "all" ("c", weight 1 each).
constexpr int CUBE_ELEMENTS = 161;

std::string cubeName(int i) {
    char name[8];
    std::snprintf(name, sizeof name, "f%03d", i);
    return name;
}

// A fresh turn with CUBE open and every one of its 4.17 million cells set.
struct Cube {
    bench_support::Setup setup{size_t(96) << 20};
    bool ok = false;
    Cube() {
        // The files are read by the open; their directory goes at the end of the constructor.
        const bench_support::ScratchDir dir("plexo-tables-bench");
        if (dir.path.empty()) return;
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        bench_support::writeFile("ITEMS161.dix", bench_support::numberedDimension(CUBE_ELEMENTS, cubeName, true));
        bench_support::writeFile("CUBE.tab", bench_support::emptyTable({{"ITEMS161", CUBE_ELEMENTS},
                                                                        {"ITEMS161", CUBE_ELEMENTS},
                                                                        {"ITEMS161", CUBE_ELEMENTS}}));
        dimensions::initialiseRegistries();
        tables::initialiseCellSpace();
        ok = tables::openTable("CUBE");
        std::filesystem::current_path(before);
        for (int i = 1; ok && i <= CUBE_ELEMENTS; ++i)
            for (int j = 1; j <= CUBE_ELEMENTS; ++j)
                for (int k = 1; k <= CUBE_ELEMENTS; ++k) {
                    tables::setCurrentElement(0, i);
                    tables::setCurrentElement(1, j);
                    tables::setCurrentElement(2, k);
                    tables::writeCurrent(double((i + j + k) % 7), PString<72>());
                }
    }
};

Cube& cube() {
    static Cube c;
    return c;
}

void BM_ConsolidationOverThreeDimensions(benchmark::State& state) {
    Cube& c = cube();
    if (!c.ok) return state.SkipWithError("table not opened");
    const int all = CUBE_ELEMENTS + 1;
    double v = 0;
    for (auto _ : state) {
        tables::setCurrentElement(0, all);
        tables::setCurrentElement(1, all);
        tables::setCurrentElement(2, all);
        v = tables::readCurrent().number;
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * CUBE_ELEMENTS * CUBE_ELEMENTS * CUBE_ELEMENTS);
}
BENCHMARK(BM_ConsolidationOverThreeDimensions)->Unit(benchmark::kMillisecond);

// The physical limit: the same 4.17 million numbers summed from a vector.
void BM_PlainSumOfTheCube(benchmark::State& state) {
    std::vector<double> cells(size_t(CUBE_ELEMENTS) * CUBE_ELEMENTS * CUBE_ELEMENTS);
    size_t n = 0;
    for (int i = 1; i <= CUBE_ELEMENTS; ++i)
        for (int j = 1; j <= CUBE_ELEMENTS; ++j)
            for (int k = 1; k <= CUBE_ELEMENTS; ++k) cells[n++] = double((i + j + k) % 7);
    for (auto _ : state) {
        double sum = 0;
        for (double x : cells) sum += x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(cells.size()));
}
BENCHMARK(BM_PlainSumOfTheCube)->Unit(benchmark::kMillisecond);

}  // namespace
