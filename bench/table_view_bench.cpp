// Benchmark of a table view's data screen: a full redraw after each page down and a step across (as
// PgDn and Ctrl-Right scroll), on a view of 1,000 x 1,000 cells of a three-dimensional table, against the
// same redraws of a worksheet of numbers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "base/work_mode.h"
#include "bench_support.h"
#include "commands/display.h"
#include "console/screen.h"
#include "sheet/table_view.h"
#include "store/dimensions.h"
#include "store/tables.h"
#include "table_fixtures.h"

namespace {

constexpr int AXIS = 1000;  // elements along the view's lines and cols
constexpr int HELD = 4;     // elements of the held dimension
constexpr int PAGE_LINES = 21;
constexpr int STEP_COLS = 8;

// Element names: a letter and four digits, so that name order is the order defined.
std::string sideName(int i) {
    char name[8];
    std::snprintf(name, sizeof name, "s%04d", i);
    return name;
}
std::string axisName(int i) {
    char name[8];
    std::snprintf(name, sizeof name, "a%04d", i);
    return name;
}

bench_support::Setup& setup() {
    static bench_support::Setup s;
    static bool console = (console::initConsole(), true);
    (void)console;
    return s;
}

// A fresh arena holding the view's data screen of BIG, every cell of the first screens set.
bool prepareView() {
    setup();
    arena::initArena();
    // A directory of this run's own, removed once the table is read.
    std::optional<bench_support::ScratchDir> dir;
    dir.emplace("plexo-view-bench");
    if (dir->path.empty()) return false;
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir->path);
    // BIG.tab over SIDE (held), AXIS (down the lines) and AXIS (across the cols), with no cells.
    bench_support::writeFile("SIDE.dix", bench_support::numberedDimension(HELD, sideName, false));
    bench_support::writeFile("AXIS.dix", bench_support::numberedDimension(AXIS, axisName, false));
    bench_support::writeFile("BIG.tab", bench_support::emptyTable({{"SIDE", HELD}, {"AXIS", AXIS}, {"AXIS", AXIS}}));
    dimensions::initialiseRegistries();
    tables::initialiseCellSpace();
    tableview::reset();
    shell::setWorkMode(shell::TABLE_VIEW);
    bool ok = sheet::createWorksheet(1, 1) && tables::openTable("BIG");
    std::filesystem::current_path(before);
    dir.reset();
    ok = ok && tableview::begin() && tableview::buildPositionScreen() && tableview::buildDataScreen();
    for (int i = 1; ok && i <= AXIS; i += 3)
        for (int j = 1; j <= AXIS; j += 7) {
            tables::setCurrentElement(1, i);
            tables::setCurrentElement(2, j);
            tables::writeCurrent(i * 0.5 + j, PString<72>());
        }
    sheet::resetWindows(2, 2);
    return ok;
}

// A worksheet as large as one may be at 60 cols, every cell a number.
bool prepareWorksheet(int lines, int cols) {
    setup();
    arena::initArena();
    tableview::reset();
    shell::setWorkMode(shell::WORKSHEET);
    bench_support::createWorksheet(lines, cols);
    bool ok = true;
    for (int l = 1; ok && l <= lines; ++l)
        for (int c = 1; c <= cols; ++c) ok = bench_support::storeNumberAt(l, c, l * 0.5 + c);
    sheet::resetWindows(1, 1);
    return ok;
}

// Redraws after a page down and a step right, starting over at the top left past the last line.
void scrollAndRedraw(benchmark::State& state, int firstLine, int firstCol, int lastLine, int lastCol) {
    int line = firstLine, col = firstCol;
    for (auto _ : state) {
        line += PAGE_LINES;
        col += STEP_COLS;
        if (line > lastLine) line = firstLine;
        if (col > lastCol) col = firstCol;
        sheet::goTo(line, col);
        sheet::redisplayWorksheet();
        benchmark::DoNotOptimize(console::cells());
    }
}

void BM_TableViewRedraw(benchmark::State& state) {
    if (!prepareView()) return state.SkipWithError("view not opened");
    scrollAndRedraw(state, 2, 2, AXIS + 1, AXIS + 1);
    tableview::reset();
}
BENCHMARK(BM_TableViewRedraw)->Unit(benchmark::kMicrosecond);

// The same redraws on a worksheet of numbers.
void BM_WorksheetRedraw(benchmark::State& state) {
    const int lines = 1000, cols = 60;
    if (!prepareWorksheet(lines, cols)) return state.SkipWithError("worksheet not filled");
    scrollAndRedraw(state, 1, 1, lines, cols);
}
BENCHMARK(BM_WorksheetRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
