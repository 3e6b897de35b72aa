// Dimension registry (DB): the registries, the current dimension and the element look-ups.
#include "store/dimensions_internal.h"

#include <cstring>

#include "base/cell_flags.h"
#include "base/check.h"
#include "store/paging_store.h"
#include "store/store_hooks.h"

namespace dimensions {
namespace {

// The one state behind every look-up here. For dimensions, a registry entry's first and second are
// the handles of the header and attribute blocks; current holds such a pair, not a copy of the
// record.
struct DimensionsState {
    Registry dims;
    Registry tables;
    Dimension current;
};
DimensionsState state;

// Slots above 1 keep their old contents, but count puts them out of reach.
void clearRegistry(Registry& r) {
    r.count = 1;
    r.name[1].assign(std::string_view("\xFF", 1));
    r.first[1] = 0;
    r.second[1] = 0;
}
}  // namespace

const Registry& tableRegistry() { return state.tables; }
Registry& mutableDimensionRegistry() { return state.dims; }
Registry& mutableTableRegistry() { return state.tables; }

void initialiseRegistries() {
    state = DimensionsState{};
    clearRegistry(state.dims);
    clearRegistry(state.tables);
    paging::initialise();
}

int registerName(std::string_view name, Registry& r) {
    // A registry still at count 0 gets its sentinel here, as the search below needs at least one
    // entry.
    if (r.count == 0) clearRegistry(r);
    RegistryName wanted(text::normaliseName(name));
    // Finds the first entry not below the wanted name; the sentinel ends the range. With A, C and
    // the sentinel, B gives hi = 2 at C, then lo = 2 past A, so B belongs in slot 2.
    int lo = 1, hi = r.count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (text::plainCompare(r.name[mid].view(), wanted.view()) < 0) lo = mid + 1;
        else hi = mid;
    }
    PLEXO_ASSERT(r.count >= 1 && r.count <= REGISTRY_LIMIT && hi >= 1 && hi <= r.count);
    if (text::sameName(r.name[hi].view(), wanted.view())) return hi;
    // Tested only after the match, so a full registry still finds the names it has. With the
    // sentinel counted, 59 names fit.
    if (r.count >= REGISTRY_LIMIT) {
        store::showMessage("more than 60 active dims or table files");
        return 0;
    }
    // Runs from the top down so that no entry is overwritten before it is moved. Entries from hi
    // on, the sentinel included, change number, so an entry number kept from an earlier call may
    // then mean another name.
    for (int i = r.count; i >= hi; --i) {
        r.name[i + 1] = r.name[i];
        r.first[i + 1] = r.first[i];
        r.second[i + 1] = r.second[i];
    }
    r.name[hi] = wanted;
    r.first[hi] = 0;
    r.second[hi] = 0;
    ++r.count;
    return hi;
}

Dimension currentDimension() { return state.current; }
void setCurrentDimension(const Dimension& d) { state.current = d; }

const DimHeader& header(const Dimension& d) {
    PLEXO_ASSERT(d.header >= 1 && d.header < arena::lowEnd());
    return *arena::at<DimHeader>(d.header);
}
int elementCount(const Dimension& d) { return d.loaded() ? header(d).elementCount : 0; }

const ElementAttributes& attributes(const Dimension& d, int e) {
    PLEXO_ASSERT(d.attributes >= 1 && d.attributes < arena::lowEnd() && e >= 1 && e <= elementCount(d));
    return arena::at<ElementAttributes>(d.attributes)[e - 1];
}

std::string_view elementName(const Dimension& d, int e) {
    const DimHeader& h = header(d);
    PLEXO_ASSERT(e >= 1 && e <= h.elementCount);
    // A name is stored as a length byte followed by its characters; the view points into the
    // arena.
    const uint8_t* p = arena::ptr(h.namesHandle) + h.elements[e - 1].nameOffset;
    return std::string_view(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Binary search over places in name order, each giving an element number through nameOrder. A
// probe outside 1..n falls back to the middle, and a failed search leaves it unchanged.
int elementNumber(const Dimension& d, std::string_view name, int* probe) {
    if (!d.loaded()) return 0;
    const DimHeader& h = header(d);
    int lo = 1, hi = h.elementCount;
    int mid = probe != nullptr ? *probe : 1;
    if (mid < lo || mid > hi) mid = (lo + hi) / 2;
    while (lo <= hi) {
        int e = h.elements[mid - 1].nameOrder;
        int c = text::compareNames(elementName(d, e), name);
        if (c > 0) {
            hi = mid - 1;
        } else if (c < 0) {
            lo = mid + 1;
        } else {
            if (probe != nullptr) *probe = mid;
            return e;
        }
        mid = (lo + hi) / 2;
    }
    return 0;
}

std::string elementNameOf(const Dimension& d, int k, uint16_t* kind) {
    if (kind != nullptr) *kind = cell_flags::STRING;
    if (!d.loaded() || k < 0) return std::string();
    if (k == 0) return std::string(header(d).name.view());
    if (k > elementCount(d)) return std::string();
    if (kind != nullptr && attributes(d, k).type != 'c') *kind = cell_flags::STRING_INPUT;
    return std::string(elementName(d, k));
}

std::string elementNameInNamed(std::string_view dimension, int k) {
    Dimension d;
    // Testing k first means that 0 neither loads the dimension nor gives its name. A successful
    // load also changes the current dimension.
    if (k < 1 || !loadDimension(dimension, d)) return std::string();
    return elementNameOf(d, k);
}

int elementNumberInNamed(std::string_view dimension, std::string_view element) {
    Dimension d;
    if (!loadDimension(dimension, d)) return 0;
    return elementNumber(d, element);
}

const uint8_t* consolidationList(const Dimension& d, int e) {
    const DimHeader& h = header(d);
    PLEXO_ASSERT(e >= 1 && e <= h.elementCount);
    return arena::ptr(h.consolidationHandle) + h.elements[e - 1].storage;
}

Consolidation consolidation(const Dimension& d, int e, int j) {
    PLEXO_ASSERT(j >= 0 && j < attributes(d, e).units);
    const uint8_t* p = consolidationList(d, e) + 10 * j;
    Consolidation c;
    c.storage = uint16_t(p[0] | (p[1] << 8));
    // Copied bytewise because the weight need not be aligned: entry 3 starts at byte 30, its
    // weight at 32, but entry 0's weight is at 2.
    std::memcpy(&c.weight, p + 2, 8);
    return c;
}

}  // namespace dimensions
