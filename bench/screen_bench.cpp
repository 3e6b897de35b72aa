// A full-screen frame written into the cell buffer, against a plain loop filling the same 2,000 cells.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "console/screen.h"
#include "platform/headless_backend.h"
#include "shell/main_menu_picture.h"

namespace {

// Each benchmark keeps its Setup in a static because the console is given a pointer to the
// backend, which has to outlive the repeated calls of the benchmark function. The backend is
// installed before initConsole runs.
struct Setup {
    platform::HeadlessBackend backend;
    Setup() {
        console::setBackend(&backend);
        console::initConsole();
    }
};

void BM_FullFrameOfLines(benchmark::State& state) {
    static Setup setup;
    std::string line(80, 'x');
    for (auto _ : state) {
        console::videoOff();
        for (int r = 1; r <= 25; ++r) {
            // The first character tells the rows apart, from 'b' in row 1 to 'z' in row 25; every
            // frame repeats the same text.
            line[0] = char('a' + r);
            console::writeLine(line, r & 1, r);
        }
        console::videoOn();
        benchmark::DoNotOptimize(console::cells());
    }
    // 25 rows of 80 characters make the 2,000 cells counted per frame.
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FullFrameOfLines);

void BM_MainMenuPicture(benchmark::State& state) {
    static Setup setup;
    for (auto _ : state) {
        shell::drawMainMenuPicture();
        benchmark::DoNotOptimize(console::cells());
    }
}
BENCHMARK(BM_MainMenuPicture);

// The physical limit: the same 2,000 cells filled by a plain loop.
void BM_PlainCellLoop(benchmark::State& state) {
    static console::Cell cells[2000];
    std::string line(80, 'x');
    for (auto _ : state) {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) cells[r * 80 + c] = {uint8_t(line[size_t(c)]), uint8_t(r & 1 ? 0x70 : 0x07)};
        benchmark::DoNotOptimize(cells);
        // Every pass stores identical values, so without this the compiler could merge or drop the
        // repeated stores.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_PlainCellLoop);

}  // namespace
