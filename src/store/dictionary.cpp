// String dictionary (BT): entries and index nodes on the arena, runs of 1 to 3 nodes, path-based insertion.
//
// What the code keeps true between calls:
// - Either the dictionary is empty (root 0, levels 0, no sentinel: initialise found no room) or it has
//   1 <= levels <= MAX_LEVELS and the sentinel is the last entry of level 1 and the last node under root.
// - Level 1 is one chain of entries in strictly ascending plain order, no key empty or ending in a blank;
//   every level above is a chain of index nodes; a chain's run below an index node has 1 to 3 nodes (a run
//   reaching 4 is split before insert returns: into 2 and 2, or into 3 and 1 when the new node stands just
//   before the last one of its level), and an index node's bound is the last entry under it.
// - Every handle held in a node lies between unit 1 and the arena's low end: entries and index nodes are
//   taken from the low end only, and insertion proves their room before it links anything, so a split
//   never stops half done.
// - path[1..levels] is the node of each level the last search, first or next went through; cursor is the
//   entry next() continues from. Both are only meaningful until the next find or insert.
#include "store/dictionary.h"

#include <cstring>
#include <vector>

#include "base/check.h"
#include "base/pstring.h"

namespace dictionary {
namespace {

// Entry node, fields in this order: value (16 bits), next (handle), user (32 bits), key (length byte and
// characters), data length (16 bits), data bytes. Handles are 32 bits wide here, so an entry takes
// 13 + key length + data length bytes, rounded up by the arena to whole units.
constexpr size_t ENTRY_VALUE = 0;
constexpr size_t ENTRY_NEXT = 2;
constexpr size_t ENTRY_USER = 6;
constexpr size_t ENTRY_KEY = 10;
constexpr size_t ENTRY_OVERHEAD = 13;

// Index node, one arena unit: next, down (first node of the run below it stands for), bound (the entry
// with the largest key under it).
constexpr size_t INDEX_NEXT = 0;
constexpr size_t INDEX_DOWN = 4;
constexpr size_t INDEX_BOUND = 8;
constexpr size_t INDEX_BYTES = 16;

// Every run below the root has at least 2 nodes, so n entries need fewer than log2(n) + 2 levels; with
// 32-bit handles that stays far below this.
constexpr int MAX_LEVELS = 48;

struct DictionaryState {
    Handle root = 0;
    int levels = 0;
    Handle sentinel = 0;
    Handle path[MAX_LEVELS + 1] = {};  // path[level], 1-based: the node of each level the last walk went through
    Handle cursor = 0;                 // the entry last returned by first or next; 0 when the iteration is over
    PString<KEY_CAPACITY> searchKey;

    void reset() { *this = DictionaryState{}; }
};
DictionaryState state;

// A node handle as the links hold it: a block taken from the arena's low end.
bool validNode(Handle h) { return h >= 1 && h < arena::lowEnd(); }

uint16_t get16(Handle h, size_t at) {
    uint16_t v;
    std::memcpy(&v, arena::ptr(h) + at, sizeof v);
    return v;
}
void put16(Handle h, size_t at, uint16_t v) { std::memcpy(arena::ptr(h) + at, &v, sizeof v); }
uint32_t get32(Handle h, size_t at) {
    uint32_t v;
    std::memcpy(&v, arena::ptr(h) + at, sizeof v);
    return v;
}
void put32(Handle h, size_t at, uint32_t v) { std::memcpy(arena::ptr(h) + at, &v, sizeof v); }

// Level 1 is made of entries, the levels above of index nodes; their next fields sit at different places.
Handle nextOf(Handle node, int level) { return get32(node, level == 1 ? ENTRY_NEXT : INDEX_NEXT); }
void setNext(Handle node, int level, Handle next) {
    put32(node, level == 1 ? ENTRY_NEXT : INDEX_NEXT, next);
}

std::string_view entryKey(Handle e) {
    const uint8_t* p = arena::ptr(e) + ENTRY_KEY;
    return std::string_view(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Plain order with the sentinel above everything. Its stored key is 0xFF, but a typed text may start
// with that byte too (code page 437 gives it a glyph); such keys must still sort before the sentinel,
// or the walks would run off the end of the root run.
bool atLeast(Handle e, std::string_view k) {
    return e == state.sentinel || text::plainCompare(entryKey(e), k) >= 0;
}

// The search key: cut to the key capacity, then stripped of trailing blanks.
std::string_view prepareKey(std::string_view k) {
    state.searchKey.assign(k);
    text::trimRight(state.searchKey);
    return state.searchKey.view();
}

// Descends from the root to the first entry whose key is >= k, recording the path. The walk of each run
// stops inside it: a run's last node has the bound of the node above, and the root run ends at the
// sentinel.
Handle search(std::string_view k) {
    Handle node = state.root;
    for (int level = state.levels; level >= 2; --level) {
        PLEXO_ASSERT(validNode(node));
        while (!atLeast(get32(node, INDEX_BOUND), k)) {
            node = get32(node, INDEX_NEXT);
            PLEXO_ASSERT(validNode(node));  // a run ends at its bound: the walk never leaves it
        }
        state.path[level] = node;
        node = get32(node, INDEX_DOWN);
    }
    PLEXO_ASSERT(validNode(node));
    while (!atLeast(node, k)) {
        node = get32(node, ENTRY_NEXT);
        PLEXO_ASSERT(validNode(node));
    }
    state.path[1] = node;
    return node;
}

// True when `units` more units can be taken from the low end without reaching the high end's blocks.
bool fits(size_t units) {
    Handle lo = arena::lowEnd(), hi = arena::highEnd();
    return hi >= lo && units <= size_t(hi - lo);
}

// Takes a block whose room the caller has proved (see insert). The dictionary keeps its own margin of
// 2 KB rather than the arena's refusal below 1 KB: an entry stored with 2 KB free must succeed, and a
// split must never stop half done; the arena may still show its low-memory message.
Handle takeProved(size_t bytes) {
    arena::Allocation a = arena::allocLow(bytes);
    PLEXO_ASSERT(a.handle >= 1 && a.handle < arena::lowEnd() && arena::lowEnd() <= arena::highEnd());
    return a.handle;
}

Handle newIndex(Handle next, Handle down, Handle bound) {
    Handle h = takeProved(INDEX_BYTES);
    put32(h, INDEX_NEXT, next);
    put32(h, INDEX_DOWN, down);
    put32(h, INDEX_BOUND, bound);
    put32(h, 12, 0);
    return h;
}

// Links the new entry n in front of the successor found by the last search, splitting every run that
// reaches 4 nodes and carrying the split upwards; a split of the root run adds a level.
void linkIn(Handle n) {
    Handle s = state.path[1];
    for (int i = 1;; ++i) {
        setNext(n, i, s);
        bool handled = false;
        Handle up = 0;
        Handle start;
        if (i == state.levels) {
            if (state.root == s) {
                state.root = n;
                handled = true;
            }
            start = state.root;
        } else {
            up = state.path[i + 1];
            if (get32(up, INDEX_DOWN) == s) {
                put32(up, INDEX_DOWN, n);
                handled = true;
            }
            start = get32(up, INDEX_DOWN);
        }
        int count = 0;
        Handle second = 0, third = 0;
        for (Handle m = start; m != 0; m = nextOf(m, i)) {
            PLEXO_ASSERT(validNode(m));
            ++count;
            if (count == 2) second = m;
            if (count == 3) third = m;
            if (!handled && nextOf(m, i) == s) {
                setNext(m, i, n);
                handled = true;
            }
        }
        PLEXO_ASSERT(count >= 1 && count <= 4 && handled);
        if (count <= 3) return;

        // Two runs of 2: the 2nd node ends the first half, the 3rd starts the second. A node added just
        // before the last one of its level (an entry after every stored key, as a file's sorted entries
        // come in) ends a first half of 3 instead, so that entries added in order leave full runs behind
        // them rather than runs of 2, which would take half as many index nodes again.
        Handle fourth = nextOf(third, i);
        bool appended = third == n && (i == 1 ? fourth : get32(fourth, INDEX_BOUND)) == state.sentinel;
        Handle firstEnd = appended ? third : second;
        Handle secondStart = appended ? fourth : third;
        setNext(firstEnd, i, 0);
        Handle bound = i == 1 ? firstEnd : get32(firstEnd, INDEX_BOUND);
        if (i == state.levels) {
            PLEXO_ASSERT(state.levels < MAX_LEVELS);
            Handle a = newIndex(0, secondStart, state.sentinel);
            state.root = newIndex(a, start, bound);
            ++state.levels;
            return;
        }
        // The node above keeps the second half (and its bound); a new node in front of it takes the first.
        Handle a = newIndex(0, start, bound);
        put32(up, INDEX_DOWN, secondStart);
        n = a;
        s = up;
    }
}

// Collects the entries under the run at `start` into `entries`, checking the run lengths and the bounds;
// `last` receives the largest entry under the run.
bool checkRun(Handle start, int level, Handle& last, std::vector<Handle>& entries) {
    int count = 0;
    for (Handle m = start; m != 0; m = nextOf(m, level)) {
        if (m >= arena::lowEnd() || ++count > 3) return false;
        if (level == 1) {
            entries.push_back(m);
            last = m;
            continue;
        }
        Handle below = 0;
        if (!checkRun(get32(m, INDEX_DOWN), level - 1, below, entries)) return false;
        if (below != get32(m, INDEX_BOUND)) return false;
        last = below;
    }
    return count >= 1;
}

}  // namespace

void reset() { state.reset(); }

Image image() { return Image{state.root, state.levels, state.sentinel}; }

void restore(const Image& image) {
    state.reset();
    state.root = image.root;
    state.levels = image.levels;
    state.sentinel = image.sentinel;
}

bool initialise() {
    state.reset();
    // One unit holds the sentinel; without it the dictionary stays empty and refuses insertions.
    if (!fits(1)) return false;
    Handle s = takeProved(ENTRY_OVERHEAD + 1);
    put16(s, ENTRY_VALUE, 0);
    put32(s, ENTRY_NEXT, 0);
    put32(s, ENTRY_USER, 0);
    uint8_t* k = arena::ptr(s) + ENTRY_KEY;
    k[0] = 1;
    k[1] = 0xFF;
    put16(s, ENTRY_KEY + 2, 0);
    state.sentinel = s;
    state.root = s;
    state.levels = 1;
    state.path[1] = s;
    return true;
}

Handle find(std::string_view key) {
    if (state.root == 0) return 0;
    std::string_view k = prepareKey(key);
    if (k.empty()) return 0;
    Handle e = search(k);
    return e != state.sentinel && entryKey(e) == k ? e : 0;
}

InsertResult insert(std::string_view key, uint16_t value, uint16_t dataLength, const uint8_t* data) {
    if (state.root == 0) return {false, 0};
    // freeKB is already "whole kilobytes minus one", so below 1 means less than 2 KB free: the margin
    // that covers the entry and the index nodes of its splits.
    if (arena::freeKB() < 1) return {false, 0};
    std::string_view k = prepareKey(key);
    if (k.empty()) return {true, 0};
    Handle s = search(k);
    if (s != state.sentinel && entryKey(s) == k) return {true, s};

    // The 2 KB margin does not cover a large data block: check that the entry and up to levels + 1 new
    // index nodes really fit, so that no block ever reaches into the high end's memory.
    size_t entryBytes = ENTRY_OVERHEAD + k.size() + dataLength;
    size_t units = (entryBytes + arena::UNIT - 1) / arena::UNIT + size_t(state.levels) + 1;
    if (!fits(units) || state.levels >= MAX_LEVELS) return {false, 0};

    // The arena's own check may report low memory here; the room itself was proved above.
    Handle e = takeProved(entryBytes);
    put16(e, ENTRY_VALUE, value);
    put32(e, ENTRY_NEXT, 0);
    put32(e, ENTRY_USER, 0);
    uint8_t* p = arena::ptr(e) + ENTRY_KEY;
    p[0] = uint8_t(k.size());
    std::memcpy(p + 1, k.data(), k.size());
    put16(e, ENTRY_KEY + 1 + k.size(), dataLength);
    uint8_t* d = p + 1 + k.size() + 2;
    if (dataLength > 0) {
        if (data != nullptr) std::memcpy(d, data, dataLength);
        else std::memset(d, 0, dataLength);
    }
    linkIn(e);
    return {true, e};
}

Handle first() {
    if (state.root == 0) return 0;
    Handle node = state.root;
    for (int level = state.levels; level >= 2; --level) {
        state.path[level] = node;
        node = get32(node, INDEX_DOWN);
    }
    state.path[1] = node;
    state.cursor = node;
    return state.cursor;
}

Handle next() {
    if (state.cursor == 0) return 0;
    Handle n = get32(state.cursor, ENTRY_NEXT);
    if (n == 0) {
        // End of a run: climb to the first level with a following node, then down its first nodes.
        int level = 2;
        while (level <= state.levels && get32(state.path[level], INDEX_NEXT) == 0) ++level;
        if (level > state.levels) {
            state.cursor = 0;
            return 0;
        }
        n = get32(state.path[level], INDEX_NEXT);
        for (; level >= 2; --level) {
            state.path[level] = n;
            n = get32(n, INDEX_DOWN);
        }
    }
    state.path[1] = n;
    state.cursor = n;
    return n;
}

// The accessors check only that a handle names an entry at all (arena::ptr checks that it lies in the
// arena): a macro still reads its cells in the moment after its worksheet was given back.
uint16_t value(Handle h) {
    PLEXO_ASSERT(h != 0);
    return get16(h, ENTRY_VALUE);
}
void setValue(Handle h, uint16_t v) {
    PLEXO_ASSERT(h != 0);
    put16(h, ENTRY_VALUE, v);
}
uint32_t user(Handle h) {
    PLEXO_ASSERT(h != 0);
    return get32(h, ENTRY_USER);
}
void setUser(Handle h, uint32_t u) {
    PLEXO_ASSERT(h != 0);
    put32(h, ENTRY_USER, u);
}
std::string_view key(Handle h) {
    PLEXO_ASSERT(h != 0);
    return entryKey(h);
}

Data data(Handle h) {
    PLEXO_ASSERT(h != 0);
    const uint8_t* p = arena::ptr(h) + ENTRY_KEY;
    size_t at = ENTRY_KEY + 1 + p[0];
    return {arena::ptr(h) + at + 2, get16(h, at)};
}

uint8_t* mutableData(Handle h) {
    PLEXO_ASSERT(h != 0);
    return arena::ptr(h) + ENTRY_KEY + 1 + arena::ptr(h)[ENTRY_KEY] + 2;
}

int height() { return state.levels; }
Handle sentinel() { return state.sentinel; }

bool checkShape() {
    if (state.root == 0) return state.levels == 0 && state.sentinel == 0;
    if (state.levels < 1 || state.levels > MAX_LEVELS) return false;
    std::vector<Handle> entries;
    Handle last = 0;
    if (!checkRun(state.root, state.levels, last, entries)) return false;
    if (last != state.sentinel || entries.empty() || entries.back() != state.sentinel) return false;
    if (key(state.sentinel) != std::string_view("\xFF", 1)) return false;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        if (entries[i] == state.sentinel || key(entries[i]).empty()) return false;
        if (i > 0 && text::plainCompare(key(entries[i - 1]), key(entries[i])) >= 0) return false;
        if (key(entries[i]).back() == ' ') return false;
    }
    return true;
}

}  // namespace dictionary
