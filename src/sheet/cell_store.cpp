// Cell store (TB): the six-level radix tree of 32-word nodes on the arena.
#include "sheet/cell_store.h"

#include <cstring>

#include "base/check.h"
#include "sheet/history_internal.h"
#include "store/journal.h"

namespace sheet {
namespace {

constexpr int FANOUT = 32;
constexpr int LEVELS = 6;
constexpr size_t NODE_BYTES = FANOUT * sizeof(uint32_t);
constexpr size_t NODE_UNITS = NODE_BYTES / arena::UNIT;

// Reads go through a small direct-mapped table of leaves found before: a leaf covers 32 indexes of one
// plane, and formulas, the display and the file writers read their neighbours' cells. Nodes are never
// released while the tree exists and a leaf, once made, stays at its place, so an entry can only go stale
// when the tree is abandoned; clear and reset empty the table with the tree. Only leaves that exist are
// recorded.
constexpr int LEAF_CACHE = 256;
struct LeafSlot {
    uint32_t key = UINT32_MAX;  // plane << 10 | index >> 5; never a real key while unused
    Handle leaf = 0;
};

uint32_t leafKey(int plane, int index) { return uint32_t(plane) << 10 | uint32_t(index) >> 5; }
int leafSlot(uint32_t key) { return int((key ^ (key >> 10) * 31) & (LEAF_CACHE - 1)); }

// The tree's root (0 = no store: everything reads 0, writes are dropped), its node count and the leaves
// found last.
struct CellStoreState {
    Handle root = 0;
    int nodeCount = 0;
    LeafSlot leaves[LEAF_CACHE];
};
CellStoreState store;

// A walk never follows a missing link; arena::ptr checks that a link lies inside the arena.
uint32_t* slots(Handle node) {
    PLEXO_ASSERT(node != 0);
    return arena::at<uint32_t>(node);
}

// The 5-bit digit of the key pair for a level: levels 0..2 take the plane, 3..5 the index, each from
// bits 14..10, then 9..5, then 4..0.
int digit(int plane, int index, int level) {
    int key = level < 3 ? plane : index;
    int shift = 10 - 5 * (level % 3);
    return (key >> shift) & (FANOUT - 1);
}

bool validKey(int plane, int index) { return plane >= 0 && plane <= MAX_KEY && index >= 0 && index <= MAX_KEY; }

// True when `units` more units leave at least 1 KB free, so that the arena's allocation succeeds and
// shows nothing; a store that would go below that is dropped quietly instead (tryAllocLow alone would
// refuse it too, but only after showing the arena's message).
bool roomFor(size_t units) {
    int64_t left = int64_t(arena::highEnd()) - int64_t(arena::lowEnd()) - int64_t(units);
    return left >= 0 && left / 64 - 1 >= 1;
}

// A zero-filled node; callers have made sure with roomFor that it fits.
Handle newNode() {
    Handle h = arena::tryAllocLow(NODE_BYTES);
    PLEXO_ASSERT(h != 0);
    if (h == 0) return 0;
    std::memset(arena::ptr(h), 0, NODE_BYTES);
    ++store.nodeCount;
    return h;
}

// The node of the plane at level 3 (the first index level), or 0.
Handle planeNode(int plane) {
    Handle n = store.root;
    for (int level = 0; level < 3 && n != 0; ++level) n = slots(n)[digit(plane, 0, level)];
    return n;
}

}  // namespace

Handle cellStoreAlloc(size_t bytes) {
    size_t units = (bytes + arena::UNIT - 1) / arena::UNIT;
    if (!roomFor(units)) return 0;
    Handle h = arena::tryAllocLow(bytes);
    if (h == 0) return 0;
    std::memset(arena::ptr(h), 0, units * arena::UNIT);
    return h;
}

void cellStoreClear() { store = CellStoreState{}; }

bool cellStoreReset() {
    cellStoreClear();
    if (!roomFor(NODE_UNITS)) return false;
    store.root = newNode();
    return store.root != 0;
}

uint32_t cellStoreRead(int plane, int index) {
    if (store.root == 0 || !validKey(plane, index)) return 0;
    const uint32_t key = leafKey(plane, index);
    LeafSlot& cached = store.leaves[leafSlot(key)];
    if (cached.key == key) return slots(cached.leaf)[index & (FANOUT - 1)];
    Handle n = store.root;
    for (int level = 0; level < LEVELS - 1; ++level) {
        n = slots(n)[digit(plane, index, level)];
        if (n == 0) return 0;
    }
    cached.key = key;
    cached.leaf = n;
    return slots(n)[digit(plane, index, LEVELS - 1)];
}

void cellStoreLeaves(int plane, int index, int count, const uint32_t** out) {
    Handle top = store.root != 0 && validKey(plane, index) ? planeNode(plane) : 0;
    int run = index >> 5;
    Handle mid = 0;
    int midRun = -1;  // the runs of 1024 indexes that `mid` covers
    for (int i = 0; i < count; ++i, ++run) {
        out[i] = nullptr;
        if (top == 0 || run > (MAX_KEY >> 5)) continue;
        if (run >> 5 != midRun) {
            midRun = run >> 5;
            mid = slots(top)[midRun & 31];
        }
        if (mid == 0) continue;
        if (Handle leaf = slots(mid)[run & 31]) out[i] = slots(leaf);
    }
}

bool cellStoreWrite(int plane, int index, uint32_t value) {
    if (store.root == 0 || !validKey(plane, index)) return false;
    const uint32_t key = leafKey(plane, index);
    if (const LeafSlot& cached = store.leaves[leafSlot(key)]; cached.key == key) {
        uint32_t& word = slots(cached.leaf)[index & (FANOUT - 1)];
        if (word != value && journal::recording()) history::noteWord(plane, index, word);
        word = value;
        return true;
    }
    // Find how far the path exists; a zero needs no nodes, and the missing ones are made only when all fit.
    Handle n = store.root;
    int level = 0;
    for (; level < LEVELS - 1; ++level) {
        Handle child = slots(n)[digit(plane, index, level)];
        if (child == 0) break;
        n = child;
    }
    if (level < LEVELS - 1) {
        if (value == 0) return true;
        if (!roomFor(size_t(LEVELS - 1 - level) * NODE_UNITS)) return false;
        for (; level < LEVELS - 1; ++level) {
            Handle child = newNode();
            if (child == 0) return false;
            slots(n)[digit(plane, index, level)] = child;
            n = child;
        }
    }
    uint32_t& word = slots(n)[digit(plane, index, LEVELS - 1)];
    if (word != value && journal::recording()) history::noteWord(plane, index, word);
    word = value;
    return true;
}

int cellStoreNextIndex(int plane, int from) {
    if (store.root == 0 || plane < 0 || plane > MAX_KEY) return -1;
    Handle top = planeNode(plane);
    if (top == 0) return -1;
    int i = from < 0 ? 0 : from;
    while (i <= MAX_KEY) {
        Handle mid = slots(top)[(i >> 10) & 31];
        if (mid == 0) {
            i = ((i >> 10) + 1) << 10;
            continue;
        }
        Handle leaf = slots(mid)[(i >> 5) & 31];
        if (leaf == 0) {
            i = ((i >> 5) + 1) << 5;
            continue;
        }
        if (slots(leaf)[i & 31] != 0) return i;
        ++i;
    }
    return -1;
}

int cellStoreNodeCount() { return store.nodeCount; }

CellStoreImage cellStoreImage() { return CellStoreImage{store.root, store.nodeCount}; }

void cellStoreRestore(const CellStoreImage& image) {
    cellStoreClear();
    store.root = image.root;
    store.nodeCount = image.nodeCount;
}

}  // namespace sheet
