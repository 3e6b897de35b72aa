// Benchmark of fact files: a file of 4,173,281 facts (one per cell of a 161 x 161 x 161 table, 92 MB)
// loaded into the table (both passes over the file and the table's save), and the table's cells written
// as facts again, each against read() of the same file in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "interchange/fact_file.h"
#include "store/dimensions.h"
#include "store/paging_store.h"
#include "store/tables.h"
#include "table_fixtures.h"

namespace {

constexpr int N = 161;
constexpr size_t ARENA = size_t(96) << 20;

using bench_support::itemName;

void freshTurn() { bench_support::freshTurn(ARENA); }

// A private directory holding ITEMS161.dix and the fact file cube.csv with a value for every cell of
// ITEMS161 x ITEMS161 x ITEMS161. The file layer's "update file" is not installed here (it answers no), so
// each run starts without the files it writes: the load makes FACTS.tab afresh (an empty table file, as
// create writes it) and saves it.
struct FactFile {
    bench_support::Setup setup{ARENA};
    bench_support::ScratchDir dir{"plexo-fact-file"};
    bool ok = false;
    FactFile() {
        if (dir.path.empty()) return;
        setup.backend.setAutoKey(console::BiosKey{0x15, 'y'});
        std::filesystem::current_path(dir.path);
        bench_support::writeFile("ITEMS161.dix", bench_support::numberedDimension(N, itemName, true));
        std::ofstream out("cube.csv", std::ios::binary);
        out << "ITEMS161,ITEMS161,ITEMS161,VALUE\r\n";
        std::string line;
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                for (int k = 0; k < N; ++k) {
                    line = itemName(i) + "," + itemName(j) + "," + itemName(k) + "," +
                           std::to_string((i * 7 + j * 3 + k) % 11) + ".25\r\n";
                    out << line;
                }
        ok = bool(out);
    }
};

FactFile& factFile() {
    static FactFile f;
    return f;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size("cube.csv")));
    state.counters["facts"] = double(N) * N * N;
}

void BM_FactFileLoad(benchmark::State& state) {
    FactFile& f = factFile();
    if (!f.ok) return state.SkipWithError("fact file not made");
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        freshTurn();
        std::filesystem::remove("FACTS.tab");
        state.ResumeTiming();
        ok = ok && interchange::loadFacts("cube", ".csv", "FACTS", interchange::FactLoad{});
    }
    if (!ok) return state.SkipWithError("facts not loaded");
    freshTurn();
    PString<72> keys[3] = {"f160", "f159", "f158"};
    if (tables::readNumber("FACTS", keys, 3).result.number != double((160 * 7 + 159 * 3 + 158) % 11) + 0.25)
        state.SkipWithError("wrong cell");
    setBytes(state);
}
BENCHMARK(BM_FactFileLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FactFileWrite(benchmark::State& state) {
    FactFile& f = factFile();
    if (!f.ok) return state.SkipWithError("fact file not made");
    freshTurn();
    std::filesystem::remove("FACTS.tab");
    if (!interchange::loadFacts("cube", ".csv", "FACTS", interchange::FactLoad{}))
        return state.SkipWithError("facts not loaded");
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        freshTurn();
        std::filesystem::remove("out.csv");
        ok = ok && tables::openTable("FACTS");
        state.ResumeTiming();
        ok = ok && interchange::saveTableFacts("FACTS", "out", ".csv");
    }
    if (!ok) return state.SkipWithError("facts not written");
    if (std::system("cmp -s cube.csv out.csv") != 0)
        state.SkipWithError("written facts differ");  // same header
    setBytes(state);
}
BENCHMARK(BM_FactFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the whole file read with read() in pieces of 1 MB.
void BM_ReadFactFile(benchmark::State& state) {
    FactFile& f = factFile();
    if (!f.ok) return state.SkipWithError("fact file not made");
    std::vector<char> piece(size_t(1) << 20);
    size_t total = 0;
    for (auto _ : state) {
        int fd = ::open("cube.csv", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return state.SkipWithError("cannot open");
        ssize_t n;
        while ((n = ::read(fd, piece.data(), piece.size())) > 0) total += size_t(n);
        ::close(fd);
    }
    benchmark::DoNotOptimize(total);
    setBytes(state);
}
BENCHMARK(BM_ReadFactFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
