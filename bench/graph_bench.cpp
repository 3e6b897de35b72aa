// A full graph (6 curves x 101 points) drawn on the picture and put into each form it is shown or
// printed in, against a plain loop that writes every byte of the same picture once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "backend/picture.h"
#include "base/cell_flags.h"
#include "bench_support.h"
#include "graph/definition.h"
#include "graph/drawing.h"
#include "platform/picture_output.h"
#include "platform/terminal_graphics.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"

namespace {

// Curves in cols 2-7 named in line 1, points labelled 1..101 in col 1, values a wave of each curve.
struct GraphSetup {
    bench_support::Setup base;
    graph::GraphDefinition definition = graph::initialDefinition();
    GraphSetup() {
        bench_support::createWorksheet(110, 10);
        for (int c = 2; c <= 7; ++c) {
            if (sheet::storeTextAt(1, c, std::string("curve ") + char('0' + c - 1)) !=
                sheet::StoreOutcome::STORED)
                std::exit(1);
        }
        for (int k = 1; k <= 101; ++k) {
            if (!bench_support::storeNumberAt(k + 1, 1, k)) std::exit(1);
            for (int c = 2; c <= 7; ++c)
                if (!bench_support::storeNumberAt(k + 1, c, (k * (c + 3)) % 97 - 20 + c)) std::exit(1);
        }
        definition.blockCorner1.line = 1;
        definition.blockCorner1.col = 1;
        definition.blockCorner2.line = 102;
        definition.blockCorner2.col = 7;
    }
    console::Picture draw(unsigned type, bool hercules) {
        console::Picture p;
        graph::GraphDefinition d = definition;
        d.graphType = uint16_t(type);
        if (graph::drawPicture(d, graph::geometryFor(hercules), p) != graph::DrawResult::DRAWN) std::exit(1);
        return p;
    }
};

GraphSetup& setup() {
    static GraphSetup s;
    return s;
}

void BM_GraphDraw(benchmark::State& state) {
    GraphSetup& s = setup();
    unsigned type = unsigned(state.range(0));
    bool hercules = state.range(1) != 0;
    graph::GraphDefinition d = s.definition;
    d.graphType = uint16_t(type);
    console::Picture p;
    for (auto _ : state) {
        graph::DrawResult r = graph::drawPicture(d, graph::geometryFor(hercules), p);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(p.bits.data());
    }
}
BENCHMARK(BM_GraphDraw)
    ->Args({graph::BAR, 0})->Args({graph::SBAR, 0})->Args({graph::TOKLIN, 0})->Args({graph::TOKXY, 0})
    ->Args({graph::BAR, 1})->Args({graph::TOKLIN, 1});

void BM_GraphPng(benchmark::State& state) {
    console::Picture p = setup().draw(graph::BAR, false);
    for (auto _ : state) benchmark::DoNotOptimize(console::encodePng(p, 1, true));
}
BENCHMARK(BM_GraphPng);

// What a terminal of the given window gets (xterm's largest image 1000 x 1000; kitty's own limit):
// the picture scaled to the window, in base64 PNG chunks or as sixel.
platform::TerminalGraphics terminalOf(platform::GraphicsProtocol protocol) {
    platform::TerminalGraphics t;
    t.protocol = protocol;
    t.maxWidth = t.maxHeight = protocol == platform::GraphicsProtocol::KITTY ? platform::KITTY_MAX_SIZE : 1000;
    return t;
}

void BM_GraphKitty(benchmark::State& state) {
    console::Picture p = setup().draw(graph::BAR, false);
    platform::TerminalGraphics t = terminalOf(platform::GraphicsProtocol::KITTY);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::pictureBytes(t, p, int(state.range(0)), int(state.range(1)), 80, 25));
}
BENCHMARK(BM_GraphKitty)->Args({484, 329})->Args({1920, 1080});

void BM_GraphSixel(benchmark::State& state) {
    console::Picture p = setup().draw(graph::BAR, false);
    platform::TerminalGraphics t = terminalOf(platform::GraphicsProtocol::SIXEL);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::pictureBytes(t, p, int(state.range(0)), int(state.range(1)), 80, 25));
}
BENCHMARK(BM_GraphSixel)->Args({484, 329})->Args({1364, 829});

void BM_GraphBraille(benchmark::State& state) {
    console::Picture p = setup().draw(graph::TOKLIN, false);
    for (auto _ : state) benchmark::DoNotOptimize(platform::brailleCells(p, 80, 25));
}
BENCHMARK(BM_GraphBraille);

// From the key to the bytes for the terminal: drawing and the largest sixel stream xterm takes.
void BM_GraphKeyToSixel(benchmark::State& state) {
    GraphSetup& s = setup();
    console::Picture p;
    for (auto _ : state) {
        if (graph::drawPicture(s.definition, graph::geometryFor(false), p) != graph::DrawResult::DRAWN) std::exit(1);
        benchmark::DoNotOptimize(
            platform::pictureBytes(terminalOf(platform::GraphicsProtocol::SIXEL), p, 1364, 829, 80, 25));
    }
}
BENCHMARK(BM_GraphKeyToSixel)->Unit(benchmark::kMillisecond);

// The physical limit: every byte of a 600 x 200 picture written once by a plain loop.
void BM_PlainPictureLoop(benchmark::State& state) {
    console::Picture p;
    p.clear(600, 200);
    uint8_t v = 0;
    for (auto _ : state) {
        for (uint8_t& b : p.bits) b = v++;
        benchmark::DoNotOptimize(p.bits.data());
    }
}
BENCHMARK(BM_PlainPictureLoop);

}  // namespace
