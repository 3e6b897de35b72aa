// Spreading onto totals (DB): the members of a consolidated cell and their new values.
#include "store/table_spread.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/arena.h"
#include "store/paging_store.h"
#include "store/tables_internal.h"

namespace tables {

namespace {

struct Member {
    uint32_t cell;
    double weight;
};

// A calculated element along one dimension of the address.
struct Level {
    dimensions::Dimension dim;
    int element;
    uint32_t stride;
};

// The cells under the levels from i on, each with the product of its weights, in list order with the
// deepest level varying fastest; a cell met again adds its weight to the first meeting.
void collect(const std::vector<Level>& levels, size_t i, uint32_t cell, double weight,
             std::vector<Member>& out, std::unordered_map<uint32_t, size_t>& seen) {
    if (i == levels.size()) {
        auto [at, fresh] = seen.emplace(cell, out.size());
        if (fresh) out.push_back(Member{cell, weight});
        else out[at->second].weight += weight;
        return;
    }
    const Level& l = levels[i];
    int n = dimensions::attributes(l.dim, l.element).units;
    for (int j = 0; j < n; ++j) {
        dimensions::Consolidation c = dimensions::consolidation(l.dim, l.element, j);
        collect(levels, i + 1, cell + uint32_t(c.storage - 1) * l.stride, weight * c.weight, out, seen);
    }
}

double rounded(double v, int decimals) {
    double scale = std::pow(10.0, decimals);
    double r = std::round(v * scale) / scale;
    return std::isfinite(r) ? r : v;
}

}  // namespace

SpreadOutcome spreadCurrent(double value, int decimals) {
    const TableRecord* t = currentTable();
    if (!t || arena::memoryLow() || paging::failed()) return SpreadOutcome::UNAVAILABLE;
    if (!std::isfinite(value)) return SpreadOutcome::TOO_LARGE;
    // The address: stored positions, and the levels of the calculated elements (at position 1).
    int position[dimensions::SLOTS];
    std::vector<Level> levels;
    for (int d = 0; d < t->dimCount; ++d) {
        int e = currentElement(d);
        if (e < 1 || e > dimensions::elementCount(t->dims[d])) return SpreadOutcome::NOT_A_TOTAL;
        position[d] = e;
        if (byElementNumber(*t, d)) continue;
        const dimensions::ElementAttributes& a = dimensions::attributes(t->dims[d], e);
        if (a.type == 's') return SpreadOutcome::TEXT;
        if (a.type == 'c') {
            levels.push_back(Level{t->dims[d], e, t->stride[d]});
            position[d] = 1;
        } else {
            position[d] = dimensions::header(t->dims[d]).elements[e - 1].storage;
        }
    }
    if (levels.empty()) return SpreadOutcome::NOT_A_TOTAL;

    std::vector<Member> members;
    std::unordered_map<uint32_t, size_t> seen;
    collect(levels, 0, cellNumber(*t, position), 1.0, members, seen);
    std::vector<Member> weighted;
    for (const Member& m : members)
        if (m.weight != 0) weighted.push_back(m);
    if (weighted.empty()) return SpreadOutcome::NO_WEIGHTS;

    std::vector<double> held(weighted.size());
    double sum = 0, weights = 0;
    for (size_t i = 0; i < weighted.size(); ++i) {
        paging::readCell(weighted[i].cell, &held[i]);
        if (!std::isfinite(held[i])) held[i] = 0;
        sum += weighted[i].weight * held[i];
        weights += weighted[i].weight;
    }
    // In proportion to what the members hold; all alike when that sums to nothing.
    bool proportional = sum != 0 && std::isfinite(sum);
    if (!proportional && weights == 0) return SpreadOutcome::NO_WEIGHTS;
    // The rest goes to the last member that takes a share: in proportion, the last one holding a value.
    size_t last = weighted.size() - 1;
    while (proportional && held[last] == 0) --last;
    std::vector<double> next(weighted.size());
    double rest = value;
    for (size_t i = 0; i < weighted.size(); ++i) {
        if (i == last) continue;
        double v = proportional ? held[i] / sum * value : value / weights;
        if (decimals >= 0) v = rounded(v, decimals);
        next[i] = v;
        rest -= weighted[i].weight * v;
    }
    next[last] = rest / weighted[last].weight;
    for (double v : next)
        if (!std::isfinite(v)) return SpreadOutcome::TOO_LARGE;

    for (size_t i = 0; i < weighted.size(); ++i) {
        double v = next[i] == 0 ? 0.0 : next[i];  // a member spread to nothing is empty, not -0
        paging::writeCell(weighted[i].cell, &v);
    }
    table_file::markCurrentChanged();
    return SpreadOutcome::SPREAD;
}

}  // namespace tables
