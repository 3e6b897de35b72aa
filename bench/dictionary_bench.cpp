// Dictionary insert and find on cell-like texts, against std::map<std::string, uint16_t> on the same keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/arena.h"
#include "bench_support.h"
#include "store/dictionary.h"

namespace {

// Distinct texts of the kinds a worksheet holds: labels, codes, dates, numbers kept as text.
const std::vector<std::string>& cellTexts(size_t n) {
    // One list is kept for each size, so the dictionary and map runs of that size work on
    // identical keys in identical order. References into a std::map survive later insertions, so a
    // list handed out earlier stays valid when another size is added.
    static std::map<size_t, std::vector<std::string>> cache;
    auto& keys = cache[n];
    if (!keys.empty()) return keys;
    static const char* const words[] = {"Sales", "Cost of goods", "Margin", "Region", "Total", "Budget",
                                        "Actual", "Variance", "Q1", "Q2", "Head count", "Product"};
    // The fixed seed repeats the same number sequence in every run of the program.
    std::mt19937 rng(42);
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        std::string k = words[rng() % 12];
        k += ' ';
        // The index makes each text distinct whatever words are drawn, as in "Margin 17" or
        // "Margin 17 / Budget".
        k += std::to_string(i);
        if (rng() % 3 == 0) k += " / " + std::string(words[rng() % 12]);
        keys.push_back(std::move(k));
    }
    // Without the shuffle the numbers in the texts would rise steadily in insertion order.
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

bench_support::Setup& setup() {
    // 64 << 20 is 67,108,864 bytes; the arena is made at the first call and shared by both
    // dictionary benchmarks.
    static bench_support::Setup s(size_t(64) << 20);
    return s;
}

void BM_DictionaryInsert(benchmark::State& state) {
    setup();
    const auto& keys = cellTexts(size_t(state.range(0)));
    for (auto _ : state) {
        // Mark and release enclose one whole dictionary, so setting it up and giving it back are
        // timed along with the inserts.
        arena::markLow();
        if (!dictionary::initialise()) return state.SkipWithError("no room for the dictionary");
        for (const auto& k : keys) benchmark::DoNotOptimize(dictionary::insert(k, 1));
        arena::releaseLow();
    }
    // Ten iterations over 10,000 keys count as 100,000 items, which makes the reported rate one
    // per key.
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

void BM_MapInsert(benchmark::State& state) {
    const auto& keys = cellTexts(size_t(state.range(0)));
    for (auto _ : state) {
        // Built and destroyed inside the loop, so freeing the nodes is timed too, as are the key
        // copies emplace makes.
        std::map<std::string, uint16_t> m;
        for (const auto& k : keys) benchmark::DoNotOptimize(m.emplace(k, 1));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

void BM_DictionaryFind(benchmark::State& state) {
    setup();
    const auto& keys = cellTexts(size_t(state.range(0)));
    arena::markLow();
    if (!dictionary::initialise()) return state.SkipWithError("no room for the dictionary");
    // The untimed fill stops at the first refused key, so every timed find looks for a key that
    // was inserted.
    for (const auto& k : keys)
        if (!dictionary::insert(k, 1).ok) return state.SkipWithError("no room for the keys");
    for (auto _ : state)
        for (const auto& k : keys) benchmark::DoNotOptimize(dictionary::find(k));
    // Released only after the loop, because all iterations search the same dictionary.
    arena::releaseLow();
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

void BM_MapFind(benchmark::State& state) {
    const auto& keys = cellTexts(size_t(state.range(0)));
    std::map<std::string, uint16_t> m;
    for (const auto& k : keys) m.emplace(k, 1);
    // Looks the keys up in insertion order, as the dictionary run does.
    for (auto _ : state)
        for (const auto& k : keys) benchmark::DoNotOptimize(m.find(k));
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

// Each Arg reaches the function as state.range(0), the number of keys.
BENCHMARK(BM_DictionaryInsert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapInsert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryFind)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFind)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
