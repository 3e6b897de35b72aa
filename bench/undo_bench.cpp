// Undo and redo of large steps, each against the command that made the step, timed in the same run: a
// sort of 9,999 lines and a delete of 5,000 lines of a 9,999 x 6 worksheet (numbers, texts and a col of
// formulas), and the same commands with no history kept, which is what keeping one costs them. The
// counters give the memory the step takes for each cell word it changed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/arena.h"
#include "bench_support.h"
#include "sheet/block_move.h"
#include "sheet/history.h"
#include "sheet/sort.h"
#include "sheet/worksheet.h"
#include "store/journal.h"

namespace {

constexpr int LINES = 9999;
constexpr int COLS = 6;
constexpr int DELETED = 5000;

struct Setup : bench_support::Setup {
    Setup() : bench_support::Setup(arena::DEFAULT_BYTES, true) {}
};

// Col 1 random numbers (the sort key), col 2 texts, cols 3 to 5 numbers, col 6 a formula on its line.
void fill() {
    arena::initArena(arena::DEFAULT_BYTES);
    bench_support::createWorksheet(LINES, COLS);
    std::mt19937 random(7);
    for (int l = 1; l <= LINES; ++l) {
        (void)bench_support::storeNumberAt(l, 1, double(random() % 100000));
        (void)sheet::storeTextAt(l, 2, "item " + std::to_string(random() % 500));
        for (int c = 3; c <= 5; ++c) (void)bench_support::storeNumberAt(l, c, double(l * c));
        (void)bench_support::storeFormulaAt(l, 6, "[+0,-5]*2");
    }
    sort::resetSort();
    sort::setBlock(1, 1, LINES, COLS);
    sort::setKey(0, 1, true);
}

// A fresh history with one step open, as the worksheet menu keeps while a command runs.
void openHistory(bool keep) {
    journal::reset();
    journal::setMemoryLimit(arena::DEFAULT_BYTES);
    journal::start(false, keep ? 100 : 0);
    journal::openStep(1, 1);
}

void sortCommand() { (void)sort::sortBlock(sort::settings()); }
void deleteCommand() { (void)sheet::deleteLines(1, DELETED); }

// Every cell word of the worksheet, to count those a step changed.
std::vector<uint32_t> words() {
    std::vector<uint32_t> w;
    w.reserve(size_t(LINES) * COLS);
    for (int l = 1; l <= LINES; ++l)
        for (int c = 1; c <= COLS; ++c) w.push_back(sheet::cellWord(l, c));
    return w;
}

// The command as the user runs it, in a step of a history or with none kept.
template <void (*Command)()>
void command(benchmark::State& state, bool keep) {
    static Setup setup;
    double bytesPerCell = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill();
        openHistory(keep);
        const std::vector<uint32_t> before = words();
        state.ResumeTiming();
        Command();
        state.PauseTiming();
        journal::closeStep();
        if (keep) {
            const std::vector<uint32_t> after = words();
            size_t changed = 0;
            for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
            bytesPerCell = double(journal::lastStepBytes()) / double(changed);
            state.counters["changed_cells"] = double(changed);
            state.counters["step_bytes"] = double(journal::lastStepBytes());
        }
        state.ResumeTiming();
    }
    if (keep) state.counters["bytes_per_changed_cell"] = bytesPerCell;
    journal::reset();
}

// Undo (or undo, then redo) of the step the command made.
template <void (*Command)()>
void history(benchmark::State& state, bool redo) {
    static Setup setup;
    for (auto _ : state) {
        state.PauseTiming();
        fill();
        openHistory(true);
        Command();
        journal::closeStep();
        if (redo) (void)sheet::undoStep();
        state.ResumeTiming();
        if (redo) (void)sheet::redoStep();
        else (void)sheet::undoStep();
    }
    journal::reset();
}

void BM_Sort9999(benchmark::State& state) { command<sortCommand>(state, true); }
void BM_Sort9999NoHistory(benchmark::State& state) { command<sortCommand>(state, false); }
void BM_UndoSort9999(benchmark::State& state) { history<sortCommand>(state, false); }
void BM_RedoSort9999(benchmark::State& state) { history<sortCommand>(state, true); }
void BM_Delete5000(benchmark::State& state) { command<deleteCommand>(state, true); }
void BM_Delete5000NoHistory(benchmark::State& state) { command<deleteCommand>(state, false); }
void BM_UndoDelete5000(benchmark::State& state) { history<deleteCommand>(state, false); }
void BM_RedoDelete5000(benchmark::State& state) { history<deleteCommand>(state, true); }

BENCHMARK(BM_Sort9999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort9999NoHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoSort9999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoSort9999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete5000NoHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDelete5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoDelete5000)->Unit(benchmark::kMillisecond);

}  // namespace
