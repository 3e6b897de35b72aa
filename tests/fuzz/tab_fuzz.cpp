// Fuzz target of the table reader with its dimensions: the input holds the .tab file, then pairs of a
// dimension name and its .dix file, cut at fuzz::SEPARATOR. The table is opened, its dimensions' names
// read, a cell read and written at the first elements by name, and the table saved again.
#include "fuzz/fuzz_support.h"
#include "store/dimensions.h"
#include "store/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    std::vector<std::string_view> parts = fuzz::split(data, size, 1 + 2 * 8);
    std::vector<std::string> written;
    fuzz::writeFile("FZ.tab", parts[0]);
    for (size_t i = 1; i + 1 < parts.size(); i += 2) {
        std::string name(parts[i].substr(0, 8));
        bool plain = !name.empty();
        for (char c : name) plain = plain && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        if (!plain) continue;
        fuzz::writeFile(name + ".dix", parts[i + 1]);
        written.push_back(name + ".dix");
    }
    shell::resetForTurn();
    arena::markLow();
    if (tables::openTable("FZ")) {
        const tables::TableRecord* t = tables::currentTable();
        int dims = t ? t->dimCount : 0;
        PString<72> keys[dimensions::SLOTS];
        for (int d = 0; d < dims && d < dimensions::SLOTS; ++d) {
            (void)tables::elementNameOf(d, 0);
            for (int k = 1; k <= 40; ++k) {
                uint16_t kind = 0;
                std::string name = tables::elementNameOf(d, k, &kind);
                if (k == 1) keys[d] = name;
            }
        }
        (void)tables::readNumber("FZ", keys, dims);
        (void)tables::readString("FZ", keys, dims);
        (void)tables::writeNumber("FZ", keys, dims, 42.5);
        (void)tables::writeString("FZ", keys, dims, PString<72>("text"));
        (void)tables::readNumber("FZ", keys, dims);
        tables::saveTables(tables::DefaultFormat{1, 2});
    }
    shell::resetForTurn();
    arena::releaseLow();
    for (const std::string& f : written) std::remove(f.c_str());
    return 0;
}
