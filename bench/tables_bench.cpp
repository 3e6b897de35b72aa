// Benchmark of table reads: a reference repeating the last table and keys (answered from the caches), a
// reference that changes one key each time, a consolidation over 100 elements, and a read consolidated
// along all three dimensions of a table of 161 x 161 x 161 cells, each against reading the same numbers
// from a plain vector.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "store/dimensions.h"
#include "store/tables.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int ELEMENTS = 100;  // e0..e99, then "all" = their sum

void w16(Bytes& b, int v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}

std::string elementName(int i) {
    char name[8];
    std::snprintf(name, sizeof name, "e%02d", i);
    return name;
}

// ITEMS.dix: e00..e99 ("n") and "all" ("c", weight 1 each). Names sort as defined ("all" first).
Bytes itemsFile() {
    int n = ELEMENTS + 1;
    Bytes b;
    w16(b, 2676), w16(b, n), w16(b, ELEMENTS), w16(b, 3), w16(b, 0);
    w16(b, 0), w16(b, n * 4), w16(b, 0), w16(b, 10 * ELEMENTS), w16(b, 0), w16(b, 0);
    for (int i = 0; i < 10; ++i) b.push_back(0);
    for (int i = 0; i < n; ++i) {
        // Name order: "all" (element n), then e00..e99.
        w16(b, i == 0 ? n : i), w16(b, i * 4), w16(b, i < ELEMENTS ? i + 1 : 0);
        w16(b, i < ELEMENTS ? 1 : ELEMENTS), w16(b, 0);
        b.push_back(uint8_t(i < ELEMENTS ? 'n' : 'c'));
        b.push_back(0);
    }
    for (int i = 0; i < n; ++i) {
        std::string s = i < ELEMENTS ? elementName(i) : "all";
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    for (int i = 0; i < ELEMENTS; ++i) {
        w16(b, i + 1);
        double one = 1.0;
        uint8_t x[8];
        std::memcpy(x, &one, 8);
        b.insert(b.end(), x, x + 8);
    }
    return b;
}

// GRID.tab over ITEMS x ITEMS with no cells.
Bytes gridFile() {
    Bytes b;
    w16(b, 1311), w16(b, 9), w16(b, 1), w16(b, 0);
    for (int d = 0; d < 2; ++d) b.push_back(5), b.insert(b.end(), {'I', 'T', 'E', 'M', 'S'}), w16(b, ELEMENTS);
    b.push_back(0);
    b.push_back(0), b.push_back(0), b.push_back(0);
    w16(b, -1);
    return b;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A fresh turn with GRID open and every cell (i, j) = i + j.
struct Grid {
    bench_support::Setup setup;
    std::vector<PString<72>> names;
    bool ok = false;
    Grid() {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "plexo_tables_bench";
        std::filesystem::create_directories(dir);
        std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        writeFile("ITEMS.dix", itemsFile());
        writeFile("GRID.tab", gridFile());
        dimensions::initialiseRegistries();
        tables::initialiseCellSpace();
        for (int i = 0; i < ELEMENTS; ++i) names.emplace_back(elementName(i));
        ok = tables::openTable("GRID");
        for (int i = 0; ok && i < ELEMENTS; ++i)
            for (int j = 0; j < ELEMENTS; ++j) {
                PString<72> k[2] = {names[size_t(i)], names[size_t(j)]};
                ok = tables::writeNumber("GRID", k, 2, double(i + j));
            }
        std::filesystem::current_path(before);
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

Bytes cubeItemsFile() {
    int n = CUBE_ELEMENTS + 1;
    Bytes b;
    w16(b, 2676), w16(b, n), w16(b, CUBE_ELEMENTS), w16(b, 4), w16(b, 0);
    w16(b, 0), w16(b, CUBE_ELEMENTS * 5 + 4), w16(b, 0), w16(b, 10 * CUBE_ELEMENTS), w16(b, 0), w16(b, 0);
    for (int i = 0; i < 10; ++i) b.push_back(0);
    for (int i = 0; i < n; ++i) {
        // Name order: "all" (element n), then f000..f160.
        w16(b, i == 0 ? n : i), w16(b, i * 5), w16(b, i < CUBE_ELEMENTS ? i + 1 : 0);
        w16(b, i < CUBE_ELEMENTS ? 1 : CUBE_ELEMENTS), w16(b, 0);
        b.push_back(uint8_t(i < CUBE_ELEMENTS ? 'n' : 'c'));
        b.push_back(0);
    }
    for (int i = 0; i < n; ++i) {
        std::string s = i < CUBE_ELEMENTS ? cubeName(i) : "all";
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    for (int i = 0; i < CUBE_ELEMENTS; ++i) {
        w16(b, i + 1);
        double one = 1.0;
        uint8_t x[8];
        std::memcpy(x, &one, 8);
        b.insert(b.end(), x, x + 8);
    }
    return b;
}

Bytes cubeFile() {
    Bytes b;
    w16(b, 1311), w16(b, 9), w16(b, 1), w16(b, 0);
    for (int d = 0; d < 3; ++d) {
        const std::string name = "ITEMS161";
        b.push_back(uint8_t(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        w16(b, CUBE_ELEMENTS);
    }
    b.push_back(0);
    b.push_back(0), b.push_back(0), b.push_back(0), b.push_back(0);
    w16(b, -1);
    return b;
}

// A fresh turn with CUBE open and every one of its 4.17 million cells set.
struct Cube {
    bench_support::Setup setup{size_t(96) << 20};
    bool ok = false;
    Cube() {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "plexo_tables_bench";
        std::filesystem::create_directories(dir);
        std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        writeFile("ITEMS161.dix", cubeItemsFile());
        writeFile("CUBE.tab", cubeFile());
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
