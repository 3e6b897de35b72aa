// Dimension members (DB): the nesting of calculated elements, found again from their flattened
// consolidation lists. A list is its members' lists one after another, in the order they were written,
// each times the member's weight (a plain element's own entry times its weight), so the runs of a list
// that repeat another calculated element's list at one scale are that element.
#include <algorithm>
#include <cmath>

#include "store/dimensions.h"

namespace dimensions {

namespace {

// Equal weights but for the rounding of the products flattening made.
bool sameWeight(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max({std::fabs(a), std::fabs(b), 1e-300});
}

// Entries j0.. of e's list repeat m's whole list at one scale.
bool repeats(const Dimension& d, int e, int j0, int m) {
    int n = attributes(d, m).units;
    double scale = 0;
    bool scaled = false;
    for (int j = 0; j < n; ++j) {
        Consolidation a = consolidation(d, e, j0 + j), b = consolidation(d, m, j);
        if (a.storage != b.storage) return false;
        if (!scaled && b.weight != 0) {
            scale = a.weight / b.weight;
            scaled = true;
        }
        if (scaled ? !sameWeight(a.weight, scale * b.weight) : a.weight != 0) return false;
    }
    return scaled && scale != 0;
}

}  // namespace

std::vector<int> directMembers(const Dimension& d, int e) {
    std::vector<int> members;
    int count = elementCount(d);
    if (e < 1 || e > count || attributes(d, e).type != 'c') return members;
    // The plain element of each storage unit.
    const DimHeader& h = header(d);
    std::vector<int> byStorage(size_t(h.storedWidth) + 1, 0);
    std::vector<int> totals;
    for (int k = 1; k <= count; ++k) {
        if (attributes(d, k).type != 'c') byStorage[h.elements[k - 1].storage] = k;
        else if (k != e) totals.push_back(k);
    }
    int length = attributes(d, e).units;
    for (int j = 0; j < length;) {
        int best = byStorage[consolidation(d, e, j).storage];
        int bestLength = 1;
        for (int m : totals) {
            int n = attributes(d, m).units;
            // A list as long as e's own is e at another scale: it counts when defined before e, so that
            // of two such elements only the later one opens to the earlier.
            if (n <= bestLength || n > length || (n == length && m > e) || j + n > length) continue;
            if (repeats(d, e, j, m)) best = m, bestLength = n;
        }
        if (best != 0) members.push_back(best);
        j += bestLength;
    }
    return members;
}

}  // namespace dimensions
