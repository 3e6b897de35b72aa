// Sort (SO): the line comparison, a stable bottom-up merge sort on line indexes taken from the top of the
// arena, the reordering of the block's cells, and the SORT FUNCTIONS menu.
#include "store/sort.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "sheet/cell_store.h"
#include "sheet/display.h"
#include "sheet/modify_commands.h"
#include "sheet/worksheet.h"
#include "base/arena.h"

namespace sort {

Settings settings;

namespace {

using sheet::Block;

// What a key cell counts as: a text (an empty cell too) or a number.
struct KeyValue {
    bool isText;
    double number;
    PString<72> text;
};

void readKey(int line, int col, KeyValue& v) {
    sheet::curLine = line;
    sheet::curCol = col;
    sheet::loadCell();
    v.isText = (sheet::curFlags & sheet::STRING) != 0;
    v.number = sheet::curValue;
    v.text = sheet::curText;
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
    for (int col = b.col1; col <= b.col2; ++col) {
        for (int k = 0; k < n; ++k) {
            int line = b.line1 + k;
            if (sheet::cellWord(line, col) != 0 || sheet::cellWord(b.line1 + order[k], col) == 0) continue;
            if (!sheet::setCellWord(line, col, 1)) return false;
            sheet::setCellWord(line, col, 0);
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
                sheet::setCellWord(firstLine + k, col, first);
                break;
            }
            sheet::setCellWord(firstLine + k, col, sheet::cellWord(firstLine + from, col));
            k = from;
        }
    }
}

}  // namespace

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

bool sortBlock(const Settings& s) {
    if (s.keyCol[0] == 0 || s.lastLine < 1) return false;
    Block b{std::max(s.firstLine, 1), std::max(s.firstCol, 1), std::min(s.lastLine, sheet::lineCount),
            std::min(s.lastCol, sheet::colCount)};
    if (b.line1 > b.line2 || b.col1 > b.col2) return false;
    int n = b.line2 - b.line1 + 1;
    arena::markHigh();
    arena::Allocation first = arena::allocHigh(size_t(n) * sizeof(uint16_t));
    arena::Allocation second = arena::allocHigh(size_t(n) * sizeof(uint16_t));
    bool ok = first.ok && second.ok;
    if (ok) {
        uint16_t* order = arena::at<uint16_t>(first.handle);
        uint16_t* work = arena::at<uint16_t>(second.handle);
        for (int k = 0; k < n; ++k) order[k] = uint16_t(k);
        mergeSort(s, b.line1, order, work, n);
        ok = makeRoom(b, order, n);
        if (ok) {
            for (int col = b.col1; col <= b.col2; ++col) reorderCol(b.line1, col, order, work, n);
        } else {
            console::beep();
        }
    }
    arena::releaseHigh();
    if (!ok) return false;
    sheet::changed = true;
    sheet::namesDirty = true;
    sheet::orderDirty = true;
    sheet::recalcNeeded = true;
    return true;
}

void blockCommand() {
    console::PromptFields f;
    bool given = settings.lastLine >= 1;
    console::presetBlock(f, given, 1, sheet::CellRef{0, int16_t(settings.firstLine), int16_t(settings.firstCol)},
                         sheet::CellRef{0, int16_t(settings.lastLine), int16_t(settings.lastCol)});
    if (!console::runPrompt("sort block \"c1:\"c2", f)) return;
    console::orderCorners(f, 1, 2);
    settings.firstLine = f.ref[1].line;
    settings.firstCol = f.ref[1].col;
    settings.lastLine = f.ref[2].line;
    settings.lastCol = f.ref[2].col;
}

void keysCommand() {
    console::PromptFields f;
    int line = sheet::cursorLine();
    for (int k = 0; k < MAX_KEYS; ++k) {
        int col = std::min(settings.keyCol[k], sheet::colCount);
        f.ref[2 * k + 1] = sheet::CellRef{0, int16_t(line), int16_t(col)};
        f.ref[2 * k + 2] = sheet::CellRef{0, 0, 0};
        console::setFieldText(f, 2 * k + 2, "A");
    }
    if (!console::runPrompt("key column/order: \"1 /\"FO; \"1 /\"FO; \"1 /\"FO; \"1 /\"FO", f)) return;
    for (int k = 0; k < MAX_KEYS; ++k) {
        settings.keyCol[k] = f.ref[2 * k + 1].col;
        char c = f.text[2 * k + 2].empty() ? ' ' : char(f.text[2 * k + 2].at(1));
        settings.ascending[k] = c != 'd' && c != 'D';
    }
}

void doitCommand() {
    if (settings.keyCol[0] == 0 || settings.lastLine < 1) return;
    if (!console::askYesNo("perform sort")) return;
    console::showPleaseWait();
    sortBlock(settings);
    sheet::redisplayWorksheet();
}

void sortMenu() {
    console::chooseAndRun(
        "..block ..keys  ..doit  ", "SORT FUNCTIONS", [](void*) { blockCommand(); },
        [](void*) { keysCommand(); }, [](void*) { doitCommand(); });
}

}  // namespace sort
