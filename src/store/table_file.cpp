// Table file (DB): reading NAME.tab into an open table, saving changed tables and creating new files.
#include <cstring>
#include <string>
#include <vector>

#include "base/check.h"
#include "base/file_kinds.h"
#include "files/file_rec.h"
#include "files/file_system.h"
#include "store/journal.h"
#include "store/paging_store.h"
#include "store/store_hooks.h"
#include "store/tables_internal.h"

namespace tables {

namespace {

using dimensions::Dimension;

constexpr int END_MARK = -1;

constexpr std::string_view STRINGS_NOT_LAST = "dimension other than last one contains strings";
constexpr std::string_view TOO_FEW = "not enough dimensions specified";

enum class DimensionsLoad {
    LOADED,
    FAILED,            // a dimension did not load; its loader has told the user
    STRINGS_NOT_LAST,  // strings stand along a dimension other than the last
    TOO_FEW,           // fewer than two dimensions
};

// Loads the named dimensions, then checks that there are at least two and that strings stand only
// along the last one.
[[nodiscard]] DimensionsLoad loadDimensions(const PString<8> names[], int count, Dimension dims[],
                                            bool& stringTable) {
    for (int d = 0; d < count; ++d)
        if (!dimensions::loadDimension(names[d].view(), dims[d])) return DimensionsLoad::FAILED;
    if (count < 2) return DimensionsLoad::TOO_FEW;
    for (int d = 0; d < count - 1; ++d)
        if (dimensions::header(dims[d]).longestString > 0) return DimensionsLoad::STRINGS_NOT_LAST;
    stringTable = dimensions::header(dims[count - 1]).longestString > 0;
    return DimensionsLoad::LOADED;
}

int extentOf(const Dimension& d, bool byNumber) {
    const dimensions::DimHeader& h = dimensions::header(d);
    return byNumber ? h.elementCount : h.storedWidth;
}

// Magic, column width, default format, the dimension list and the element lists.
void writeLayout(files::FileRec& f, const Dimension dims[], int count, bool stringTable, int columnWidth,
                 DefaultFormat format) {
    files::writeWord(f, TAB_MAGIC);
    files::writeWord(f, columnWidth);
    files::writeWord(f, format.kind);
    files::writeWord(f, format.decimals);
    for (int d = 0; d < count; ++d) {
        files::writeString(f, dimensions::header(dims[d]).name.view());
        files::writeWord(f, extentOf(dims[d], stringTable && d < count - 1));
    }
    files::writeString(f, "");
    for (int d = 0; d < count; ++d) {
        bool byNumber = stringTable && d < count - 1;
        int n = dimensions::elementCount(dims[d]);
        for (int e = 1; e <= n; ++e) {
            const dimensions::ElementAttributes& a = dimensions::attributes(dims[d], e);
            if (!byNumber && a.type == 'c') continue;
            files::writeString(f, dimensions::elementName(dims[d], e));
            files::writeWord(f, byNumber ? e : dimensions::header(dims[d]).elements[e - 1].storage);
            files::writeWord(f, a.units);
        }
        files::writeString(f, "");
    }
    files::writeString(f, "");
}

// A cell is written when it is not zero as a real: any byte set besides the sign bit.
// Any byte set but the sign bit of the last (a negative zero is zero).
bool nonZero(const uint8_t cell[8]) {
    uint64_t bits;
    std::memcpy(&bits, cell, 8);
    return (bits & ~(uint64_t(0x80) << 56)) != 0;
}

}  // namespace

namespace table_file {

bool readHeader(std::string_view name, TableRecord& t) {
    files::FileRec f;
    files::OpenResult found = files::openRead(f, name, file_kinds::TABLE.ext, true);
    if (!found) return false;
    t.foreign = found.foundBySearch;
    int magic = uint16_t(files::readWord(f));
    t.minColumnWidth = NEW_COLUMN_WIDTH;
    if (magic == TAB_MAGIC) {
        int width = files::readWord(f);
        int kind = files::readWord(f);
        int places = files::readWord(f);
        if (width >= 1 && width <= 72) t.minColumnWidth = uint16_t(width);
        if (kind >= 0 && kind <= 5 && places >= 0 && places <= 15) store::takeDefaultFormat(kind, places);
    } else if (magic != OLD_TAB_MAGIC) {
        files::closeRead(f);
        showOnce("bad table " + std::string(name));
        return false;
    }
    PString<8> names[dimensions::SLOTS];
    int count = 0;
    for (;;) {
        PString<72> dim;
        files::readString(f, dim);
        if (dim.empty()) break;
        files::readWord(f);
        if (count == dimensions::SLOTS) {
            count = dimensions::SLOTS + 1;
            break;
        }
        names[count++] = dim;
    }
    bool damaged = f.failed || count > dimensions::SLOTS || count < 2;
    files::closeRead(f);
    if (damaged) {
        showOnce("bad table " + std::string(name));
        return false;
    }
    t.dimCount = uint16_t(count);
    switch (loadDimensions(names, count, t.dims, t.stringTable)) {
        case DimensionsLoad::LOADED: return true;
        case DimensionsLoad::FAILED: return false;
        case DimensionsLoad::TOO_FEW:  // refused with the count above
            showOnce("bad table " + std::string(name));
            return false;
        case DimensionsLoad::STRINGS_NOT_LAST: break;
    }
    store::showMessage(STRINGS_NOT_LAST);
    return false;
}

// Cells of one page run of the paging store, for reading or writing neighbours without a look-up each.
struct CellRun {
    uint8_t* cells = nullptr;
    uint32_t first = 0;
    int count = 0;
};

namespace {

// Stores a cell read from the file where its position maps to (nowhere when an element is gone).
inline void placeCell(const TableRecord& t, const int position[], const uint8_t cell[8], CellRun& run) {
    // The cell number, as cellNumber makes it, and whether every position is placed.
    uint32_t c = t.base;
    bool placed = true;
    for (int d = 0; d < t.dimCount; ++d) {
        placed = placed && position[d] != 0;
        c += uint32_t(position[d] - 1) * t.stride[d];
    }
    if (!placed) return;
    if (c - run.first >= uint32_t(run.count)) {
        run.cells = paging::writableRun(c, run.count);
        run.first = c;
        if (run.cells == nullptr) return;  // the paging failure has been told; the cell is dropped
    }
    std::memcpy(run.cells + (c - run.first) * paging::CELL_BYTES, cell, paging::CELL_BYTES);
}

// The records from data[pos] that move the last position only (s = k, the common case: the last dimension
// moves fastest), while the longest record fits before `end`; stops at any other record. The cells go to
// rowBase + their mapped last position - 1 (the last stride is 1), none while the row is not placed.
// Returns the position after them; `lastPosition` is the last record's mapped position. Kept out of its
// caller so that its locals stay in registers.
[[gnu::noinline]] size_t placeAlongLast(const uint8_t* data, size_t pos, size_t end, size_t longest, int k,
                                        const uint16_t* lastMap, int lastExtent, uint32_t rowBase,
                                        bool rowPlaced, int& lastPosition, CellRun& run) {
    uint8_t* cells = run.cells;
    uint32_t first = run.first;
    uint32_t count = uint32_t(run.count);
    int e = lastPosition;
    while (end - pos >= longest) {
        const uint8_t* p = data + pos;
        const int s = int16_t(uint16_t(p[0] | (p[1] << 8)));
        const int q = p[2] | (p[3] << 8);
        if (s != k || q == 0 || q > lastExtent) break;
        e = lastMap[q];
        pos += 12;
        if (!rowPlaced || e == 0) continue;
        const uint32_t c = rowBase + uint32_t(e - 1);
        if (c - first >= count) {
            int n = 0;
            cells = paging::writableRun(c, n);
            first = c;
            count = uint32_t(n);
            if (cells == nullptr) {
                count = 0;
                continue;  // the paging failure has been told
            }
        }
        std::memcpy(cells + (c - first) * paging::CELL_BYTES, p + 4, paging::CELL_BYTES);
    }
    run.cells = cells;
    run.first = first;
    run.count = int(count);
    lastPosition = e;
    return pos;
}

}  // namespace

bool readCells(std::string_view name, TableRecord& t) {
    files::FileRec f;
    if (!files::openRead(f, name, file_kinds::TABLE.ext, true)) return false;
    int magic = uint16_t(files::readWord(f));
    if (magic == TAB_MAGIC) files::readWord(f), files::readWord(f), files::readWord(f);
    int k = t.dimCount;
    std::vector<uint16_t> map[dimensions::SLOTS];
    int fileExtent[dimensions::SLOTS] = {};
    for (int d = 0; d < k; ++d) {
        PString<72> dim;
        files::readString(f, dim);
        fileExtent[d] = uint16_t(files::readWord(f));
        map[d].assign(size_t(fileExtent[d]) + 1, 0);
    }
    PString<72> end;
    files::readString(f, end);
    for (int d = 0; d < k; ++d) {
        bool byNumber = byElementNumber(t, d);
        for (;;) {
            PString<72> element;
            files::readString(f, element);
            if (element.empty()) break;
            int q = uint16_t(files::readWord(f));
            int u = uint16_t(files::readWord(f));
            int probe = 1;
            int e = dimensions::elementNumber(t.dims[d], element.view(), &probe);
            if (e == 0) continue;
            if (byNumber) {
                if (q >= 1 && q <= fileExtent[d]) map[d][size_t(q)] = uint16_t(e);
                continue;
            }
            const dimensions::ElementAttributes& a = dimensions::attributes(t.dims[d], e);
            if (a.type == 'c') continue;
            int units = u < a.units ? u : a.units;
            int storage = dimensions::header(t.dims[d]).elements[e - 1].storage;
            for (int j = 0; j < units; ++j)
                if (q + j >= 1 && q + j <= fileExtent[d]) map[d][size_t(q + j)] = uint16_t(storage + j);
        }
    }
    files::readString(f, end);

    int position[dimensions::SLOTS] = {};
    // The cells are placed through the run of the page last written (most records follow each other).
    CellRun run;
    // Most records move the last position only (s = k): those find their cell from the cell number of
    // the other positions, worked out again after every other record.
    const int last = k - 1;
    const std::vector<uint16_t>& lastMap = map[last];
    bool rowKnown = false, rowPlaced = false;
    uint32_t rowBase = 0;
    auto settleRow = [&] {
        rowBase = t.base;
        rowPlaced = true;
        for (int d = 0; d < last; ++d) {
            rowPlaced = rowPlaced && position[d] != 0;
            rowBase += uint32_t(position[d] - 1) * t.stride[d];
        }
        rowKnown = true;
    };
    const int lastExtent = fileExtent[last];
    const size_t longest = size_t(2 + 2 * k + 8);
    // The records are read in large blocks past the file's buffer and taken from there; a record split
    // between two blocks is moved to the front before the next block is read behind it.
    constexpr size_t BLOCK = size_t(256) << 10;
    std::vector<uint8_t> block(BLOCK);
    size_t have = 0, at = 0;
    bool ended = false, bad = false;
    for (;;) {
        if (!ended && have - at < longest) {
            std::memmove(block.data(), block.data() + at, have - at);
            have -= at;
            at = 0;
            int n = files::readLarge(f, block.data() + have, int(BLOCK - have));
            if (n < 0) {
                bad = true;
                break;
            }
            have += size_t(n);
            ended = f.atEnd;
            continue;
        }
        // Whole records while the longest fits, the position kept in a register until the loop leaves.
        const uint8_t* const data = block.data();
        size_t pos = at;
        while (have - pos >= longest) {
            if (rowKnown) {
                PLEXO_ASSERT(t.stride[last] == 1);
                pos = placeAlongLast(data, pos, have, longest, k, lastMap.data(), lastExtent, rowBase,
                                     rowPlaced, position[last], run);
                if (have - pos < longest) break;
            }
            const uint8_t* p = data + pos;
            int s = int16_t(uint16_t(p[0] | (p[1] << 8)));
            if (s < 1 || s > k) break;  // the end mark, or a damaged record: told below
            size_t used = 2;
            bool good = true;
            for (int d = s - 1; good && d < k; ++d, used += 2) {
                int q = p[used] | (p[used + 1] << 8);
                if (q == 0 || q > fileExtent[d]) good = false;
                else position[d] = map[d][size_t(q)];
            }
            if (!good) break;
            placeCell(t, position, p + used, run);
            settleRow();
            pos += used + 8;
        }
        at = pos;
        if (!ended && have - at < longest) continue;  // the next block first
        // One record the long way: the end mark, a damaged record, or one of the last bytes of the file.
        if (have - at < 2) {
            bad = true;
            break;
        }
        int s = int16_t(uint16_t(data[at] | (data[at + 1] << 8)));
        if (s == END_MARK) break;
        if (s < 1 || s > k) {
            bad = true;
            break;
        }
        const size_t need = 2 + 2 * size_t(k - s + 1) + 8;
        if (have - at < need) {
            bad = true;  // the file ends inside the record
            break;
        }
        for (int d = s - 1; !bad && d < k; ++d) {
            int q = data[at + 2 + 2 * size_t(d - s + 1)] | (data[at + 3 + 2 * size_t(d - s + 1)] << 8);
            if (q == 0 || q > fileExtent[d]) bad = true;
            else position[d] = map[d][size_t(q)];
        }
        if (bad) break;
        placeCell(t, position, data + at + need - 8, run);
        settleRow();
        at += need;
    }
    files::closeRead(f);
    if (bad) {
        store::showMessage("bad table");
        return false;
    }
    return true;
}

}  // namespace table_file

namespace {

enum class TableSave { WRITTEN, DECLINED, FAILED };

// The whole file of one open table into f, open for writing: the layout, a record for each non-zero
// cell, the end mark. False when the file or the paging store failed (nothing more was written).
bool writeTableImage(files::FileRec& f, const TableRecord& t, DefaultFormat format) {
    writeLayout(f, t.dims, t.dimCount, t.stringTable, t.minColumnWidth, format);
    if (f.failed) return false;
    int k = t.dimCount;
    bool empty = false;
    for (int d = 0; d < k; ++d) empty = empty || t.extent[d] == 0;
    int position[dimensions::SLOTS];
    for (int d = 0; d < k; ++d) position[d] = 1;
    // The lowest dimension whose position moved since the last record: a record names the positions
    // from there on (the first names them all).
    int changedFrom = 0;
    // The cells are read through the run of their page: the last dimension moves fastest, so cell
    // numbers follow each other.
    table_file::CellRun run;
    constexpr int LONGEST = 2 + 2 * dimensions::SLOTS + 8;
    const int last = k - 1;
    bool stopped = false;
    while (!empty && !stopped) {
        // The cells along the last dimension from its position to its extent, then the next line of them.
        uint32_t c = cellNumber(t, position);
        for (;;) {
            uint8_t cell[8];
            if (c - run.first >= uint32_t(run.count)) {
                run.cells = const_cast<uint8_t*>(paging::cellRun(c, run.count));
                run.first = c;
            }
            if (run.cells != nullptr) std::memcpy(cell, run.cells + (c - run.first) * paging::CELL_BYTES, 8);
            else paging::readCell(c, cell);  // the failed state's filler
            if (nonZero(cell)) {
                // The record: its first changed dimension (from 1), the positions from there, the cell.
                // Made in the file's buffer when it fits there.
                int s = changedFrom;
                uint8_t spare[LONGEST];
                bool direct = !f.failed && files::BUFFER_SIZE - f.bufPos >= LONGEST;
                uint8_t* out = direct ? f.buffer + f.bufPos : spare;
                int n = 2 + 2 * (k - s) + 8;
                out[0] = uint8_t(s + 1), out[1] = 0;
                for (int d = s, at = 2; d < k; ++d, at += 2) {
                    out[at] = uint8_t(position[d] & 0xFF);
                    out[at + 1] = uint8_t(position[d] >> 8);
                }
                std::memcpy(out + n - 8, cell, 8);
                if (direct) f.bufPos = uint16_t(f.bufPos + n);
                else files::writeBytes(f, spare, n);
                changedFrom = k;
                if (paging::failed() || f.failed) {
                    stopped = true;
                    break;
                }
            }
            if (position[last] == t.extent[last]) break;
            ++position[last];
            ++c;
            if (last < changedFrom) changedFrom = last;
        }
        if (stopped) break;
        position[last] = 1;
        int d = last - 1;
        while (d >= 0 && position[d] == t.extent[d]) position[d--] = 1;
        if (d < 0) break;
        ++position[d];
        if (d < changedFrom) changedFrom = d;
    }
    if (paging::failed() || f.failed) return false;
    files::writeWord(f, END_MARK);
    return !f.failed;
}

// Writes one open table back to its file. On a write or paging failure the new file is discarded and the
// old one kept.
TableSave saveTable(std::string_view name, TableRecord& t, DefaultFormat format, bool confirm = true) {
    files::FileRec f;
    if (!files::openWrite(f, name, file_kinds::TABLE.ext, confirm))
        return f.failed ? TableSave::FAILED : TableSave::DECLINED;
    if (!writeTableImage(f, t, format)) {
        files::abandonWrite(f);
        return TableSave::FAILED;
    }
    if (!files::commitWrite(f)) return TableSave::FAILED;
    t.modified = false;
    return TableSave::WRITTEN;
}

}  // namespace

void saveTables(DefaultFormat format) {
    table_file::forgetCurrent();
    const dimensions::Registry& r = dimensions::tableRegistry();
    // The changed flag stays up while any table keeps unsaved changes: one the user would not let
    // replace its file, a foreign one, and every table left when a write failure stops the save.
    bool unsaved = false;
    for (int entry = 1; entry < r.count; ++entry) {
        Handle h = r.first[entry];
        if (h == dimensions::NOT_LOADED || h == dimensions::LOADING) continue;
        TableRecord& t = *arena::at<TableRecord>(h);
        if (!t.modified) continue;
        // After a paging failure the cells are not all there: nothing is asked and nothing written, and
        // the user is told so rather than left to think the save was done.
        if (paging::failed()) {
            store::showMessage("tables cannot be saved");
            return;
        }
        if (t.foreign) {
            store::showMessage("warning: foreign table not saved");
            unsaved = true;
            continue;
        }
        switch (saveTable(r.name[entry].view(), t, format)) {
            case TableSave::WRITTEN:
                journal::tableSaved(h);
                break;
            case TableSave::DECLINED: unsaved = true; break;
            case TableSave::FAILED: return;
        }
    }
    if (!unsaved) table_file::clearChanged();
}

bool saveNamedTable(std::string_view name, DefaultFormat format, bool confirm) {
    table_file::forgetCurrent();
    dimensions::Registry& r = dimensions::mutableTableRegistry();
    int entry = dimensions::registerName(name, r);
    if (entry == 0) return false;
    Handle h = r.first[entry];
    if (h == dimensions::NOT_LOADED || h == dimensions::LOADING) return false;
    TableRecord& t = *arena::at<TableRecord>(h);
    if (paging::failed()) {
        store::showMessage("tables cannot be saved");
        return false;
    }
    if (t.foreign) {
        store::showMessage("warning: foreign table not saved");
        return false;
    }
    if (saveTable(r.name[entry].view(), t, format, confirm) != TableSave::WRITTEN) return false;
    journal::tableSaved(h);
    // The changed flag goes when no other table keeps changes.
    bool unsaved = false;
    for (int e = 1; e < r.count; ++e) {
        Handle other = r.first[e];
        if (other != dimensions::NOT_LOADED && other != dimensions::LOADING &&
            arena::at<TableRecord>(other)->modified)
            unsaved = true;
    }
    if (!unsaved) table_file::clearChanged();
    return true;
}

std::vector<ChangedTable> snapshotChangedTables(const std::string& directory, DefaultFormat format) {
    std::vector<ChangedTable> written;
    const dimensions::Registry& r = dimensions::tableRegistry();
    for (int entry = 1; entry < r.count; ++entry) {
        Handle h = r.first[entry];
        if (h == dimensions::NOT_LOADED || h == dimensions::LOADING) continue;
        const TableRecord& t = *arena::at<TableRecord>(h);
        // A foreign table is never saved: its changes have no file to go back to.
        if (!t.modified || t.foreign) continue;
        ChangedTable c;
        c.name = r.name[entry].str();
        c.image =
            directory + "/table" + std::to_string(written.size() + 1) + std::string(file_kinds::TABLE.ext);
        std::string file = files::hostPath(c.name) + std::string(file_kinds::TABLE.ext);
        std::string found;
        if (!files::findFile(file, found) || !files::resolvedPath(found, c.file)) continue;
        files::FileRec f;
        if (!files::openWritePath(f, c.image)) continue;
        if (!writeTableImage(f, t, format)) {
            files::abandonWrite(f);
            continue;
        }
        if (files::commitWrite(f)) written.push_back(c);
    }
    return written;
}

CreateOutcome createTableFile(std::string_view fileName, const PString<8> names[], int count,
                              DefaultFormat format) {
    Dimension dims[dimensions::SLOTS];
    bool stringTable = false;
    switch (loadDimensions(names, count, dims, stringTable)) {
        case DimensionsLoad::LOADED: break;
        case DimensionsLoad::FAILED: return {false, {}};
        case DimensionsLoad::STRINGS_NOT_LAST: return {false, std::string(STRINGS_NOT_LAST)};
        case DimensionsLoad::TOO_FEW: return {false, std::string(TOO_FEW)};
    }
    // A table larger than the whole cell space could be written but never opened: every later view or
    // reference would say only that the tables are too large.
    uint64_t cells = 1;
    std::string sizes;
    for (int d = 0; d < count; ++d) {
        int extent = extentOf(dims[d], stringTable && d < count - 1);
        cells *= uint64_t(extent);
        if (d > 0) sizes += "x";
        sizes += std::to_string(extent);
    }
    if (cells > CELL_SPACE_LIMIT)
        return {false, "table too big: " + sizes + " = " + std::to_string(cells) + " cells, max " +
                           std::to_string(CELL_SPACE_LIMIT)};
    files::FileRec f;
    if (!files::openWrite(f, fileName, file_kinds::TABLE.ext, true)) return {false, {}};
    writeLayout(f, dims, count, stringTable, NEW_COLUMN_WIDTH, format);
    files::writeWord(f, END_MARK);
    bool written = files::commitWrite(f);
    return {written, {}, written && stringTable};
}

std::string stringTableNotice(std::string_view lastDimension) {
    return "strings in " + std::string(lastDimension) + ": other dimensions' totals not summed";
}

}  // namespace tables
