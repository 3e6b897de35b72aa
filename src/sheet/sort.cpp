// Sort (SO): the line comparison, a stable bottom-up merge sort on line indexes taken from the top of the
// arena, the reordering of the block's cells, and the settings the menu keeps.
#include "sheet/sort.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/check.h"
#include "sheet/block_move.h"
#include "sheet/cell_register_internal.h"
#include "sheet/cell_store.h"
#include "sheet/worksheet.h"
#include "store/journal.h"

namespace sort {

namespace {

Settings state;

using sheet::Block;

// What a key cell counts as: a text (an empty cell too) or a number.
struct KeyValue {
    bool isText;
    double number;
    PString<72> text;
};

void readKey(int line, int col, KeyValue& v) {
    sheet::loadCellAt(line, col);
    v.isText = (sheet::reg().curFlags & cell_flags::STRING) != 0;
    v.number = sheet::reg().curValue;
    v.text = sheet::reg().curText;
}

int keyCount(const Settings& s) {
    int n = 0;
    while (n < MAX_KEYS && s.keyCol[n] != 0) ++n;
    return n;
}

// Merges the neighbouring runs from[lo..mid) and from[mid..hi) into to[lo..hi); a line of the left run
// goes first unless it must come after the right run's line, which keeps the sort stable.
void mergeRuns(const Settings& s, int firstLine, const uint16_t* from, uint16_t* to, int lo, int mid, int hi) {
    int i = lo, j = mid, k = lo;
    while (i < mid && j < hi) {
        if (compareLines(s, firstLine + from[i], firstLine + from[j]) > 0) to[k++] = from[j++];
        else to[k++] = from[i++];
    }
    while (i < mid) to[k++] = from[i++];
    while (j < hi) to[k++] = from[j++];
}

// Sorts order[0..n) (offsets of the block's lines) with work as the second array; the result ends in
// order.
void mergeSort(const Settings& s, int firstLine, uint16_t* order, uint16_t* work, int n) {
    uint16_t* from = order;
    uint16_t* to = work;
    for (int width = 1; width < n; width *= 2) {
        for (int lo = 0; lo < n; lo += 2 * width) {
            int mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            mergeRuns(s, firstLine, from, to, lo, mid, hi);
        }
        std::swap(from, to);
    }
    if (from != order) std::copy(from, from + n, order);
}

// Line k of the block receives the cell of line order[k] in every col. First makes sure the cell store
// has the nodes for every slot that will receive a cell, so that the reordering cannot drop one half-way.
bool makeRoom(const Block& b, const uint16_t* order, int n) {
    // The words written here are taken back at once: no part of the step.
    journal::Pause unrecorded;
    for (int col = b.col1; col <= b.col2; ++col) {
        for (int k = 0; k < n; ++k) {
            int line = b.line1 + k;
            if (sheet::cellWord(line, col) != 0 || sheet::cellWord(b.line1 + order[k], col) == 0) continue;
            if (!sheet::setCellWord(line, col, 1)) return false;
            (void)sheet::setCellWord(line, col, 0);  // the path exists now
        }
    }
    return true;
}

// Applies the permutation to one col by following its cycles; done marks the lines already placed.
void reorderCol(int firstLine, int col, const uint16_t* order, uint16_t* done, int n) {
    std::fill(done, done + n, uint16_t(0));
    for (int start = 0; start < n; ++start) {
        if (done[start] || order[start] == start) continue;
        Handle first = sheet::cellWord(firstLine + start, col);
        int k = start;
        for (;;) {
            done[k] = 1;
            int from = order[k];
            if (from == start) {
                (void)sheet::setCellWord(firstLine + k, col, first);  // makeRoom made every slot's nodes
                break;
            }
            (void)sheet::setCellWord(firstLine + k, col, sheet::cellWord(firstLine + from, col));
            k = from;
        }
    }
}

}  // namespace

const Settings& settings() { return state; }

void setBlock(int firstLine, int firstCol, int lastLine, int lastCol) {
    state.firstLine = firstLine;
    state.firstCol = firstCol;
    state.lastLine = lastLine;
    state.lastCol = lastCol;
}

void setKey(int k, int col, bool ascending) {
    PLEXO_ASSERT(k >= 0 && k < MAX_KEYS);
    state.keyCol[k] = col;
    state.ascending[k] = ascending;
}

void resetSort() { state = Settings{}; }

int compareLines(const Settings& s, int x, int y) {
    KeyValue a, b;
    for (int k = 0; k < keyCount(s); ++k) {
        readKey(x, s.keyCol[k], a);
        readKey(y, s.keyCol[k], b);
        int r;
        if (a.isText != b.isText) {
            // Texts first going up, numbers first going down; this is not reversed.
            bool aFirst = s.ascending[k] ? a.isText : !a.isText;
            return aFirst ? -1 : 1;
        }
        if (a.isText) r = text::plainCompare(a.text.view(), b.text.view());
        else r = a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
        if (!s.ascending[k]) r = -r;
        if (r != 0) return r;
    }
    return 0;
}

SortResult sortBlock(const Settings& s) {
    if (s.keyCol[0] == 0 || s.lastLine < 1) return SortResult{SortOutcome::NOTHING_TO_SORT};
    Block b{std::max(s.firstLine, 1), std::max(s.firstCol, 1), std::min(s.lastLine, sheet::header().lineCount),
            std::min(s.lastCol, sheet::header().colCount)};
    if (b.line1 > b.line2 || b.col1 > b.col2) return SortResult{SortOutcome::NOTHING_TO_SORT};
    int n = b.line2 - b.line1 + 1;
    arena::markHigh();
    SortOutcome outcome = SortOutcome::NO_WORK_SPACE;
    Handle first = arena::tryAllocHigh(size_t(n) * sizeof(uint16_t));
    Handle second = first != 0 ? arena::tryAllocHigh(size_t(n) * sizeof(uint16_t)) : 0;
    if (second != 0) {
        uint16_t* order = arena::at<uint16_t>(first);
        uint16_t* work = arena::at<uint16_t>(second);
        for (int k = 0; k < n; ++k) order[k] = uint16_t(k);
        mergeSort(s, b.line1, order, work, n);
        if (makeRoom(b, order, n)) {
            for (int col = b.col1; col <= b.col2; ++col) reorderCol(b.line1, col, order, work, n);
            outcome = SortOutcome::SORTED;
        } else {
            outcome = SortOutcome::NO_ROOM;
        }
    }
    arena::releaseHigh();
    if (outcome != SortOutcome::SORTED) return SortResult{outcome};
    sheet::markCellsMoved();
    return SortResult{};
}

}  // namespace sort
