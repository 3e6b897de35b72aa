// What the fuzz targets share: a scratch directory of their own as the current one, the program's start
// state on a headless console, files written from the input, inputs split into parts, the worksheet's
// cells read back as the display reads them, and a key budget that ends any command that keeps asking.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/arena.h"
#include "base/work_mode.h"
#include "console/screen.h"
#include "platform/headless_backend.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"
#include "shell/program_state.h"

namespace fuzz {

// A headless console whose reads come to an end: after `budget` key reads or keyboard checks it stops
// the command that asked (console::InputEnded), so that viewers, menus and macros that loop while
// they wait for the user cannot hang a run.
class BudgetBackend : public platform::HeadlessBackend {
public:
    BudgetBackend() : platform::HeadlessBackend(false) {}
    void setBudget(int budget) { left_ = budget; }
    bool keyAvailable() override {
        spend();
        return platform::HeadlessBackend::keyAvailable();
    }
    console::BiosKey readKey() override {
        spend();
        return platform::HeadlessBackend::readKey();
    }

private:
    void spend() {
        if (--left_ < 0) throw console::InputEnded{};
    }
    int left_ = 1 << 30;
};

inline BudgetBackend& backend() {
    static BudgetBackend b;
    return b;
}

inline std::string& scratch() {
    static std::string dir;
    return dir;
}

inline void removeScratch() {
    std::error_code ec;
    std::filesystem::remove_all(scratch(), ec);
}

// Once per process: a scratch directory as the current one, the program's start state with an arena of
// `arenaBytes` on a console whose messages and questions are answered "y", in the given work mode.
inline void prepare(size_t arenaBytes = size_t(8) << 20, shell::WorkMode mode = shell::WORKSHEET) {
    static bool done = false;
    if (done) return;
    done = true;
    char tmpl[] = "/tmp/plexo-fuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr || chdir(tmpl) != 0) abort();
    scratch() = tmpl;
    std::atexit(removeScratch);
    console::setBackend(&backend());
    shell::resetProgramState(arenaBytes);
    backend().setAutoKey(console::BiosKey{0x15, 'y'});
    shell::setWorkMode(mode);
}

// Back in the scratch directory (a reader may change the current one).
inline void backToScratch() {
    if (chdir(scratch().c_str()) != 0) abort();
}

inline void writeFile(const std::string& name, std::string_view bytes) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The line that separates the parts of an input holding several files.
constexpr std::string_view SEPARATOR = "\n--plexo-part--\n";

// The input cut at each separator, into at most maxParts parts (the last keeps the rest).
inline std::vector<std::string_view> split(const uint8_t* data, size_t size, size_t maxParts) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts) {
        size_t at = rest.find(SEPARATOR);
        if (at == std::string_view::npos) break;
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + SEPARATOR.size());
    }
    parts.push_back(rest);
    return parts;
}

// Every cell of the worksheet shown as a value and as its formula, as the display and the cell
// contents line show them.
inline void showAllCells() {
    for (int pass = 0; pass < 2; ++pass) {
        sheet::setValuesShown(pass == 0);
        int line = 1, col = 0;
        while (sheet::nextNonEmptyCell(line, col)) (void)sheet::shownCell(line, col);
    }
    sheet::setValuesShown(true);
}

}  // namespace fuzz
