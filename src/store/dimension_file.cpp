// Dimension file (DB): loading a dimension record from NAME.dix on its first use in a turn.
#include <cstddef>
#include <cstring>

#include "base/file_kinds.h"
#include "files/file_rec.h"
#include "store/dimensions_internal.h"
#include "store/store_hooks.h"

namespace dimensions {
namespace {

constexpr size_t HEADER_BYTES = offsetof(DimHeader, elements);
constexpr int CONSOLIDATION_ENTRY = 10;

uint16_t readU16(files::FileRec& rec) { return uint16_t(files::readWord(rec)); }

// The parts of a record that later look-ups index by: a damaged file must not send them outside
// their blocks.
bool consistent(const DimHeader& h, const ElementAttributes* a) {
    const uint8_t* names = arena::ptr(h.namesHandle);
    int n = h.elementCount;
    for (int i = 0; i < n; ++i) {
        const ElementEntry& e = h.elements[i];
        if (e.nameOrder < 1 || e.nameOrder > n) return false;
        if (e.nameOffset >= h.namesSize || e.nameOffset + 1 + names[e.nameOffset] > h.namesSize) return false;
        if (names[e.nameOffset] > ELEMENT_NAME_CAPACITY) return false;
        switch (a[i].type) {
            case 'n':
            case 's':
                // Storage words address units of a table line; one outside the line would reach into
                // the cells of another line or table.
                if (e.storage < 1 || a[i].units < 1 || e.storage + a[i].units - 1 > h.storedWidth) return false;
                break;
            case 'c': {
                if (size_t(e.storage) + size_t(CONSOLIDATION_ENTRY) * a[i].units > h.consolidationSize)
                    return false;
                const uint8_t* list = arena::ptr(h.consolidationHandle) + e.storage;
                for (int j = 0; j < a[i].units; ++j) {
                    int unit = list[CONSOLIDATION_ENTRY * j] | (list[CONSOLIDATION_ENTRY * j + 1] << 8);
                    if (unit < 1 || unit > h.storedWidth) return false;
                }
                break;
            }
            default: return false;
        }
    }
    return true;
}

bool badFile(files::FileRec& rec) {
    files::closeRead(rec);
    store::showMessage("bad dix file");
    return false;
}

}  // namespace

bool loadDimension(std::string_view name, Dimension& d) {
    Registry& r = mutableDimensionRegistry();
    int entry = registerName(name, r);
    if (entry == 0) return false;
    if (r.first[entry] == LOADING) return false;
    if (r.first[entry] != NOT_LOADED) {
        d.header = r.first[entry];
        d.attributes = r.second[entry];
        setCurrentDimension(d);
        return true;
    }
    r.first[entry] = LOADING;
    RegistryName registered = r.name[entry];

    files::FileRec rec;
    if (!files::openRead(rec, registered.view(), file_kinds::DIMENSION.ext, true)) {
        store::showMessage("load and save all dimensions");
        return false;
    }
    if (files::readWord(rec) != DIX_MAGIC) return badFile(rec);
    int n = readU16(rec);
    Handle top = arena::tryAllocLow(HEADER_BYTES + 6 * size_t(n));
    if (top == 0) {
        files::closeRead(rec);
        return false;
    }
    Handle attr = arena::tryAllocLow(6 * size_t(n) + 1);
    if (attr == 0) {
        files::closeRead(rec);
        return false;
    }
    DimHeader* h = arena::at<DimHeader>(top);
    ElementAttributes* a = arena::at<ElementAttributes>(attr);
    std::memset(static_cast<void*>(h), 0, HEADER_BYTES);
    h->elementCount = uint16_t(n);
    h->storedWidth = readU16(rec);
    h->longestName = readU16(rec);
    h->longestString = readU16(rec);
    readU16(rec);  // names handle: not significant on disk
    h->namesSize = readU16(rec);
    readU16(rec);  // consolidation handle: not significant on disk
    h->consolidationSize = readU16(rec);
    h->reserved[0] = readU16(rec);
    h->reserved[1] = readU16(rec);
    uint8_t nameField[10];
    (void)files::readBytes(rec, nameField, sizeof nameField);  // kept in rec.failed, checked below
    for (int i = 0; i < n; ++i) {
        ElementEntry& e = h->elements[i];
        e.nameOrder = readU16(rec);
        e.nameOffset = readU16(rec);
        e.storage = readU16(rec);
        a[i].units = readU16(rec);
        a[i].stringLength = readU16(rec);
        uint8_t tail[2] = {0, 0};
        (void)files::readBytes(rec, tail, 2);  // kept in rec.failed, checked below
        a[i].type = tail[0];
    }
    h->name = registered;
    Handle names = arena::tryAllocLow(size_t(h->namesSize) + 1);
    if (names == 0) {
        files::closeRead(rec);
        return false;
    }
    h->namesHandle = names;
    (void)files::readBytes(rec, arena::ptr(names), h->namesSize);  // kept in rec.failed, checked below
    Handle sums = arena::tryAllocLow(size_t(h->consolidationSize) + 1);
    if (sums == 0) {
        files::closeRead(rec);
        return false;
    }
    h->consolidationHandle = sums;
    (void)files::readBytes(rec, arena::ptr(sums), h->consolidationSize);  // kept in rec.failed, checked below
    // A file shorter than its header says, or whose offsets point outside its blocks, is refused.
    if (rec.failed || !consistent(*h, a)) return badFile(rec);
    files::closeRead(rec);
    r.first[entry] = top;
    r.second[entry] = attr;
    d.header = top;
    d.attributes = attr;
    setCurrentDimension(d);
    return true;
}

}  // namespace dimensions
