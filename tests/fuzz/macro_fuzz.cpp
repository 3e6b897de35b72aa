// Fuzz target of macros: each line of the input is a line of the macro ALT-A written into the
// worksheet from line 10 (its fields cut at tabs, the first field the label col), key strings and
// commands alike; the macro runs in the worksheet menu until it ends and the key budget runs out. The
// scratch directory starts each input with one dimension, D, for PICK, and nothing else, so that the
// files the macro's file commands make do not pile up.
#include <filesystem>
#include <system_error>

#include "base/cell_flags.h"
#include "commands/display.h"
#include "fuzz/fuzz_support.h"
#include "macro/macro_state.h"
#include "shell/worksheet_menu.h"
#include "support/table_files.h"

namespace {
void freshScratch() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratch(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    namespace tf = testing_support::table_files;
    tf::writeFile("D.dix", tf::dixFile({{"one", 'n'}, {"two", 's', 8}, {"all", 'c', 0, {{0, 1.0}}}}));
}

void putText(int line, int col, std::string_view text) {
    (void)sheet::storeTextAt(line, col, text.substr(0, 72));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    shell::resetProgramState(size_t(2) << 20);
    fuzz::backToScratch();
    freshScratch();
    shell::setWorkMode(shell::WORKSHEET);
    fuzz::BudgetBackend& b = fuzz::backend();
    b.setAutoKey(console::BiosKey{0x01, 0x1B});
    if (!sheet::createNewWorksheet()) return 0;
    sheet::resetWindows(1, 1);
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    putText(10, 1, "ALT-A");
    for (int line = 10; line < 40 && !rest.empty(); ++line) {
        size_t end = rest.find('\n');
        std::string_view text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        for (int col = 1; col <= 6 && !text.empty(); ++col) {
            size_t tab = text.find('\t');
            std::string_view field = text.substr(0, tab);
            text = tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
            if (!field.empty() && !(line == 10 && col == 1)) putText(line, col, field);
        }
    }
    b.setBudget(3000);
    try {
        if (macro::startAltMacro('A')) shell::worksheetMenu();
    } catch (const console::InputEnded&) {
    }
    b.setBudget(1 << 30);
    b.setAutoKey(console::BiosKey{0x15, 'y'});
    return 0;
}
