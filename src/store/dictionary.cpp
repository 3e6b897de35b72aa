// String dictionary (BT): entries and index nodes on the arena, runs of 1 to 3 nodes, path-based insertion.
#include "store/dictionary.h"

#include <cstring>
#include <vector>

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

Handle root = 0;
int levels = 0;
Handle sentinelEntry = 0;
Handle path[MAX_LEVELS + 1];  // path[level], 1-based: the node of each level the last walk went through
Handle cursor = 0;            // the entry last returned by first or next; 0 when the iteration is over
PString<KEY_CAPACITY> searchKey;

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
    return e == sentinelEntry || text::plainCompare(entryKey(e), k) >= 0;
}

// The search key: cut to the key capacity, then stripped of trailing blanks.
std::string_view prepareKey(std::string_view k) {
    searchKey.assign(k);
    text::trimRight(searchKey);
    return searchKey.view();
}

// Descends from the root to the first entry whose key is >= k, recording the path. The walk of each run
// stops inside it: a run's last node has the bound of the node above, and the root run ends at the
// sentinel.
Handle search(std::string_view k) {
    Handle node = root;
    for (int level = levels; level >= 2; --level) {
        while (!atLeast(get32(node, INDEX_BOUND), k)) node = get32(node, INDEX_NEXT);
        path[level] = node;
        node = get32(node, INDEX_DOWN);
    }
    while (!atLeast(node, k)) node = get32(node, ENTRY_NEXT);
    path[1] = node;
    return node;
}

// True when `units` more units can be taken from the low end without reaching the high end's blocks.
bool fits(size_t units) {
    Handle lo = arena::lowEnd(), hi = arena::highEnd();
    return hi >= lo && units <= size_t(hi - lo);
}

Handle newIndex(Handle next, Handle down, Handle bound) {
    Handle h = arena::allocLow(INDEX_BYTES).handle;  // room was proved by the caller
    put32(h, INDEX_NEXT, next);
    put32(h, INDEX_DOWN, down);
    put32(h, INDEX_BOUND, bound);
    put32(h, 12, 0);
    return h;
}

// Links the new entry n in front of the successor found by the last search, splitting every run that
// reaches 4 nodes and carrying the split upwards; a split of the root run adds a level.
void linkIn(Handle n) {
    Handle s = path[1];
    for (int i = 1;; ++i) {
        setNext(n, i, s);
        bool handled = false;
        Handle up = 0;
        Handle start;
        if (i == levels) {
            if (root == s) {
                root = n;
                handled = true;
            }
            start = root;
        } else {
            up = path[i + 1];
            if (get32(up, INDEX_DOWN) == s) {
                put32(up, INDEX_DOWN, n);
                handled = true;
            }
            start = get32(up, INDEX_DOWN);
        }
        int count = 0;
        Handle second = 0, third = 0;
        for (Handle m = start; m != 0; m = nextOf(m, i)) {
            ++count;
            if (count == 2) second = m;
            if (count == 3) third = m;
            if (!handled && nextOf(m, i) == s) {
                setNext(m, i, n);
                handled = true;
            }
        }
        if (count <= 3) return;

        // Two runs of 2: the 2nd node ends the first half, the 3rd starts the second.
        setNext(second, i, 0);
        Handle bound = i == 1 ? second : get32(second, INDEX_BOUND);
        if (i == levels) {
            Handle a = newIndex(0, third, sentinelEntry);
            root = newIndex(a, start, bound);
            ++levels;
            return;
        }
        // The node above keeps the second half (and its bound); a new node in front of it takes the first.
        Handle a = newIndex(0, start, bound);
        put32(up, INDEX_DOWN, third);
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

bool initialise() {
    root = 0;
    levels = 0;
    sentinelEntry = 0;
    cursor = 0;
    // One unit holds the sentinel; without it the dictionary stays empty and refuses insertions.
    if (!fits(1)) return false;
    Handle s = arena::allocLow(ENTRY_OVERHEAD + 1).handle;
    put16(s, ENTRY_VALUE, 0);
    put32(s, ENTRY_NEXT, 0);
    put32(s, ENTRY_USER, 0);
    uint8_t* k = arena::ptr(s) + ENTRY_KEY;
    k[0] = 1;
    k[1] = 0xFF;
    put16(s, ENTRY_KEY + 2, 0);
    sentinelEntry = s;
    root = s;
    levels = 1;
    path[1] = s;
    return true;
}

Handle find(std::string_view key) {
    if (root == 0) return 0;
    std::string_view k = prepareKey(key);
    if (k.empty()) return 0;
    Handle e = search(k);
    return e != sentinelEntry && entryKey(e) == k ? e : 0;
}

InsertResult insert(std::string_view key, uint16_t value, uint16_t dataLength, const uint8_t* data) {
    if (root == 0) return {false, 0};
    // freeKB is already "whole kilobytes minus one", so below 1 means less than 2 KB free: the margin
    // that covers the entry and the index nodes of its splits.
    if (arena::freeKB() < 1) return {false, 0};
    std::string_view k = prepareKey(key);
    if (k.empty()) return {true, 0};
    Handle s = search(k);
    if (s != sentinelEntry && entryKey(s) == k) return {true, s};

    // The 2 KB margin does not cover a large data block: check that the entry and up to levels + 1 new
    // index nodes really fit, so that no block ever reaches into the high end's memory.
    size_t entryBytes = ENTRY_OVERHEAD + k.size() + dataLength;
    size_t units = (entryBytes + arena::UNIT - 1) / arena::UNIT + size_t(levels) + 1;
    if (!fits(units) || levels >= MAX_LEVELS) return {false, 0};

    // The arena's own check may report low memory here; the room itself was proved above.
    Handle e = arena::allocLow(entryBytes).handle;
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
    if (root == 0) return 0;
    Handle node = root;
    for (int level = levels; level >= 2; --level) {
        path[level] = node;
        node = get32(node, INDEX_DOWN);
    }
    path[1] = node;
    cursor = node;
    return cursor;
}

Handle next() {
    if (cursor == 0) return 0;
    Handle n = get32(cursor, ENTRY_NEXT);
    if (n == 0) {
        // End of a run: climb to the first level with a following node, then down its first nodes.
        int level = 2;
        while (level <= levels && get32(path[level], INDEX_NEXT) == 0) ++level;
        if (level > levels) {
            cursor = 0;
            return 0;
        }
        n = get32(path[level], INDEX_NEXT);
        for (; level >= 2; --level) {
            path[level] = n;
            n = get32(n, INDEX_DOWN);
        }
    }
    path[1] = n;
    cursor = n;
    return n;
}

uint16_t value(Handle h) { return get16(h, ENTRY_VALUE); }
void setValue(Handle h, uint16_t v) { put16(h, ENTRY_VALUE, v); }
uint32_t user(Handle h) { return get32(h, ENTRY_USER); }
void setUser(Handle h, uint32_t u) { put32(h, ENTRY_USER, u); }
std::string_view key(Handle h) { return entryKey(h); }

Data data(Handle h) {
    const uint8_t* p = arena::ptr(h) + ENTRY_KEY;
    size_t at = ENTRY_KEY + 1 + p[0];
    return {arena::ptr(h) + at + 2, get16(h, at)};
}

uint8_t* mutableData(Handle h) { return arena::ptr(h) + ENTRY_KEY + 1 + arena::ptr(h)[ENTRY_KEY] + 2; }

int height() { return levels; }
Handle sentinel() { return sentinelEntry; }

bool checkShape() {
    if (root == 0) return levels == 0 && sentinelEntry == 0;
    if (levels < 1 || levels > MAX_LEVELS) return false;
    std::vector<Handle> entries;
    Handle last = 0;
    if (!checkRun(root, levels, last, entries)) return false;
    if (last != sentinelEntry || entries.empty() || entries.back() != sentinelEntry) return false;
    if (key(sentinelEntry) != std::string_view("\xFF", 1)) return false;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        if (entries[i] == sentinelEntry || key(entries[i]).empty()) return false;
        if (i > 0 && text::plainCompare(key(entries[i - 1]), key(entries[i])) >= 0) return false;
        if (key(entries[i]).back() == ' ') return false;
    }
    return true;
}

}  // namespace dictionary
