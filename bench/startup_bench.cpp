// Starting the program with a 60,000-cell autoexec worksheet (a chain of 59,992 formulas in 8 cols) on a
// backend whose key check asks the system as the terminal's does, against loading and recalculating the
// same file headless with no key check at all.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/file_kinds.h"
#include "base/work_mode.h"
#include "bench_support.h"
#include "formula/recalculation.h"
#include "platform/headless_backend.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "shell/main_loop.h"
#include "shell/program_state.h"

namespace {

constexpr int LINES = 7500;
constexpr int COLS = 8;
constexpr size_t ARENA_BYTES = size_t(64) << 20;

// A key check that costs what the terminal's does: one poll() of standard input.
class PollingBackend : public platform::HeadlessBackend {
public:
    PollingBackend() : HeadlessBackend(false) {}
    bool keyAvailable() override {
        pollfd fd{0, POLLIN, 0};
        (void)::poll(&fd, 1, 0);
        return HeadlessBackend::keyAvailable();
    }
};

// A scratch directory, made current, holding autoexec.wrk: line 1 the numbers 1..8, every other line
// the line above plus 1. Empty when it could not be made.
std::string makeAutoexec() {
    static std::string dir;
    if (!dir.empty()) return dir;
    // Made once for the whole run and removed at its end.
    static bench_support::ScratchDir scratch("plexo-bench");
    if (scratch.path.empty() || chdir(scratch.path.c_str()) != 0) return "";
    platform::HeadlessBackend backend(false);
    console::setBackend(&backend);
    shell::resetProgramState(ARENA_BYTES);
    shell::setWorkMode(shell::WORKSHEET);
    if (!sheet::createWorksheet(LINES, COLS)) return "";
    for (int c = 1; c <= COLS; ++c)
        if (!bench_support::storeNumberAt(1, c, c)) return "";
    for (int l = 2; l <= LINES; ++l) {
        for (int c = 1; c <= COLS; ++c) {
            if (!bench_support::storeFormulaAt(l, c, "[-1,+0]+1")) return "";
        }
    }
    if (!sheet::saveWorksheet("autoexec", file_kinds::WORKSHEET.ext)) return "";
    console::setBackend(nullptr);
    dir = scratch.path.string();
    return dir;
}

bool lastLineRight() { return sheet::cellValue(LINES, COLS).number == COLS + LINES - 1; }

// The whole start: preferences, the search for autoexec, its load with a key check per cell, the
// recalculation and the first screen; the run ends at the worksheet's first key read.
void BM_StartupWithAutoexec(benchmark::State& state) {
    if (makeAutoexec().empty()) {
        state.SkipWithError("the autoexec worksheet could not be made");
        return;
    }
    PollingBackend backend;
    console::setBackend(&backend);
    bool right = true;
    for (auto _ : state) {
        try {
            (void)shell::runMainLoop(shell::StartOptions{ARENA_BYTES, "", ".wrk", false, ""});
        } catch (const console::InputEnded&) {
        }
        right = right && lastLineRight();
    }
    if (!right) state.SkipWithError("the chain came out wrong");
    console::setBackend(nullptr);
    state.SetItemsProcessed(state.iterations() * LINES * COLS);
}
BENCHMARK(BM_StartupWithAutoexec)->Unit(benchmark::kMillisecond);

// The same file read and recalculated with no key check and no screen.
void BM_LoadAndRecalcHeadless(benchmark::State& state) {
    if (makeAutoexec().empty()) {
        state.SkipWithError("the autoexec worksheet could not be made");
        return;
    }
    platform::HeadlessBackend backend(false);
    console::setBackend(&backend);
    bool right = true;
    for (auto _ : state) {
        shell::resetProgramState(ARENA_BYTES);
        shell::setWorkMode(shell::WORKSHEET);
        right = right && sheet::readWorksheet("autoexec", file_kinds::WORKSHEET.ext) && formula::recalculateAfterLoad() &&
                lastLineRight();
    }
    if (!right) state.SkipWithError("the chain came out wrong");
    console::setBackend(nullptr);
    state.SetItemsProcessed(state.iterations() * LINES * COLS);
}
BENCHMARK(BM_LoadAndRecalcHeadless)->Unit(benchmark::kMillisecond);

}  // namespace
