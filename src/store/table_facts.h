// Table facts (DB): the cells of the current table addressed by one element of each dimension, for the
// fact files: storing many cells at once, and walking the stored cells.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/pstring.h"
#include "store/dimensions.h"

namespace tables {

enum class FactOutcome : uint8_t {
    STORED,
    CALCULATED,  // an element is a calculated one whose cells are computed: nothing is stored there
    WRONG_KIND,  // a number for a string element, or a text for a number element: nothing is stored
    NO_TABLE,    // no current table, memory low or the paging store failed
};

// Stores facts into the current table. With add, each value is added to what its cell holds; without,
// the first fact of a cell replaces what the cell held and further facts of the same cell add to it (so
// that a file's facts sum up per cell). The table is marked changed by the first stored fact.
class FactWriter {
public:
    explicit FactWriter(bool add);
    // elements: one element number per dimension, each valid in its dimension.
    [[nodiscard]] FactOutcome number(const int elements[], double value);
    [[nodiscard]] FactOutcome text(const int elements[], std::string_view value);
    // Element e of dimension d (from 0) makes the cell a text (a string element of a string table).
    bool takesText(int d, int e) const;

private:
    // The cell number and, for a string element, its units and length; false for a calculated address.
    bool address(const int elements[], uint32_t& cell, int& units, int& length) const;
    bool firstTouch(uint32_t cell);
    bool add_;
    bool marked_ = false;
    std::vector<uint64_t> touched_;  // a bit per cell of the table: a fact has been stored there
};

// Every stored cell of the current table that is not empty, in cell order (the last dimension fastest,
// elements in their dimension's order, calculated elements only along dimensions stored by element
// number): visit(elements, number, text, isText). elements holds one element number per dimension. Walks
// nothing in the failed state of the paging store.
template <class Visit>
void forEachStoredCell(Visit visit);

// The dimension names of the table file NAME.tab, in order, from its header; false (shown nothing) when
// there is no such file or its header is damaged.
[[nodiscard]] bool tableFileDimensions(std::string_view name, std::vector<std::string>& out);

namespace facts_internal {
// The walk behind forEachStoredCell: the callback takes the elements, the number, the text and its kind.
struct CellVisit {
    void (*call)(void* context, const int elements[], double number, std::string_view text, bool isText);
    void* context;
};
void walkStoredCells(const CellVisit& visit);
}  // namespace facts_internal

template <class Visit>
void forEachStoredCell(Visit visit) {
    facts_internal::CellVisit v{[](void* c, const int e[], double n, std::string_view t, bool s) {
                                    (*static_cast<Visit*>(c))(e, n, t, s);
                                },
                                &visit};
    facts_internal::walkStoredCells(v);
}

}  // namespace tables
