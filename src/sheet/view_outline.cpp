// View outlines (TB): the listed places of each dimension of the viewed table.
//
// A dimension listed as ALL with nothing open keeps no list: place k is element k. Any other listing is
// kept as its places, each the element, its depth and whether it is open; an open place's members follow
// it, one level deeper, up to the next place of its depth or less.
#include "sheet/view_outline.h"

#include <algorithm>
#include <vector>

#include "base/check.h"
#include "store/dimensions.h"
#include "store/tables.h"

namespace tableview {

namespace {

struct Place {
    int element;
    int depth;
    bool open;
};

struct Outline {
    Listing listing = Listing::ALL;
    bool plain = true;  // ALL with nothing open: no places kept
    std::vector<Place> places;
};

Outline outlines[dimensions::SLOTS];

const dimensions::Dimension* dimensionOf(int d) {
    const tables::TableRecord* t = tables::currentTable();
    if (!t || d < 1 || d > t->dimCount) return nullptr;
    return &t->dims[d - 1];
}

int elementCount(int d) {
    const dimensions::Dimension* dim = dimensionOf(d);
    return dim ? dimensions::elementCount(*dim) : 0;
}

Outline& outline(int d) {
    PLEXO_ASSERT(d >= 1 && d <= dimensions::SLOTS);
    return outlines[d - 1];
}

bool calculated(int d, int e) { return dimensions::attributes(*dimensionOf(d), e).type == 'c'; }

// The places of a listing, each at depth 0 and closed.
void list(int d, Listing which) {
    Outline& o = outline(d);
    o.listing = which;
    o.places.clear();
    o.plain = which == Listing::ALL;
    if (o.plain) return;
    for (int e = 1; e <= elementCount(d); ++e) {
        bool total = calculated(d, e);
        if (total == (which == Listing::TOTALS)) o.places.push_back(Place{e, 0, false});
    }
}

}  // namespace

void resetOutlines() {
    for (Outline& o : outlines) o = Outline{};
}

int shownCount(int d) {
    const Outline& o = outline(d);
    return o.plain ? elementCount(d) : int(o.places.size());
}

int shownElement(int d, int k) {
    const Outline& o = outline(d);
    if (k < 1 || k > shownCount(d)) return 0;
    return o.plain ? k : o.places[size_t(k - 1)].element;
}

int shownDepth(int d, int k) {
    const Outline& o = outline(d);
    if (o.plain || k < 1 || k > shownCount(d)) return 0;
    return o.places[size_t(k - 1)].depth;
}

int longestShownName(int d) {
    const dimensions::Dimension* dim = dimensionOf(d);
    if (!dim) return 0;
    const Outline& o = outline(d);
    if (o.plain) return dimensions::header(*dim).longestName;
    int longest = 0;
    for (const Place& p : o.places)
        longest = std::max(longest, 2 * p.depth + int(dimensions::elementName(*dim, p.element).size()));
    return longest;
}

bool toggleMembers(int d, int k) {
    int e = shownElement(d, k);
    if (e == 0 || !calculated(d, e)) return false;
    Outline& o = outline(d);
    if (o.plain) {
        // Every element in the file's order, as listed until now.
        o.places.clear();
        for (int x = 1; x <= elementCount(d); ++x) o.places.push_back(Place{x, 0, false});
        o.plain = false;
    }
    auto at = o.places.begin() + (k - 1);
    if (at->open) {
        auto end = at + 1;
        while (end != o.places.end() && end->depth > at->depth) ++end;
        at->open = false;
        o.places.erase(at + 1, end);
        return true;
    }
    std::vector<int> members = dimensions::directMembers(*dimensionOf(d), e);
    std::vector<Place> under;
    for (int m : members) under.push_back(Place{m, at->depth + 1, false});
    at->open = true;
    o.places.insert(at + 1, under.begin(), under.end());
    return true;
}

void listOnly(int d, Listing which) {
    if (!dimensionOf(d)) return;
    list(d, outline(d).listing == which ? Listing::ALL : which);
}

Listing listing(int d) { return outline(d).listing; }

bool listsAny(int d, Listing which) {
    if (!dimensionOf(d)) return false;
    for (int e = 1; e <= elementCount(d); ++e)
        if (which == Listing::ALL || calculated(d, e) == (which == Listing::TOTALS)) return true;
    return false;
}

}  // namespace tableview
