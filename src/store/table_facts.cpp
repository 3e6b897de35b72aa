// Table facts (DB): many cells stored by their elements, the stored cells walked, a table's header read
// and one table saved.
#include "store/table_facts.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/file_kinds.h"
#include "files/file_rec.h"
#include "store/paging_store.h"
#include "store/tables_internal.h"

namespace tables {

namespace {

// A cell that is not zero as a real: any bit set but the sign.
bool nonZero(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return (bits & ~(uint64_t(1) << 63)) != 0;
}

// Checked before anything else by number, text and the walk, since the code after it dereferences
// currentTable() without a test.
bool usable() { return currentTable() != nullptr && !arena::memoryLow() && !paging::failed(); }

// The storage position of element e along dimension d of the table (0 for a calculated one that is summed).
int positionOf(const TableRecord& t, int d, int e) {
    // Along a dimension kept by element number a calculated element has cells too, so it gets a
    // position like the rest. Positions count from 1, which leaves 0 free to mean that there is no
    // cell.
    if (byElementNumber(t, d)) return e;
    if (dimensions::attributes(t.dims[d], e).type == 'c') return 0;
    return dimensions::header(t.dims[d]).elements[e - 1].storage;
}

}  // namespace

// The bitmap is sized for the table current now, and firstTouch indexes it from the current
// table's base, so the same table must stay current while a replacing writer is in use. An adding
// writer needs no bitmap.
FactWriter::FactWriter(bool add) : add_(add) {
    const TableRecord* t = currentTable();
    if (!t || add) return;
    uint64_t cells = 1;
    for (int d = 0; d < t->dimCount; ++d) cells *= t->extent[d];
    // Rounded up to whole words: extents 10 and 13 make 130 cells, which take 3 words of 64 bits.
    touched_.assign(size_t((cells + 63) / 64), 0);
}

bool FactWriter::takesText(int d, int e) const {
    const TableRecord* t = currentTable();
    return t && !byElementNumber(*t, d) && dimensions::attributes(t->dims[d], e).type == 's';
}

bool FactWriter::address(const int elements[], uint32_t& cell, int& units, int& length) const {
    const TableRecord& t = *currentTable();
    cell = t.base;
    units = 0;
    length = 0;
    for (int d = 0; d < t.dimCount; ++d) {
        int p = positionOf(t, d, elements[d]);
        if (p == 0) return false;
        // With strides 12 and 1, positions 3 and 5 give base + 24 + 4.
        cell += uint32_t(p - 1) * t.stride[d];
        // Units stay 0 for a number cell; number and text tell the kind of the cell by that.
        if (takesText(d, elements[d])) {
            const dimensions::ElementAttributes& a = dimensions::attributes(t.dims[d], elements[d]);
            units = a.units;
            length = a.stringLength;
        }
    }
    return true;
}

bool FactWriter::firstTouch(uint32_t cell) {
    // Reporting no first touch makes number add to the held value every time.
    if (add_) return false;
    uint32_t i = cell - currentTable()->base;
    uint64_t bit = uint64_t(1) << (i % 64);
    uint64_t& word = touched_[i / 64];
    bool first = (word & bit) == 0;
    word |= bit;
    return first;
}

FactOutcome FactWriter::number(const int elements[], double value) {
    if (!usable()) return FactOutcome::NO_TABLE;
    uint32_t cell;
    int units, length;
    if (!address(elements, cell, units, length)) return FactOutcome::CALCULATED;
    if (units > 0) return FactOutcome::WRONG_KIND;
    // For a cell holding 10, the facts 3 and 4 leave 3 and then 7; an adding writer leaves 13 and
    // then 17.
    if (!firstTouch(cell)) {
        double held;
        paging::readCell(cell, &held);
        value += held;
    }
    paging::writeCell(cell, &value);
    if (!marked_) table_file::markCurrentChanged(), marked_ = true;
    return FactOutcome::STORED;
}

FactOutcome FactWriter::text(const int elements[], std::string_view value) {
    if (!usable()) return FactOutcome::NO_TABLE;
    uint32_t cell;
    int units, length;
    if (!address(elements, cell, units, length)) return FactOutcome::CALCULATED;
    if (units == 0) return FactOutcome::WRONG_KIND;
    (void)firstTouch(cell);
    // The string's cells as writeCurrent lays them out.
    for (int d = 0; d < currentTable()->dimCount; ++d) setCurrentElement(d, elements[d]);
    // Writes at the elements just set, so storing a text moves the table's current elements.
    writeCurrent(0.0, PString<72>(value));
    marked_ = true;
    return FactOutcome::STORED;
}

namespace facts_internal {

void walkStoredCells(const CellVisit& visit) {
    if (!usable()) return;
    const TableRecord& t = *currentTable();
    const int k = t.dimCount;
    // The stored elements of each dimension, in order, and their positions.
    std::vector<int> elements[dimensions::SLOTS], positions[dimensions::SLOTS];
    for (int d = 0; d < k; ++d) {
        for (int e = 1; e <= dimensions::elementCount(t.dims[d]); ++e) {
            int p = positionOf(t, d, e);
            if (p == 0) continue;
            elements[d].push_back(e);
            positions[d].push_back(p);
        }
        // Without a stored element here the table has no cell to visit, and the walk below would
        // index an empty list.
        if (elements[d].empty()) return;
    }
    const int last = k - 1;
    const bool lastHasText = t.stringTable;
    size_t at[dimensions::SLOTS] = {};
    int current[dimensions::SLOTS];
    for (;;) {
        // The cell number fixed by all dimensions but the last; the last has stride 1, so its
        // position less one is simply added.
        uint32_t row = t.base;
        for (int d = 0; d < last; ++d) {
            current[d] = elements[d][at[d]];
            row += uint32_t(positions[d][at[d]] - 1) * t.stride[d];
        }
        for (size_t j = 0; j < elements[last].size(); ++j) {
            current[last] = elements[last][j];
            if (lastHasText && dimensions::attributes(t.dims[last], current[last]).type == 's') {
                // Texts are read through the current elements, which the walk does not put back
                // afterwards.
                for (int d = 0; d < k; ++d) setCurrentElement(d, current[d]);
                ReadResult r = readCurrent();
                if (!r.text.empty()) visit.call(visit.context, current, 0.0, r.text.view(), true);
                continue;
            }
            double v;
            paging::readCell(row + uint32_t(positions[last][j] - 1), &v);
            // Tested before the visit, so that a value from a failed read never reaches the
            // callback.
            if (paging::failed()) return;
            if (nonZero(v)) visit.call(visit.context, current, v, {}, false);
        }
        // Steps the other dimensions like an odometer: with 2 and 3 elements, indexes 0,2 become
        // 1,0. When the first one wraps as well, d falls below 0 and the walk is over.
        int d = last - 1;
        while (d >= 0 && ++at[d] == elements[d].size()) at[d--] = 0;
        if (d < 0) return;
    }
}

}  // namespace facts_internal

bool tableFileDimensions(std::string_view name, std::vector<std::string>& out) {
    out.clear();
    files::FileRec f;
    if (!files::openRead(f, name, file_kinds::TABLE.ext, false)) return false;
    int magic = uint16_t(files::readWord(f));
    bool ok = magic == TAB_MAGIC || magic == OLD_TAB_MAGIC;
    // The newer layout holds the column width and the default format's kind and decimals before
    // the names; the older one goes straight to them.
    if (magic == TAB_MAGIC) files::readWord(f), files::readWord(f), files::readWord(f);
    while (ok) {
        PString<72> dim;
        files::readString(f, dim);
        // An empty name closes the list; a failed read also stops here, before its string can be
        // taken for a name.
        if (f.failed || dim.empty()) break;
        files::readWord(f);
        out.push_back(dim.str());
        // One name too many clears ok and ends the loop, so a damaged header cannot make the list
        // grow on.
        ok = int(out.size()) <= dimensions::SLOTS;
    }
    ok = ok && !f.failed && out.size() >= 2;
    files::closeRead(f);
    if (!ok) out.clear();
    return ok;
}

}  // namespace tables
