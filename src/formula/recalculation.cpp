// Recalculation (EV): following the recorded order, and rebuilding it by a depth-first walk.
//
// The walk keeps no stack of its own. Two words of each formula record carry the path: chainLink (the
// record's saveLink) names the formula cell that waits for this one, and visitCount (saveNumber) says how
// many referenced cells the suspended cell had dealt with when it went down into another one. A cell that
// resumes walks its references again from the start, skipping that many cells. Once a cell is evaluated its
// visitCount becomes VISIT_DONE and its chainLink the next cell of the finished order.
#include "formula/recalculation.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "formula/evaluator.h"
#include "formula/table_access.h"
#include "sheet/block_walk.h"
#include "sheet/formula_code.h"
#include "sheet/worksheet.h"
#include "store/journal.h"
#include "store/tables.h"

namespace formula {

namespace {

// The formula cells not yet done in the current rebuild: one bit per line of each col, 32 lines to a word
// as the cell store's leaves hold them, so that the walk over a block passes every run of 32 lines of a
// col that holds no pending cell with one test instead of visiting its cells.
struct PendingCells {
    int runsPerCol = 0;
    std::vector<uint32_t> bits;

    void reset(int lines, int cols) {
        runsPerCol = lines / 32 + 1;
        bits.assign(size_t(runsPerCol) * size_t(cols), 0);
    }
    uint32_t& word(int line, int col) {
        return bits[size_t(col - 1) * size_t(runsPerCol) + size_t(line / 32)];
    }
    void set(int line, int col) { word(line, col) |= 1u << (line & 31); }
    void clear(int line, int col) { word(line, col) &= ~(1u << (line & 31)); }
    bool has(int line, int col) { return (word(line, col) >> (line & 31)) & 1u; }
};

// The recorded order's ends, and what the current rebuild has reported.
struct RecalcState {
    int32_t chainHead = 0;  // cell number of the first formula cell of the order; 0 = empty chain
    int32_t chainTail = 0;
    sheet::FormulaRecord* tailRecord = nullptr;  // the record of chainTail while the order is rebuilt
    // Cells already reported as closing a cycle in this rebuild: each is reported once.
    std::unordered_set<int32_t> reported;
    // The last completed recalculation, and whether a second one on the same cells would store the same
    // results: no cycle was broken and every run was repeatable.
    uint32_t completed = 0;
    bool repeatable = false;
    // The recorded order breaks a cycle: its cells use values of the run before, which every run changes.
    bool orderBrokeCycle = false;
    // The references of the cell the walk stands on (room the walk reuses, not part of the state).
    sheet::CellRef refs[MAX_REFS];
    // The formula entry those references were read from, and their count: cells of copied formulas
    // share one entry, and a walk back up a path comes to the same cell again. 0: none read in this
    // rebuild (entries do not change while the order is rebuilt).
    Handle refsEntry = 0;
    int refCount = 0;
    int running = 0;  // recalculate is under way
    PendingCells pending;
    // While the order is rebuilt: every col's runs of 32 cell words (sheet::colRuns), runsPerCol of them a
    // col, so that a pending cell's word is read from its leaf without a walk down the cell store. Every
    // pending cell lies in a run that holds a cell, and nothing the rebuild runs stores or erases a cell.
    std::vector<const uint32_t*> runs;

    void reset() {
        chainHead = 0;
        chainTail = 0;
        tailRecord = nullptr;
        reported.clear();
        orderBrokeCycle = false;
    }
};

RecalcState state;
CycleHook cycleHook = nullptr;
// The caller's check for a user who wants to stop, during one recalculation; nullptr: none. Asked after
// every CHECK_EVERY cells: a cell takes some 20 ns, and even the check's clock read would add a fifth.
sheet::GoOnCheck goOnCheck = nullptr;
constexpr uint32_t CHECK_EVERY = 256;
uint32_t sinceCheck = 0;

// After a cell: false when memory ran low or the user chose to stop.
bool mayGoOn() {
    if (arena::memoryLow()) return false;
    if (goOnCheck == nullptr || ++sinceCheck < CHECK_EVERY) return true;
    sinceCheck = 0;
    return goOnCheck();
}

sheet::FormulaRecord* formulaOfWord(Handle word) {
    if (word == 0) return nullptr;
    uint16_t flags;
    std::memcpy(&flags, arena::ptr(word), sizeof flags);
    return (flags & cell_flags::FORMULA) ? sheet::formulaRecord(word) : nullptr;
}

sheet::FormulaRecord* formulaAt(int line, int col) { return formulaOfWord(sheet::cellWord(line, col)); }

// The record of a pending cell, while the order is rebuilt: as formulaAt, from the runs gathered.
sheet::FormulaRecord* pendingFormulaAt(int line, int col) {
    const uint32_t* run = state.runs[size_t(col - 1) * size_t(state.pending.runsPerCol) + size_t(line / 32)];
    return run != nullptr ? formulaOfWord(run[line & 31]) : nullptr;
}

int64_t cellCount() { return int64_t(sheet::header().lineCount) * sheet::header().colCount; }

void reportCycle(int32_t number, int line, int col) {
    state.orderBrokeCycle = true;
    if (!state.reported.insert(number).second) return;
    if (cycleHook) cycleHook(line, col);
}

// The cells a reference covers, corners ordered; empty when the reference is invalid or points outside
// the worksheet, as the evaluator then reads no cell either.
struct Area {
    int line1 = 1, line2 = 0, col1 = 1, col2 = 0;
    uint64_t cells() const {
        return line2 < line1 || col2 < col1 ? 0 : uint64_t(line2 - line1 + 1) * uint64_t(col2 - col1 + 1);
    }
};

bool inside(const sheet::CellRef& r) {
    const sheet::Header& h = sheet::header();
    return !r.invalid() && r.line >= 1 && r.line <= h.lineCount && r.col >= 1 && r.col <= h.colCount;
}

Area areaOf(sheet::CellRef first, sheet::CellRef second, int line0, int col0) {
    Area a;
    sheet::CellRef p = sheet::resolveRef(first, line0, col0);
    sheet::CellRef q = sheet::resolveRef(second, line0, col0);
    if (!inside(p) || !inside(q)) return a;
    a.line1 = p.line < q.line ? p.line : q.line;
    a.line2 = p.line < q.line ? q.line : p.line;
    a.col1 = p.col < q.col ? p.col : q.col;
    a.col2 = p.col < q.col ? q.col : p.col;
    return a;
}

// Walks the references of the pending cell `current` (record `rec`, at line0, col0) in the order the
// evaluator consumes them, skipping the cells dealt with before it was suspended. Returns the number of a
// pending cell to go down into, with its record in `down` (the path is then recorded in both records), or
// 0 when every reference has been dealt with.
int32_t walkReferences(int32_t current, sheet::FormulaRecord* rec, int line0, int col0,
                       sheet::FormulaRecord*& down) {
    // As the evaluator, the walk takes no more references than a formula can hold.
    sheet::CellRef* const refs = state.refs;
    if (rec->formula != state.refsEntry || state.refsEntry == 0) {
        state.refCount = sheet::formulaRefs(rec->formula, refs, MAX_REFS);
        state.refsEntry = rec->formula;
    }
    const int n = state.refCount;
    uint64_t count = 0;
    const uint64_t resume = rec->saveNumber;
    for (int i = 0; i < n;) {
        sheet::CellRef first = refs[i++];
        sheet::CellRef second = first;
        if (first.refFlags & sheet::REF_BLOCK) {
            // A block corner without its opposite corner covers nothing; the evaluator fails on it.
            if (i >= n) break;
            second = refs[i++];
        }
        Area a = areaOf(first, second, line0, col0);
        uint64_t cells = a.cells();
        if (cells == 0 || count + cells <= resume) {
            count += cells;
            continue;
        }
        // The block's cells line by line, from the one after those dealt with; only pending formula cells
        // need a look, so lines of 32-line runs without one in any col of the block are passed whole.
        uint64_t k = resume > count ? resume - count : 0;
        const uint64_t width = uint64_t(a.col2 - a.col1 + 1);
        int line = a.line1 + int(k / width);
        int firstCol = a.col1 + int(k % width);
        while (line <= a.line2) {
            const int runEnd = std::min(a.line2, line | 31);
            uint32_t lines = 0;  // bit (l & 31): line l of the run has a pending cell in a col of the block
            for (int col = a.col1; col <= a.col2; ++col) lines |= state.pending.word(line, col);
            lines &= ~0u << (line & 31);
            if (runEnd < (line | 31)) lines &= ~0u >> (31 - (runEnd & 31));
            for (; lines != 0; lines &= lines - 1) {
                const int l = (line & ~31) | __builtin_ctz(lines);
                for (int col = l == line ? firstCol : a.col1; col <= a.col2; ++col) {
                    if (!state.pending.has(l, col)) continue;
                    const uint64_t visited =
                        count + uint64_t(l - a.line1) * width + uint64_t(col - a.col1) + 1;
                    if (visited >= VISIT_DONE) return 0;  // beyond what the record word can count
                    sheet::FormulaRecord* v = pendingFormulaAt(l, col);
                    if (!v || v->saveNumber == VISIT_DONE) continue;
                    int32_t number = sheet::cellNumber(l, col);
                    if (number == current || v->saveNumber != 0) {
                        // On the current path: the cycle is broken here and the cell keeps its current value.
                        reportCycle(number, l, col);
                        continue;
                    }
                    v->saveLink = uint32_t(current);
                    rec->saveNumber = uint32_t(visited);
                    down = v;
                    return number;
                }
            }
            line = runEnd + 1;
            firstCol = a.col1;
        }
        count += cells;
    }
    return 0;
}

void appendToChain(int32_t number, sheet::FormulaRecord* rec) {
    if (state.chainTail == 0) state.chainHead = number;
    else state.tailRecord->saveLink = uint32_t(number);
    rec->saveLink = 0;
    state.chainTail = number;
    state.tailRecord = rec;
}

// Orders and evaluates the pending cell `current` (record `rec`, at line, col) after every pending cell
// it references, depth first. False when it stopped after a cell because memory ran low or the user chose
// to stop.
bool rebuildFrom(int32_t current, sheet::FormulaRecord* rec, int line, int col) {
    int curLine = line, curCol = col;
    while (current != 0) {
        sheet::FormulaRecord* down = nullptr;
        if (int32_t d = walkReferences(current, rec, curLine, curCol, down); d != 0) {
            current = d;
            rec = down;
            sheet::cellPosition(current, curLine, curCol);
            continue;
        }
        loadFormulaRecord(curLine, curCol, rec);
        evaluateFormula(false);
        if (!mayGoOn()) return false;
        rec->saveNumber = VISIT_DONE;
        state.pending.clear(curLine, curCol);
        int32_t waiting = int32_t(rec->saveLink);
        appendToChain(current, rec);
        current = waiting;
        if (current == 0) break;
        sheet::cellPosition(current, curLine, curCol);
        rec = pendingFormulaAt(curLine, curCol);
        if (!rec) break;
    }
    return true;
}

// Rebuilds the order while evaluating every formula cell once. False when memory ran low.
bool rebuildOrder() {
    state.reset();
    state.refsEntry = 0;
    const int lines = sheet::header().lineCount, cols = sheet::header().colCount;
    state.pending.reset(lines, cols);
    // Every formula cell of the worksheet starts pending with its two words cleared, in any order: each
    // col's cells are taken 32 lines at a time, as the cell store holds them.
    const size_t runsPerCol = size_t(state.pending.runsPerCol);
    state.runs.resize(runsPerCol * size_t(cols));
    for (int col = 1; col <= cols; ++col) {
        const uint32_t** colRuns = state.runs.data() + size_t(col - 1) * runsPerCol;
        sheet::colRuns(col, lines, colRuns);
        for (size_t r = 0; r < runsPerCol; ++r) {
            const uint32_t* words = colRuns[r];
            if (words == nullptr) continue;
            for (int i = 0; i < 32; ++i) {
                const int line = int(r) * 32 + i;
                if (line < 1 || line > lines) continue;
                if (sheet::FormulaRecord* rec = formulaOfWord(words[i])) {
                    rec->saveLink = 0;
                    rec->saveNumber = 0;
                    state.pending.set(line, col);
                }
            }
        }
    }
    // Then every cell still pending when the row-major walk reaches it, lines of 32-line runs without a
    // pending cell passed whole (a cell once done never becomes pending again).
    for (int first = 0; first <= lines; first += 32) {
        uint32_t pendingLines = 0;
        for (int col = 1; col <= cols; ++col) pendingLines |= state.pending.word(first, col);
        for (; pendingLines != 0; pendingLines &= pendingLines - 1) {
            const int line = first | __builtin_ctz(pendingLines);
            for (int col = 1; col <= cols; ++col) {
                if (!state.pending.has(line, col)) continue;
                sheet::FormulaRecord* rec = pendingFormulaAt(line, col);
                // Stopped inside, the order stays dirty: the next recalculation rebuilds it from the start.
                if (!rebuildFrom(sheet::cellNumber(line, col), rec, line, col)) return false;
            }
        }
    }
    state.reported.clear();
    sheet::setOrderDirty(false);
    return true;
}

// Follows the recorded order. A chain that leads to a cell without a formula, outside the worksheet or
// round in a loop is stale whatever the flags say: the order is then rebuilt.
bool followChain() {
    const int64_t cells = cellCount();
    int64_t steps = 0;
    for (int32_t c = state.chainHead; c != 0;) {
        sheet::FormulaRecord* rec = nullptr;
        int line = 0, col = 0;
        if (c >= 1 && c <= cells && ++steps <= cells) {
            sheet::cellPosition(c, line, col);
            rec = formulaAt(line, col);
        }
        if (!rec) {
            sheet::setOrderDirty(true);
            return rebuildOrder();
        }
        loadFormulaRecord(line, col, rec);
        evaluateFormula(false);
        if (!mayGoOn()) return false;
        c = int32_t(rec->saveLink);
    }
    return true;
}

}  // namespace

bool recalculate(sheet::GoOnCheck goOn) {
    sheet::refreshNamesIndex();
    clearTableMessages();
    // Counted down, the Esc check let go and the watch below stopped, however the run ends (a headless
    // run's key read unwinds through it).
    struct Running {
        sheet::GoOnCheck before;
        explicit Running(sheet::GoOnCheck goOn) : before(goOnCheck) {
            ++state.running;
            goOnCheck = goOn;
            sinceCheck = CHECK_EVERY - 1;  // the first cell asks: a key pressed with F7 is seen at once
        }
        ~Running() {
            --state.running;
            goOnCheck = before;
            (void)tables::stopWriteWatch();
        }
    } guard(goOn);
    // By itself a recalculation is no step of the history; what a change made it write into tables
    // belongs to that change's step.
    journal::Recalculation history;
    // Table cells are no references of the order: a formula may read a cell that one later in the order
    // writes. When a write changed a cell of a table read before it, the formulas are computed once
    // more along the order now recorded, so that every read sees what this recalculation wrote.
    tables::startWriteWatch();
    startRepeatCheck();
    bool done = sheet::header().orderDirty ? rebuildOrder() : followChain();
    if (tables::stopWriteWatch() && done && tableWritesEnabled()) done = followChain();
    sheet::setRecalcNeeded(!done);
    state.repeatable = done && !state.orderBrokeCycle && runsRepeatable();
    if (done) ++state.completed;
    return done;
}

bool recalculating() { return state.running > 0; }

uint32_t completedRecalculations() { return state.completed; }

bool lastRecalculationRepeatable() { return state.repeatable; }

bool recalculateAfterLoad(sheet::GoOnCheck goOn) {
    setTableWrites(false);
    return recalculate(goOn);
}

void resetRecalculation() {
    state.reset();
    state.repeatable = false;
}

int32_t chainHead() { return state.chainHead; }

void setCycleHook(CycleHook hook) { cycleHook = hook; }

}  // namespace formula
