// View outlines (TB): which elements of each dimension of the viewed table a table view lists, and in
// which order. By default every element in the order of the dimension file; the user may list only the
// plain elements (the leaves) or only the calculated ones (the totals), and open a calculated element to
// list its members right under it, each member one level deeper (an open member lists its own members
// under it), and close it again. The dimension file itself is never changed. Dimensions are numbered
// from 1, the listed places too.
#pragma once
#include <cstdint>

namespace tableview {

enum class Listing : uint8_t {
    ALL,     // every element in the file's order
    LEAVES,  // the elements that are not calculated
    TOTALS,  // the calculated elements
};

// Every dimension back to ALL with nothing open (a new view, another table).
void resetOutlines();

// The number of places listed for dimension d, the element at place k (1..shownCount) and its depth
// (0 for the listing's own elements, 1 for the members of an open one, ...).
int shownCount(int d);
int shownElement(int d, int k);
int shownDepth(int d, int k);
// The longest name as listed, with two blanks of indent per level.
int longestShownName(int d);

// Opens the calculated element at place k (its members are listed right after it) or closes it (they and
// whatever of them was open go). False, with nothing changed, when the element is not calculated.
[[nodiscard]] bool toggleMembers(int d, int k);
// Lists only the leaves, or only the totals, with nothing open; asking for the listing in force lists
// every element again.
void listOnly(int d, Listing which);
Listing listing(int d);
// Dimension d has an element that such a listing lists (LEAVES: a plain one, TOTALS: a calculated one).
bool listsAny(int d, Listing which);

}  // namespace tableview
