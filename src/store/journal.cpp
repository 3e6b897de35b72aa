// Journal (DB): the steps of the history, their entry buffers, the limits and the save points.
#include "store/journal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "base/check.h"
#include "base/options.h"
#include "base/pstring.h"
#include "store/paging_store.h"
#include "store/tables_internal.h"

namespace journal {
namespace {

// A step's entries live in a chain of buffers, each twice the size of the one before up to
// MAX_CHUNK, so that a small step costs little and a large one is never copied as it grows. An entry is
// its kind, its key, its payload and a last byte giving its whole size, by which a walk goes backwards.
constexpr size_t FIRST_CHUNK = 256;
constexpr size_t MAX_CHUNK = size_t(64) << 10;
constexpr int ENTRY_OVERHEAD = 1 + 4 + 1;

struct Chunk {
    Chunk* prev;  // the chunk before, older entries
    size_t size;  // bytes of entries it has room for
    size_t used;
    uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

void freeChunks(Chunk* c) {
    while (c) {
        Chunk* prev = c->prev;
        std::free(c);
        c = prev;
    }
}

// Save points: a count of applied steps, or one of these.
constexpr int NEVER = -1;    // no undo reaches the state the file holds
constexpr int PENDING = -2;  // saved in the middle of the open step: its end, unless touched after

struct Step {
    Chunk* last = nullptr;
    size_t bytes = 0;  // memory its chunks take
    PString<72> label;
    bool named = false;
    int line = 0;
    int col = 0;
    bool cellPlace = false;
    bool worksheet = false;
    bool replaced = false;
    bool values = false;  // a value changed (not only widths and formats)
    bool lost = false;    // its entries could not be kept
    std::vector<Handle> tables;

    bool holdsChange() const { return last != nullptr || worksheet || !tables.empty() || lost; }
    bool touches(Handle t) const { return std::find(tables.begin(), tables.end(), t) != tables.end(); }
};

struct TableSavePoint {
    Handle table;
    int saved;
    bool touchedAfterSave;  // with PENDING: the open step wrote it after the save
};

struct JournalState {
    int stepLimit = 0;
    size_t memoryLimit = size_t(64) << 20;

    bool active = false;
    std::deque<Step> steps;
    size_t applied = 0;
    size_t bytes = 0;  // memory of every step's chunks, the open one's included

    bool open = false;
    Step current;
    int pauses = 0;
    int recalculations = 0;
    bool recalcOutside = false;  // the running recalculation writes outside the history

    int worksheetSaved = 0;
    bool worksheetTouchedAfterSave = false;
    std::vector<TableSavePoint> tables;
};
JournalState st;

void freeStep(Step& s) {
    freeChunks(s.last);
    st.bytes -= s.bytes;
    s.last = nullptr;
    s.bytes = 0;
}

void clearAll() {
    for (Step& s : st.steps) freeStep(s);
    st.steps.clear();
    freeStep(st.current);
    st.current = Step{};
    st.open = false;
    st.applied = 0;
    st.tables.clear();
    PLEXO_ASSERT(st.bytes == 0);
    st.bytes = 0;
}

TableSavePoint* savePointOf(Handle t) {
    for (TableSavePoint& p : st.tables)
        if (p.table == t) return &p;
    return nullptr;
}

// Does a step between the save point and the present touch the thing? A save point out of reach, or one
// still waiting for the open step's end, counts as touched.
template <typename Touches>
bool touchedBetween(int saved, size_t present, Touches touches) {
    if (saved < 0) return true;
    size_t a = std::min(size_t(saved), present), b = std::max(size_t(saved), present);
    for (size_t i = a; i < b; ++i)
        if (touches(st.steps[i])) return true;
    return false;
}

bool touchesWorksheet(const Step& s) { return s.worksheet; }

// The oldest step goes: a save point at the state before it moves on to the state after it when the
// step left the thing alone, and is lost otherwise.
template <typename Touches>
int afterDroppingFront(int saved, const Step& front, Touches touches) {
    if (saved == 0) return touches(front) ? NEVER : 0;
    return saved > 0 ? saved - 1 : saved;
}

void dropOldest() {
    PLEXO_ASSERT(!st.steps.empty());
    Step& front = st.steps.front();
    st.worksheetSaved = afterDroppingFront(st.worksheetSaved, front, touchesWorksheet);
    for (TableSavePoint& p : st.tables)
        p.saved = afterDroppingFront(p.saved, front, [&](const Step& s) { return s.touches(p.table); });
    freeStep(front);
    st.steps.pop_front();
    if (st.applied > 0) --st.applied;
}

// The redo steps go: a save point among them comes back to the present when they left the thing alone.
template <typename Touches>
int afterDiscardingRedo(int saved, Touches touches) {
    if (saved <= int(st.applied)) return saved;
    return touchedBetween(saved, st.applied, touches) ? NEVER : int(st.applied);
}

void discardRedo() {
    if (st.applied == st.steps.size()) return;
    st.worksheetSaved = afterDiscardingRedo(st.worksheetSaved, touchesWorksheet);
    for (TableSavePoint& p : st.tables)
        p.saved = afterDiscardingRedo(p.saved, [&](const Step& s) { return s.touches(p.table); });
    while (st.steps.size() > st.applied) {
        freeStep(st.steps.back());
        st.steps.pop_back();
    }
}

// The open step changes something: the redo steps can no longer be reached.
void beginChange() {
    if (!st.current.holdsChange()) discardRedo();
}

// The open step can keep no entries: they go, and the history goes with them when the step ends.
void loseEntries() {
    beginChange();
    freeStep(st.current);
    st.current.lost = true;
}

// Room for n more bytes of entries in the open step, the oldest steps dropped for it when the history's
// memory would pass its limit. False when the step itself is too large.
bool makeRoom(size_t n) {
    Chunk* c = st.current.last;
    if (c && c->size - c->used >= n) return true;
    size_t size = c ? std::min(c->size * 2, MAX_CHUNK) : FIRST_CHUNK;
    size = std::max(size, n);
    const size_t cost = sizeof(Chunk) + size;
    while (st.bytes + cost > st.memoryLimit && st.applied > 0) dropOldest();
    if (st.bytes + cost > st.memoryLimit) return false;
    void* p = std::malloc(cost);
    while (!p && st.applied > 0) {
        dropOldest();
        p = std::malloc(cost);
    }
    if (!p) return false;
    Chunk* fresh = static_cast<Chunk*>(p);
    fresh->prev = c;
    fresh->size = size;
    fresh->used = 0;
    st.current.last = fresh;
    st.current.bytes += cost;
    st.bytes += cost;
    return true;
}

bool outside() { return st.recalculations > 0 && st.recalcOutside; }

// Walks a step's entries, newest first or oldest first. Within a chunk an entry's size is its last
// byte, so a chunk is read from its end; forwards, each chunk's entries are found that way first.
template <typename Visit>
void walkEntries(Step& s, bool backwards, Visit visit) {
    std::vector<Chunk*> chain;
    for (Chunk* c = s.last; c; c = c->prev) chain.push_back(c);
    if (!backwards) std::reverse(chain.begin(), chain.end());
    std::vector<size_t> ends;
    for (Chunk* c : chain) {
        uint8_t* d = c->data();
        ends.clear();
        for (size_t end = c->used; end > 0; end -= d[end - 1]) {
            PLEXO_ASSERT(d[end - 1] >= ENTRY_OVERHEAD && d[end - 1] <= end);
            ends.push_back(end);
        }
        if (!backwards) std::reverse(ends.begin(), ends.end());
        for (size_t end : ends) {
            size_t size = d[end - 1];
            visit(d + end - size, int(size));
        }
    }
}

uint32_t keyOf(const uint8_t* e) {
    uint32_t k;
    std::memcpy(&k, e + 1, 4);
    return k;
}

// The store's own entries.
void exchangeTableCell(uint32_t cell, uint8_t* bytes) {
    uint8_t now[paging::CELL_BYTES];
    paging::readCell(cell, now);
    paging::writeCell(cell, bytes);
    std::memcpy(bytes, now, sizeof now);
}

void exchangeEntry(uint8_t* e, int size, Exchange exchange) {
    Kind kind = Kind(e[0]);
    uint8_t* payload = e + 5;
    int length = size - ENTRY_OVERHEAD;
    switch (kind) {
        case Kind::TABLE_CELL:
            exchangeTableCell(keyOf(e), payload);
            return;
        case Kind::TABLE_WIDTH:
            tables::table_file::exchangeMinColumnWidth(keyOf(e), payload);
            return;
        default:
            if (exchange) exchange(kind, keyOf(e), payload, length);
            return;
    }
}

StepInfo infoOf(const Step& s) {
    StepInfo info;
    info.label = s.named ? s.label.view() : std::string_view("change");
    info.line = s.line;
    info.col = s.col;
    info.cellPlace = s.cellPlace;
    info.worksheet = s.worksheet;
    info.tables = !s.tables.empty();
    info.values = s.values;
    info.replaced = s.replaced;
    return info;
}

// The tables a step wrote take their changed flags from their save points.
void refreshTables(const Step& s) {
    for (Handle t : s.tables) {
        const TableSavePoint* p = savePointOf(t);
        bool changed =
            !p || touchedBetween(p->saved, st.applied, [&](const Step& x) { return x.touches(t); });
        tables::table_file::setModified(t, changed);
    }
    tables::table_file::refreshChangedFlag();
}

}  // namespace

void reset() {
    clearAll();
    st = JournalState{};
}

void setMemoryLimit(size_t bytes) { st.memoryLimit = bytes; }

void start(bool worksheetChanged, int steps) {
    clearAll();
    st.stepLimit = std::clamp(steps, 0, options::MAX_UNDO_STEPS);
    st.active = st.stepLimit > 0;
    st.worksheetSaved = worksheetChanged ? NEVER : 0;
    st.worksheetTouchedAfterSave = false;
}

void stop() {
    clearAll();
    st.active = false;
}

void restart(bool worksheetChanged) {
    if (!st.active) return;
    // The open step goes on from the worksheet read, under its name and from where its cursor was.
    const bool wasOpen = st.open;
    Step kept;
    kept.label = st.current.label;
    kept.named = st.current.named;
    kept.line = st.current.line;
    kept.col = st.current.col;
    clearAll();
    st.worksheetSaved = worksheetChanged ? NEVER : 0;
    st.worksheetTouchedAfterSave = false;
    if (wasOpen) {
        st.open = true;
        st.current = kept;
    }
}

bool active() { return st.active; }

void openStep(int line, int col) {
    if (!st.active || st.open) return;
    st.open = true;
    st.current = Step{};
    st.current.line = line;
    st.current.col = col;
}

void closeStep() {
    if (!st.open) return;
    st.open = false;
    Step s = st.current;
    st.current = Step{};
    if (!s.holdsChange()) {
        freeStep(s);
        return;
    }
    // beginChange has discarded the redo steps already.
    PLEXO_ASSERT(st.applied == st.steps.size());
    bool lost = s.lost;
    st.steps.push_back(s);
    ++st.applied;
    const int present = int(st.applied);
    if (st.worksheetSaved == PENDING) st.worksheetSaved = st.worksheetTouchedAfterSave ? NEVER : present;
    for (TableSavePoint& p : st.tables)
        if (p.saved == PENDING) p.saved = p.touchedAfterSave ? NEVER : present;
    // A step that lost its entries cannot be undone, nor anything before it.
    if (lost) {
        while (!st.steps.empty()) dropOldest();
        return;
    }
    while (st.steps.size() > size_t(st.stepLimit)) dropOldest();
}

bool stepOpen() { return st.open; }

bool stepChanged() { return st.open && st.current.holdsChange(); }

void nameStep(std::string_view label) {
    if (!st.open || st.current.named) return;
    st.current.label = label;
    st.current.named = true;
}

bool recording() { return st.open && st.pauses == 0 && !outside() && !st.current.lost; }

void note(Kind kind, uint32_t key, const void* bytes, int length) {
    PLEXO_ASSERT(length >= 0 && length <= MAX_PAYLOAD);
    if (!recording()) return;
    beginChange();
    const size_t size = size_t(length) + ENTRY_OVERHEAD;
    if (!makeRoom(size)) {
        loseEntries();
        return;
    }
    if (kind == Kind::TABLE_CELL) st.current.values = true;
    Chunk* c = st.current.last;
    uint8_t* e = c->data() + c->used;
    e[0] = uint8_t(kind);
    std::memcpy(e + 1, &key, 4);
    if (length > 0) std::memcpy(e + 5, bytes, size_t(length));
    e[size - 1] = uint8_t(size);
    c->used += size;
}

void touchWorksheet(int line, int col, bool value) {
    if (!st.open || st.pauses > 0 || outside()) return;
    beginChange();
    Step& s = st.current;
    s.worksheet = true;
    s.values = s.values || value;
    if (st.worksheetSaved == PENDING) st.worksheetTouchedAfterSave = true;
    if (line < 1 || col < 1) return;
    if (!s.cellPlace || line < s.line || (line == s.line && col < s.col)) {
        s.line = line;
        s.col = col;
        s.cellPlace = true;
    }
}

void touchTable(Handle table, bool wasModified) {
    if (!st.active || st.pauses > 0) return;
    TableSavePoint* p = savePointOf(table);
    if (!st.open || outside()) {
        // Written by no step (a recalculation by itself): no undo brings back what its file holds.
        if (p) p->saved = NEVER;
        else st.tables.push_back({table, NEVER, false});
        return;
    }
    if (!p) {
        // Its first write in this history: the file holds it as it was before this step, unless it had
        // changes already.
        st.tables.push_back({table, wasModified ? NEVER : int(st.applied), false});
        p = &st.tables.back();
    }
    beginChange();
    if (p->saved == PENDING) p->touchedAfterSave = true;
    if (!st.current.touches(table)) st.current.tables.push_back(table);
}

void worksheetReplaced() {
    if (!recording()) return;
    st.current.replaced = true;
}

bool worksheetWasReplaced() { return st.open && st.current.replaced; }

Pause::Pause() { ++st.pauses; }
Pause::~Pause() { --st.pauses; }

Recalculation::Recalculation() {
    if (st.recalculations++ == 0)
        st.recalcOutside = !(st.open && (st.current.holdsChange() || st.current.named));
}
Recalculation::~Recalculation() { --st.recalculations; }

void worksheetSaved() {
    if (!st.active) return;
    if (stepChanged()) {
        st.worksheetSaved = PENDING;
        st.worksheetTouchedAfterSave = false;
    } else {
        st.worksheetSaved = int(st.applied);
    }
}

void tableSaved(Handle table) {
    if (!st.active) return;
    TableSavePoint* p = savePointOf(table);
    if (!p) {
        st.tables.push_back({table, 0, false});
        p = &st.tables.back();
    }
    p->touchedAfterSave = false;
    p->saved = stepChanged() ? PENDING : int(st.applied);
}

bool canUndo() { return st.active && st.applied > 0; }
bool canRedo() { return st.active && st.applied < st.steps.size(); }

StepInfo undo(Exchange exchange) {
    PLEXO_ASSERT(canUndo());
    Pause pause;
    Step& s = st.steps[st.applied - 1];
    walkEntries(s, true, [&](uint8_t* e, int size) { exchangeEntry(e, size, exchange); });
    --st.applied;
    refreshTables(s);
    return infoOf(s);
}

StepInfo redo(Exchange exchange) {
    PLEXO_ASSERT(canRedo());
    Pause pause;
    Step& s = st.steps[st.applied];
    walkEntries(s, false, [&](uint8_t* e, int size) { exchangeEntry(e, size, exchange); });
    ++st.applied;
    refreshTables(s);
    return infoOf(s);
}

bool worksheetChanged() { return touchedBetween(st.worksheetSaved, st.applied, touchesWorksheet); }

int stepCount() { return int(st.steps.size()); }
int appliedCount() { return int(st.applied); }
size_t bytesUsed() { return st.bytes; }
size_t lastStepBytes() { return st.steps.empty() ? 0 : st.steps.back().bytes; }

}  // namespace journal
