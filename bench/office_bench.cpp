// Reading and writing a workbook of 65,535 cells (.xlsx and .ods: 4,369 lines of 15 numbers and texts), against a plain read of the same file's bytes. bench/compare-office times Gnumeric's
// ssconvert on the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/arena.h"
#include "bench_support.h"
#include "interchange/office_files.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"

namespace {

constexpr int LINES = 4369;
constexpr int COLS = 15;
constexpr long CELLS = 65535;

using bench_support::Setup;

// Numbers in the even cols, texts in the odd ones.
void fillSheet() {
    bench_support::createWorksheet(LINES, COLS);
    long n = 0;
    for (int l = 1; l <= LINES && n < CELLS; ++l) {
        for (int c = 1; c <= COLS && n < CELLS; ++c, ++n) {
            if (c % 2 == 0) {
                bench_support::storeNumberAt(l, c, l * 1.25 + c);
            } else {
                (void)sheet::storeTextAt(l, c, "text " + std::to_string(l * 16 + c));
            }
        }
    }
}

// The benchmarks' files, made once in a directory of their own, which is the current one for them.
struct Files {
    bench_support::ScratchDir dir{"plexo-office-bench"};
    Files() {
        if (dir.path.empty() || chdir(dir.path.c_str()) != 0) return;
        arena::markLow();
        fillSheet();
        (void)interchange::saveOffice("book", file_kinds::XLSX, 1, 1, LINES, COLS);
        (void)interchange::saveOffice("book", file_kinds::ODS, 1, 1, LINES, COLS);
        arena::releaseLow();
    }
};

Files& files() {
    static Setup setup(arena::DEFAULT_BYTES, true);
    static Files f;
    return f;
}

void readBook(benchmark::State& state, const file_kinds::FileKind& kind) {
    files();
    for (auto _ : state) {
        arena::markLow();
        if (!interchange::loadOfficeReform("book", kind, "")) state.SkipWithError("the load failed");
        arena::releaseLow();
    }
    state.SetItemsProcessed(state.iterations() * CELLS);
}

void writeBook(benchmark::State& state, const file_kinds::FileKind& kind) {
    files();
    arena::markLow();
    fillSheet();
    std::string out = "out" + std::string(kind.ext);
    for (auto _ : state) {
        std::remove(out.c_str());  // no "update file" question
        if (!interchange::saveOffice("out", kind, 1, 1, LINES, COLS)) state.SkipWithError("the save failed");
    }
    arena::releaseLow();
    state.SetItemsProcessed(state.iterations() * CELLS);
}

// The physical limit of a read: the file's bytes into memory.
void plainRead(benchmark::State& state, const char* file) {
    files();
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_XlsxRead(benchmark::State& s) { readBook(s, file_kinds::XLSX); }
void BM_XlsxWrite(benchmark::State& s) { writeBook(s, file_kinds::XLSX); }
void BM_XlsxPlainRead(benchmark::State& s) { plainRead(s, "book.xlsx"); }
void BM_OdsRead(benchmark::State& s) { readBook(s, file_kinds::ODS); }
void BM_OdsWrite(benchmark::State& s) { writeBook(s, file_kinds::ODS); }
void BM_OdsPlainRead(benchmark::State& s) { plainRead(s, "book.ods"); }
BENCHMARK(BM_XlsxRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxPlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsPlainRead)->Unit(benchmark::kMillisecond);

}  // namespace
