// Benchmark of table files: opening a table of 161 x 161 x 161 cells (4.17 million, a 50 MB file) against
// one read() of the whole file into memory, and saving it against `cp` of the same file in the same run
// (and the save, which forces its file onto the medium before it replaces the old one, against `cp`
// followed by `sync` of the copy).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "store/dimensions.h"
#include "store/paging_store.h"
#include "store/tables.h"
#include "table_fixtures.h"

namespace {

constexpr int N = 161;
constexpr size_t ARENA = size_t(96) << 20;

// ITEMS161.dix: f000..f160 ("n") and "all" ("c", weight 1 each).
using bench_support::itemName;

void freshTurn() { bench_support::freshTurn(ARENA); }

// A private directory holding ITEMS161.dix and CUBE.tab with every cell set (saved by Plexo), the
// benchmark's working directory while it runs.
struct CubeFile {
    bench_support::Setup setup{ARENA};
    bench_support::ScratchDir dir{"plexo-table-file"};
    bool ok = false;
    CubeFile() {
        if (dir.path.empty()) return;
        std::filesystem::current_path(dir.path);
        bench_support::writeFile("ITEMS161.dix", bench_support::numberedDimension(N, itemName, true));
        bench_support::writeFile("CUBE.tab", bench_support::emptyTable({{"ITEMS161", N}, {"ITEMS161", N}, {"ITEMS161", N}}));
        freshTurn();
        ok = tables::openTable("CUBE");
        if (ok) bench_support::fillCube(N);
        std::filesystem::remove("CUBE.tab");
        tables::saveTables({0, 2});
        ok = ok && std::filesystem::file_size("CUBE.tab") > (size_t(40) << 20);
    }
};

CubeFile& cubeFile() {
    static CubeFile c;
    return c;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size("CUBE.tab")));
}

void BM_TableOpen(benchmark::State& state) {
    CubeFile& c = cubeFile();
    if (!c.ok) return state.SkipWithError("table not made");
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        freshTurn();
        state.ResumeTiming();
        ok = ok && tables::openTable("CUBE");
    }
    if (!ok) state.SkipWithError("table not opened");
    setBytes(state);
}
BENCHMARK(BM_TableOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference for the open: the whole file read into memory in one read().
void BM_ReadTableFile(benchmark::State& state) {
    CubeFile& c = cubeFile();
    if (!c.ok) return state.SkipWithError("table not made");
    std::vector<char> bytes(std::filesystem::file_size("CUBE.tab"));
    for (auto _ : state) {
        int fd = open("CUBE.tab", O_RDONLY);
        size_t got = 0;
        for (ssize_t n = 1; fd >= 0 && n > 0 && got < bytes.size(); got += size_t(n > 0 ? n : 0))
            n = read(fd, bytes.data() + got, bytes.size() - got);
        if (fd >= 0) close(fd);
        if (got != bytes.size()) return state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state);
}
BENCHMARK(BM_ReadTableFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TableSave(benchmark::State& state) {
    CubeFile& c = cubeFile();
    if (!c.ok) return state.SkipWithError("table not made");
    freshTurn();
    if (!tables::openTable("CUBE")) return state.SkipWithError("table not opened");
    std::filesystem::copy_file("CUBE.tab", "CUBE.ref", std::filesystem::copy_options::overwrite_existing);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove("CUBE.tab");
        tables::setCurrentElement(0, 1), tables::setCurrentElement(1, 1), tables::setCurrentElement(2, 1);
        tables::writeCurrent(0.25, PString<72>());  // the value it holds: marks the table changed
        state.ResumeTiming();
        tables::saveTables({0, 2});
    }
    setBytes(state);
    if (std::system("cmp -s CUBE.tab CUBE.ref") != 0) state.SkipWithError("saved file differs");
}
BENCHMARK(BM_TableSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void copyBench(benchmark::State& state, const char* command) {
    CubeFile& c = cubeFile();
    if (!c.ok) return state.SkipWithError("table not made");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove("CUBE.cp");
        state.ResumeTiming();
        if (std::system(command) != 0) return state.SkipWithError("cp failed");
    }
    setBytes(state);
}

// The reference for both: the system's copy of the same file.
void BM_CpTableFile(benchmark::State& state) { copyBench(state, "cp CUBE.tab CUBE.cp"); }
BENCHMARK(BM_CpTableFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpAndSyncTableFile(benchmark::State& state) { copyBench(state, "cp CUBE.tab CUBE.cp && sync CUBE.cp"); }
BENCHMARK(BM_CpAndSyncTableFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
