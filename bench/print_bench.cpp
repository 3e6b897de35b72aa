// Printing a block of 9,999 lines and 8 number cols to a file, against writing the same text with one
// fwrite: the cost of laying out the lines and rendering the numbers on top of the bytes themselves.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_support.h"
#include "files/file_rec.h"
#include "print/print_output.h"
#include "print/print_settings.h"

namespace {

constexpr int LINES = 9999;
constexpr int COLS = 8;

// The output file, in a private folder removed at the end of the run.
struct OutputFile {
    bench_support::ScratchDir dir{"plexo-print-bench"};
    std::string path = (dir.path / "out.prn").string();
};

struct PrintSetup {
    bench_support::Setup screen;
    OutputFile file;
    int fd = -1;
    PrintSetup() {
        if (!sheet::createWorksheet(LINES, COLS)) std::abort();
        for (int l = 1; l <= LINES; ++l)
            for (int c = 1; c <= COLS; ++c)
                if (!bench_support::storeNumberAt(l, c, l * 10.0 + c)) std::abort();
        print::resetPrintState();
        print::setBlock(sheet::CellRef{0, 1, 1}, sheet::CellRef{0, LINES, COLS});
        fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) std::abort();
    }
    ~PrintSetup() { ::close(fd); }
    // One print of the block into the emptied file, as the print device writes it.
    void printOnce() {
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) std::abort();
        files::FileRec rec;
        rec.handle = fd;
        rec.bufPos = 0;
        rec.bufFill = files::BUFFER_SIZE;
        print::setNewPage(true);
        print::Job job{"26-12-24", nullptr};
        if (print::printBlock(print::worksheetSource(), rec, job) != print::PrintOutcome::PRINTED) std::abort();
        files::flush(rec);
    }
    std::string printed() {
        printOnce();
        std::ifstream in(file.path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

PrintSetup& setup() {
    static PrintSetup s;
    return s;
}

void BM_PrintBlockToFile(benchmark::State& state) {
    PrintSetup& s = setup();
    for (auto _ : state) s.printOnce();
    state.SetItemsProcessed(state.iterations() * LINES);
}
BENCHMARK(BM_PrintBlockToFile)->Unit(benchmark::kMillisecond);

void BM_FwriteSameText(benchmark::State& state) {
    PrintSetup& s = setup();
    const std::string text = s.printed();
    std::FILE* f = std::fopen(s.file.path.c_str(), "wb");
    if (f == nullptr) std::abort();
    for (auto _ : state) {
        if (::ftruncate(fileno(f), 0) != 0) std::abort();
        std::rewind(f);
        if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
        std::fflush(f);
    }
    std::fclose(f);
    state.SetItemsProcessed(state.iterations() * LINES);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_FwriteSameText)->Unit(benchmark::kMillisecond);

}  // namespace
