// Tables (DB): the open tables, the cell space, resolving table references and the cell reads and
// writes with their consolidations.
#include "store/tables.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/cell_flags.h"
#include "base/check.h"
#include "base/values.h"
#include "store/journal.h"
#include "store/paging_store.h"
#include "store/store_hooks.h"
#include "store/tables_internal.h"

namespace tables {

namespace {

using dimensions::Dimension;

// The reference cache: the table the last look-up used and, per dimension, the last key and its element.
struct ReadCache {
    PString<8> cachedTable;
    PString<72> cachedKey[dimensions::SLOTS];
    int cachedElement[dimensions::SLOTS] = {};
    bool cacheStale = true;
};

// One term of a consolidation list: how far it moves the cell number along its dimension, and its weight.
struct Term {
    uint32_t offset;
    double weight;
};
// The terms of each consolidation level of the read in progress, kept from read to read for their room.
struct ConsolidationTerms {
    std::vector<Term> level[dimensions::SLOTS];
    bool innermostConsecutive = false;  // the deepest level's cells follow one another
};

// What the write watch of a recalculation has seen: the tables read so far, and whether a write changed
// a cell of one of them afterwards.
struct WriteWatch {
    bool on = false;
    bool readChanged = false;
    std::vector<Handle> read;
};

struct TablesState {
    int currentElement[dimensions::SLOTS] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t nextFreeCell = 0;
    bool changedFlag = false;
    Handle currentHandle = 0;
    bool messageShown = false;  // a once-shown message has been shown for this cell evaluation
    ReadCache cache;
    ConsolidationTerms terms;
    WriteWatch watch;
};
TablesState state;

ReadCache& cache = state.cache;

TableRecord* currentRecord() {
    if (state.currentHandle == 0) return nullptr;
    PLEXO_ASSERT(state.currentHandle < arena::lowEnd());
    return arena::at<TableRecord>(state.currentHandle);
}

// Every write marks its table changed, and tells the history first whether it had changes before.
void markModified(Handle h) {
    TableRecord& t = *arena::at<TableRecord>(h);
    journal::touchTable(h, t.modified);
    t.modified = true;
    state.changedFlag = true;
}

// A consolidation level of the address: a calculated element along one dimension.
struct Level {
    int dim;
    Dimension d;
    int element;
    int length;
};

// The address of the current elements.
struct Address {
    int position[dimensions::SLOTS];
    int levelCount;
    Level level[dimensions::SLOTS];
    bool hasString;
    int stringUnits;
    int stringLength;
};

void onceMessage(std::string_view text) {
    if (state.messageShown) return;
    state.messageShown = true;
    store::showMessage(text);
}

// False when a current element lies outside its dimension (nothing is read or written then).
bool setUpAddress(const TableRecord& t, Address& a) {
    for (int d = 0; d < t.dimCount; ++d)
        if (state.currentElement[d] < 1 || state.currentElement[d] > dimensions::elementCount(t.dims[d]))
            return false;
    a.levelCount = 0;
    a.hasString = false;
    a.stringUnits = 0;
    a.stringLength = 0;
    for (int d = 0; d < t.dimCount; ++d) {
        int e = state.currentElement[d];
        a.position[d] = 0;
        if (byElementNumber(t, d)) {
            a.position[d] = e;
            continue;
        }
        const dimensions::ElementAttributes& at = dimensions::attributes(t.dims[d], e);
        int storage = dimensions::header(t.dims[d]).elements[e - 1].storage;
        if (at.type == 'c') {
            a.level[a.levelCount++] = Level{d, t.dims[d], e, at.units};
        } else {
            a.position[d] = storage;
            if (at.type == 's') {
                a.hasString = true;
                a.stringUnits = at.units;
                a.stringLength = at.stringLength;
            }
        }
    }
    return true;
}

// The cells a consolidated read walks come mostly in runs along the last dimension: a run of one
// page is looked up once and read from directly.
struct CellRun {
    uint32_t first = 0;
    uint32_t count = 0;
    const uint8_t* bytes = nullptr;
};

double cellValue(uint32_t c, CellRun& run) {
    if (c - run.first >= run.count) {
        int n = 0;
        const uint8_t* p = paging::cellRun(c, n);
        if (p == nullptr) {
            // A failed store reads its filler.
            double v;
            paging::readCell(c, &v);
            return v;
        }
        run = CellRun{c, uint32_t(n), p};
    }
    double v;
    std::memcpy(&v, run.bytes + size_t(c - run.first) * 8, sizeof v);
    return v;
}

// Adds the cells under the consolidation levels from level i down to one running sum, each cell times
// the product of its weights, in list order with the deepest level varying fastest. One sum, not one
// partial sum per level: nesting the sums would let a large member cancel a small one before the two
// meet (1, 1e16, -1e16, 1 read over two dimensions totals 1). cell is the cell number with the levels'
// dimensions at position 1; each term moves it along its level's dimension.
void sumLevels(const ConsolidationTerms& terms, int levels, int i, uint32_t cell, double weight, double& sum,
               CellRun& run) {
    const std::vector<Term>& level = terms.level[i];
    if (i == levels - 1) {
        // The sum and the run in locals: the loop then keeps them in registers.
        double s = sum;
        if (terms.innermostConsecutive) {
            // Neighbouring cells: each page's share in one pass.
            size_t n = level.size();
            for (size_t j = 0; j < n;) {
                int count = 0;
                const uint8_t* p = paging::cellRun(cell + level[j].offset, count);
                if (p == nullptr) {
                    CellRun none;
                    s += cellValue(cell + level[j].offset, none) * (weight * level[j].weight);
                    ++j;
                    continue;
                }
                size_t m = std::min(n - j, size_t(count));
                const Term* t = level.data() + j;
                for (size_t k = 0; k < m; ++k) {
                    double v;
                    std::memcpy(&v, p + 8 * k, sizeof v);
                    s += v * (weight * t[k].weight);
                }
                j += m;
            }
            run = CellRun{};
        } else {
            CellRun r = run;
            for (const Term& term : level) s += cellValue(cell + term.offset, r) * (weight * term.weight);
            run = r;
        }
        sum = s;
        return;
    }
    for (const Term& term : level) sumLevels(terms, levels, i + 1, cell + term.offset, weight * term.weight, sum, run);
}

// The weighted sum at the address's consolidation levels.
double consolidatedSum(const TableRecord& t, Address& a) {
    ConsolidationTerms& terms = state.terms;
    bool consecutive = true;
    for (int i = 0; i < a.levelCount; ++i) {
        const Level& l = a.level[i];
        std::vector<Term>& level = terms.level[i];
        level.resize(size_t(l.length));
        // The list read straight, its entries as dimensions::consolidation reads them: the stores into the
        // terms would otherwise make the compiler read the dimension's header again for every entry.
        const uint8_t* p = dimensions::consolidationList(l.d, l.element);
        const uint32_t stride = t.stride[l.dim];
        Term* out = level.data();
        consecutive = true;
        for (int j = 0; j < l.length; ++j, p += 10) {
            double weight;
            std::memcpy(&weight, p + 2, sizeof weight);
            out[j] = Term{uint32_t(uint16_t(p[0] | (p[1] << 8)) - 1) * stride, weight};
            consecutive = consecutive && uint64_t(out[j].offset) == uint64_t(out[0].offset) + uint64_t(j);
        }
        a.position[l.dim] = 1;
    }
    terms.innermostConsecutive = consecutive;  // the deepest level's, the last built
    double sum = 0;
    CellRun run;
    sumLevels(terms, a.levelCount, 0, cellNumber(t, a.position), 1.0, sum, run);
    return sum;
}

// The string cells of the address, from its first unit along the last dimension.
uint32_t stringCell(const TableRecord& t, const Address& a) { return cellNumber(t, a.position); }

// Resolves the table and the keys into currentElement. False after the message that tells why.
bool resolve(std::string_view table, const PString<72> keys[], int keyCount) {
    PString<8> name(table);
    if (name.empty()) return false;
    if (state.currentHandle == 0 || text::plainCompare(name.view(), cache.cachedTable.view()) != 0) {
        if (!openTable(name.view())) return false;
        cache.cachedTable = name;
        cache.cacheStale = true;
    }
    TableRecord& t = *currentRecord();
    if (keyCount != t.dimCount) {
        onceMessage("number of keys wrong for file:" + name.str());
        return false;
    }
    for (int d = 0; d < t.dimCount; ++d) {
        if (!cache.cacheStale && text::plainCompare(keys[d].view(), cache.cachedKey[d].view()) == 0) {
            if (cache.cachedElement[d] == 0) return false;
            state.currentElement[d] = cache.cachedElement[d];
            continue;
        }
        int probe = t.probe[d];
        int e = dimensions::elementNumber(t.dims[d], keys[d].view(), &probe);
        cache.cachedKey[d] = keys[d];
        cache.cachedElement[d] = e;
        if (e == 0) {
            std::string_view k = keys[d].view();
            while (!k.empty() && k.front() == ' ') k.remove_prefix(1);
            k = text::trimRightView(k);
            // The rest of the cache no longer matches these keys.
            for (int r = d + 1; r < t.dimCount; ++r) cache.cachedKey[r].clear(), cache.cachedElement[r] = 0;
            cache.cacheStale = false;
            if (!k.empty()) onceMessage("could not find:" + std::string(k));
            return false;
        }
        t.probe[d] = uint16_t(probe);
        state.currentElement[d] = e;
    }
    cache.cacheStale = false;
    return true;
}

void noteRead() {
    if (!state.watch.on) return;
    std::vector<Handle>& read = state.watch.read;
    if (std::find(read.begin(), read.end(), state.currentHandle) == read.end())
        read.push_back(state.currentHandle);
}

// Before a write at the current elements: a table already read whose cell is about to change.
void noteWrite(double number, const PString<72>& textValue, bool asString) {
    if (!state.watch.on || state.watch.readChanged) return;
    const std::vector<Handle>& read = state.watch.read;
    if (std::find(read.begin(), read.end(), state.currentHandle) == read.end()) return;
    ReadResult before = readCurrent();
    if (before.kind == cell_flags::COMPUTED_NUMBER || before.kind == cell_flags::STRING)
        return;  // nothing is written there
    bool same = asString ? before.text.view() == text::trimRightView(textValue.view())
                         : std::memcmp(&before.number, &number, sizeof number) == 0;
    if (!same) state.watch.readChanged = true;
}

bool addressHasString(const TableRecord& t) {
    for (int d = 0; d < t.dimCount; ++d)
        if (!byElementNumber(t, d) && dimensions::attributes(t.dims[d], state.currentElement[d]).type == 's')
            return true;
    return false;
}

}  // namespace

void initialiseCellSpace() {
    // The once-shown flag belongs to the cell evaluation (clearMessages), not to the turn.
    bool shown = state.messageShown;
    state = TablesState{};
    state.messageShown = shown;
}

void reset() { state = TablesState{}; }

int currentElement(int d) {
    PLEXO_ASSERT(d >= 0 && d < dimensions::SLOTS);
    return state.currentElement[d];
}

void setCurrentElement(int d, int element) {
    PLEXO_ASSERT(d >= 0 && d < dimensions::SLOTS);
    state.currentElement[d] = element;
}

const TableRecord* currentTable() { return currentRecord(); }

void setMinColumnWidth(int width) {
    PLEXO_ASSERT(width >= 1 && width <= 72);
    TableRecord* t = currentRecord();
    if (!t) return;
    markModified(state.currentHandle);
    if (journal::recording() && t->minColumnWidth != width)
        journal::note(journal::Kind::TABLE_WIDTH, state.currentHandle, &t->minColumnWidth, 2);
    t->minColumnWidth = uint16_t(width);
}

bool byElementNumber(const TableRecord& t, int d) { return t.stringTable && d < t.dimCount - 1; }

uint32_t cellNumber(const TableRecord& t, const int position[]) {
    uint32_t c = t.base;
    for (int d = 0; d < t.dimCount; ++d) c += uint32_t(position[d] - 1) * t.stride[d];
    return c;
}

bool openTable(std::string_view name) {
    dimensions::Registry& r = dimensions::mutableTableRegistry();
    int entry = dimensions::registerName(name, r);
    if (entry == 0) return false;
    Handle h = r.first[entry];
    if (h == dimensions::LOADING) return false;
    if (h != dimensions::NOT_LOADED) {
        state.currentHandle = h;
        return true;
    }
    r.first[entry] = dimensions::LOADING;
    PString<8> registered = r.name[entry];

    // No room: the arena has shown its message and the table stays unopenable in this turn.
    Handle record = arena::tryAllocLow(sizeof(TableRecord));
    if (record == 0) return false;
    TableRecord& t = *arena::at<TableRecord>(record);
    t = TableRecord{};

    if (!table_file::readHeader(registered.view(), t)) return false;
    uint64_t product = 1;
    for (int d = 0; d < t.dimCount; ++d) {
        const dimensions::DimHeader& dh = dimensions::header(t.dims[d]);
        t.extent[d] = byElementNumber(t, d) ? dh.elementCount : dh.storedWidth;
        t.probe[d] = 1;
        product *= t.extent[d];
    }
    if (uint64_t(state.nextFreeCell) + product > CELL_SPACE_LIMIT) {
        store::showMessage("total size of tables exceeds 32M bytes");
        return false;
    }
    t.base = state.nextFreeCell;
    state.nextFreeCell += uint32_t(product);
    uint32_t stride = 1;
    for (int d = t.dimCount - 1; d >= 0; --d) {
        t.stride[d] = stride;
        stride *= t.extent[d];
    }
    if (!table_file::readCells(registered.view(), t)) return false;

    // The registry may have moved its entries while the dimensions were registered; the name itself is
    // still there, so finding it again cannot fail.
    int placed = dimensions::registerName(registered.view(), r);
    PLEXO_ASSERT(placed != 0);
    r.first[placed] = record;
    state.currentHandle = record;
    for (int d = 0; d < dimensions::SLOTS; ++d) {
        cache.cachedKey[d].clear();
        cache.cachedElement[d] = 0;
        state.currentElement[d] = 1;
    }
    cache.cacheStale = true;
    cache.cachedTable = registered;
    return true;
}

ReadResult readCurrent() {
    ReadResult out{values::UNDEFINED, PString<72>(values::ERROR_TEXT), cell_flags::INPUT};
    if (arena::memoryLow() || state.currentHandle == 0) return out;
    // After a paging failure a cell's bytes are the store's filler, which would read as 0 (or an empty
    // text): the cell reads as unavailable instead, the undefined number that takes no input.
    if (paging::failed()) {
        out.kind = cell_flags::COMPUTED_NUMBER;
        return out;
    }
    const TableRecord& t = *currentTable();
    Address a;
    if (!setUpAddress(t, a)) return out;
    if (a.levelCount > 0) {
        if (a.hasString) {
            out.text = "*";
            out.kind = cell_flags::STRING;
            return out;
        }
        out.number = consolidatedSum(t, a);
        out.kind = cell_flags::COMPUTED_NUMBER;
        return out;
    }
    if (a.hasString) {
        uint8_t buffer[80] = {};
        uint32_t c = stringCell(t, a);
        for (int u = 0; u < a.stringUnits && u < 9; ++u) paging::readCell(c + uint32_t(u), buffer + 8 * u);
        int len = buffer[0];
        if (len > a.stringLength) len = a.stringLength;
        if (len > 71) len = 71;
        out.text.assign(std::string_view(reinterpret_cast<const char*>(buffer + 1), size_t(len)));
        text::trimRight(out.text);
        out.number = values::UNDEFINED;
        out.kind = cell_flags::STRING_INPUT;
        return out;
    }
    paging::readCell(cellNumber(t, a.position), &out.number);
    return out;
}

void writeCurrent(double number, const PString<72>& textValue) {
    if (arena::memoryLow() || state.currentHandle == 0) return;
    TableRecord& t = *currentRecord();
    markModified(state.currentHandle);
    Address a;
    if (!setUpAddress(t, a) || a.levelCount > 0) return;
    if (a.hasString) {
        PString<72> s = textValue;
        if (s.length() > a.stringLength) s.truncate(a.stringLength);
        text::trimRight(s);
        uint8_t buffer[80] = {};
        std::memcpy(buffer, s.bytes, size_t(s.length()) + 1);
        uint32_t c = stringCell(t, a);
        for (int u = 0; u < a.stringUnits && u < 9; ++u) paging::writeCell(c + uint32_t(u), buffer + 8 * u);
        return;
    }
    paging::writeCell(cellNumber(t, a.position), &number);
}

std::string elementNameOf(int d, int k, uint16_t* kind) {
    if (kind) *kind = 0;
    const TableRecord* t = currentTable();
    if (!t || d < 0 || d >= t->dimCount) return "";
    return dimensions::elementNameOf(t->dims[d], k, kind);
}

Read readNumber(std::string_view table, const PString<72> keys[], int keyCount) {
    if (!resolve(table, keys, keyCount))
        return {false, ReadResult{values::UNDEFINED, PString<72>(values::ERROR_TEXT), cell_flags::INPUT}};
    noteRead();
    return {true, readCurrent()};
}

Read readString(std::string_view table, const PString<72> keys[], int keyCount) {
    if (!resolve(table, keys, keyCount))
        return {false, ReadResult{values::UNDEFINED, PString<72>(), cell_flags::INPUT}};
    noteRead();
    return {true, readCurrent()};
}

bool writeNumber(std::string_view table, const PString<72> keys[], int keyCount, double value) {
    if (!resolve(table, keys, keyCount)) return false;
    if (addressHasString(*currentTable())) return false;
    noteWrite(value, PString<72>(), false);
    writeCurrent(value, PString<72>());
    return true;
}

bool writeString(std::string_view table, const PString<72> keys[], int keyCount, const PString<72>& value) {
    if (!resolve(table, keys, keyCount)) return false;
    if (!addressHasString(*currentTable())) return false;
    noteWrite(0.0, value, true);
    writeCurrent(0.0, value);
    return true;
}

void clearMessages() { state.messageShown = false; }

void startWriteWatch() {
    state.watch.on = true;
    state.watch.readChanged = false;
    state.watch.read.clear();
}

bool stopWriteWatch() {
    bool changed = state.watch.on && state.watch.readChanged;
    state.watch.on = false;
    state.watch.read.clear();
    return changed;
}

bool tablesModified() { return state.changedFlag; }

namespace table_file {
void showOnce(std::string_view text) { onceMessage(text); }
void forgetCurrent() {
    cache.cachedTable.clear();
    cache.cacheStale = true;
}
void clearChanged() { state.changedFlag = false; }
void markCurrentChanged() {
    if (state.currentHandle != 0) markModified(state.currentHandle);
    state.changedFlag = true;
}

void exchangeMinColumnWidth(Handle table, uint8_t* bytes) {
    TableRecord& t = *arena::at<TableRecord>(table);
    uint16_t now = t.minColumnWidth;
    std::memcpy(&t.minColumnWidth, bytes, sizeof now);
    std::memcpy(bytes, &now, sizeof now);
}

void setModified(Handle table, bool modified) {
    // Only a table open in this turn: the history never outlives one.
    const dimensions::Registry& r = dimensions::tableRegistry();
    for (int entry = 1; entry < r.count; ++entry)
        if (r.first[entry] == table && table != dimensions::LOADING)
            arena::at<TableRecord>(table)->modified = modified;
}

void refreshChangedFlag() {
    const dimensions::Registry& r = dimensions::tableRegistry();
    bool any = false;
    for (int entry = 1; entry < r.count; ++entry) {
        Handle h = r.first[entry];
        if (h != dimensions::NOT_LOADED && h != dimensions::LOADING)
            any = any || arena::at<TableRecord>(h)->modified;
    }
    state.changedFlag = any;
}
}  // namespace table_file

}  // namespace tables
