// Table file (DB): reading NAME.tab into an open table, saving changed tables and creating new files.
#include <cstring>
#include <vector>

#include "files/file_rec.h"
#include "store/paging_store.h"
#include "store/store_hooks.h"
#include "store/tables_internal.h"

namespace tables {

namespace {

using dimensions::Dimension;

constexpr const char* EXT = ".tab";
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
bool nonZero(const uint8_t cell[8]) {
    for (int i = 0; i < 7; ++i)
        if (cell[i]) return true;
    return (cell[7] & 0x7F) != 0;
}

}  // namespace

namespace table_file {

bool readHeader(std::string_view name, TableRecord& t) {
    files::FileRec f;
    files::OpenResult found = files::openRead(f, name, EXT, true);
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

bool readCells(std::string_view name, TableRecord& t) {
    files::FileRec f;
    if (!files::openRead(f, name, EXT, true)) return false;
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
    for (;;) {
        int s = files::readWord(f);
        if (s == END_MARK && !f.failed) break;
        bool bad = f.failed || s < 1 || s > k;
        for (int d = s - 1; !bad && d < k; ++d) {
            int q = uint16_t(files::readWord(f));
            if (q == 0 || q > fileExtent[d]) bad = true;
            else position[d] = map[d][size_t(q)];
        }
        uint8_t cell[8];
        (void)files::readBytes(f, cell, 8);  // kept in f.failed, checked below
        if (bad || f.failed) {
            files::closeRead(f);
            store::showMessage("bad table");
            return false;
        }
        bool placed = true;
        for (int d = 0; d < k; ++d) placed = placed && position[d] != 0;
        if (placed) paging::writeCell(cellNumber(t, position), cell);
    }
    files::closeRead(f);
    return true;
}

}  // namespace table_file

namespace {

enum class TableSave { WRITTEN, DECLINED, FAILED };

// Writes one open table back to its file: the layout, a record for each non-zero cell, the end mark.
// On a write or paging failure the new file is discarded and the old one kept.
TableSave saveTable(std::string_view name, TableRecord& t, DefaultFormat format) {
    files::FileRec f;
    if (!files::openWrite(f, name, EXT, true)) return f.failed ? TableSave::FAILED : TableSave::DECLINED;
    writeLayout(f, t.dims, t.dimCount, t.stringTable, t.minColumnWidth, format);
    if (f.failed) {
        files::abandonWrite(f);
        return TableSave::FAILED;
    }
    int k = t.dimCount;
    bool empty = false;
    for (int d = 0; d < k; ++d) empty = empty || t.extent[d] == 0;
    int position[dimensions::SLOTS], written[dimensions::SLOTS];
    for (int d = 0; d < k; ++d) position[d] = 1, written[d] = 0;
    int changedFrom = 0;  // lowest dimension whose position moved since the last record
    while (!empty) {
        uint8_t cell[8];
        paging::readCell(cellNumber(t, position), cell);
        if (nonZero(cell)) {
            int s = 0;
            while (s < k && written[s] == position[s]) ++s;
            if (s > changedFrom) s = changedFrom;
            files::writeWord(f, s + 1);
            for (int d = s; d < k; ++d) files::writeWord(f, position[d]);
            files::writeBytes(f, cell, 8);
            for (int d = 0; d < k; ++d) written[d] = position[d];
            changedFrom = k;
            if (paging::failed() || f.failed) break;
        }
        int d = k - 1;
        while (d >= 0 && position[d] == t.extent[d]) position[d--] = 1;
        if (d < 0) break;
        ++position[d];
        if (d < changedFrom) changedFrom = d;
    }
    if (paging::failed() || f.failed) {
        files::abandonWrite(f);
        return TableSave::FAILED;
    }
    files::writeWord(f, END_MARK);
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
        if (t.foreign) {
            store::showMessage("warning: foreign table not saved");
            unsaved = true;
            continue;
        }
        switch (saveTable(r.name[entry].view(), t, format)) {
            case TableSave::WRITTEN: break;
            case TableSave::DECLINED: unsaved = true; break;
            case TableSave::FAILED: return;
        }
    }
    if (!unsaved) table_file::clearChanged();
}

CreateOutcome createTableFile(std::string_view fileName, const PString<8> names[], int count,
                              DefaultFormat format) {
    Dimension dims[dimensions::SLOTS];
    bool stringTable = false;
    switch (loadDimensions(names, count, dims, stringTable)) {
        case DimensionsLoad::LOADED: break;
        case DimensionsLoad::FAILED: return {false, {}};
        case DimensionsLoad::STRINGS_NOT_LAST: return {false, STRINGS_NOT_LAST};
        case DimensionsLoad::TOO_FEW: return {false, TOO_FEW};
    }
    files::FileRec f;
    if (!files::openWrite(f, fileName, EXT, true)) return {false, {}};
    writeLayout(f, dims, count, stringTable, NEW_COLUMN_WIDTH, format);
    files::writeWord(f, END_MARK);
    return {files::commitWrite(f), {}};
}

}  // namespace tables
