// Benchmark of a table view's data screen: a full redraw after each page down and a step across (as
// PgDn and Ctrl-Right scroll), on a view of 1,000 x 1,000 cells of a three-dimensional table, against the
// same redraws of a worksheet of numbers.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/work_mode.h"
#include "bench_support.h"
#include "console/screen.h"
#include "sheet/display.h"
#include "sheet/table_view.h"
#include "store/dimensions.h"
#include "store/tables.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int AXIS = 1000;  // elements along the view's lines and cols
constexpr int HELD = 4;     // elements of the held dimension
constexpr int PAGE_LINES = 21;
constexpr int STEP_COLS = 8;

void w16(Bytes& b, int v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}

// A dimension of count number elements named prefix followed by four digits, in name order as defined.
Bytes numberDimension(char prefix, int count) {
    const int nameLength = 5;
    Bytes b;
    w16(b, 2676), w16(b, count), w16(b, count), w16(b, nameLength), w16(b, 0);
    w16(b, 0), w16(b, count * (nameLength + 1)), w16(b, 0), w16(b, 0), w16(b, 0), w16(b, 0);
    for (int i = 0; i < 10; ++i) b.push_back(0);
    for (int i = 0; i < count; ++i) {
        w16(b, i + 1), w16(b, i * (nameLength + 1)), w16(b, i + 1), w16(b, 1), w16(b, 0);
        b.push_back('n');
        b.push_back(0);
    }
    for (int i = 0; i < count; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "%c%04d", prefix, i);
        b.push_back(uint8_t(nameLength));
        b.insert(b.end(), name, name + nameLength);
    }
    return b;
}

// BIG.tab over SIDE (held), AXIS (down the lines) and AXIS (across the cols), with no cells.
Bytes bigTable() {
    Bytes b;
    w16(b, 1311), w16(b, 9), w16(b, 1), w16(b, 0);
    const char* dims[3] = {"SIDE", "AXIS", "AXIS"};
    const int extents[3] = {HELD, AXIS, AXIS};
    for (int d = 0; d < 3; ++d) {
        b.push_back(uint8_t(std::strlen(dims[d])));
        b.insert(b.end(), dims[d], dims[d] + std::strlen(dims[d]));
        w16(b, extents[d]);
    }
    b.push_back(0);
    b.push_back(0), b.push_back(0), b.push_back(0), b.push_back(0);
    w16(b, -1);
    return b;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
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
    std::string pattern = (std::filesystem::temp_directory_path() / "plexo-view-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return false;
    std::filesystem::path dir = pattern;
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    writeFile("SIDE.dix", numberDimension('s', HELD));
    writeFile("AXIS.dix", numberDimension('a', AXIS));
    writeFile("BIG.tab", bigTable());
    dimensions::initialiseRegistries();
    tables::initialiseCellSpace();
    tableview::reset();
    shell::setWorkMode(shell::TABLE_VIEW);
    bool ok = sheet::createWorksheet(1, 1) && tables::openTable("BIG");
    std::filesystem::current_path(before);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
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
