// Fuzz target of the fact file reader: any bytes, loaded as a .csv fact file into a table (every question
// answered yes: its dimensions made and extended, the table made and saved), the table written out as
// facts again and those loaded into a second table, replacing and adding; then every file the run made
// goes.
#include "fuzz/fuzz_support.h"
#include "interchange/fact_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    fuzz::writeFile("f.csv", std::string_view(reinterpret_cast<const char*>(data), size));
    shell::resetForTurn();
    arena::markLow();
    interchange::FactLoad how;
    if (interchange::loadFacts("f", ".csv", "FZ", how) && interchange::saveTableFacts("FZ", "g", ".tsv")) {
        (void)interchange::loadFacts("g", ".tsv", "FZB", how);
        how.add = true;
        (void)interchange::loadFacts("g", ".tsv", "FZB", how);
    }
    shell::resetForTurn();
    arena::releaseLow();
    fuzz::backToScratch();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(".", ec))
        std::filesystem::remove_all(entry.path(), ec);
    return 0;
}
