// What the benchmarks share: a headless screen over an arena of its own, and numbers put into cells.
#pragma once
#include <stdlib.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "backend/backend.h"
#include "base/arena.h"
#include "base/cell_flags.h"
#include "formula/compiler.h"
#include "platform/headless_backend.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"

namespace bench_support {

// A headless screen and a fresh arena. A benchmark keeps one in a static, made before its first run;
// with answerMessages a message that waits for a key gets a blank at once instead of stopping the run.
struct Setup {
    platform::HeadlessBackend backend;
    explicit Setup(size_t arenaBytes = arena::DEFAULT_BYTES, bool answerMessages = false) {
        if (answerMessages) backend.setAutoKey(console::BiosKey{0x39, ' '});
        console::setBackend(&backend);
        arena::initArena(arenaBytes);
    }
};

// A new empty worksheet; a benchmark has nothing to measure without it, so a failure stops the run.
inline void createWorksheet(int lines, int cols) {
    if (sheet::createWorksheet(lines, cols)) return;
    std::fputs("benchmark: the arena cannot hold the worksheet\n", stderr);
    std::exit(1);
}

// Stores the number into the cell; false when the store was refused.
inline bool storeNumberAt(int line, int col, double value) {
    return sheet::storeNumberAt(line, col, value) == sheet::StoreOutcome::STORED;
}

// Compiles the formula for the cell and stores it, as formula entry does but without evaluating it;
// false when it does not compile or the store was refused.
inline bool storeFormulaAt(int line, int col, std::string_view source) {
    PString<formula::MAX_FORMULA_TEXT> text(source);
    uint16_t flags = 0;
    const formula::CompiledFormula compiled = formula::compileText(text, line, col, flags);
    return compiled.ok &&
           formula::storeCompiledFormula(line, col, flags, compiled) == sheet::StoreOutcome::STORED;
}

// A directory of this run's own under the system's temporary directory, removed with everything in it
// when the object goes; path is empty when none could be made.
struct ScratchDir {
    std::filesystem::path path;
    explicit ScratchDir(const char* prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

}  // namespace bench_support
