// Cell store (TB): the sparse table of planes that holds the column settings and every cell word.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/arena.h"

// A fixed-depth radix tree of six levels on the arena maps a key pair (plane, index), both 15-bit
// non-negative numbers, to a 32-bit word; a missing entry reads as 0. Each node is an array of 32 words,
// zero-filled when created. The first three levels take the 5-bit digits of the plane (bits 14..10, 9..5,
// 4..0), the last three those of the index. Nodes are never released while the worksheet exists: memory
// stays proportional to the occupied area.
namespace sheet {

constexpr int WIDTH_PLANE = 0;   // index col: display width of the col, 1..72
constexpr int START_PLANE = 1;   // index col: x offset of the col's first character from col 1
constexpr int FORMAT_PLANE = 2;  // index col: format word of the col, 0 = the global default
constexpr int FIRST_CELL_PLANE = 3;  // plane col + 2, index line: the cell word of (line, col)
constexpr int MAX_KEY = 0x7FFF;

// Forgets the tree without touching the arena (its nodes may already be gone with it): the store reads
// as all zero and drops every write until the next cellStoreReset.
void cellStoreClear();
// Abandons the old tree and makes a new empty root node. False when the arena has no room for it; the
// store then reads as all zero and drops every write.
[[nodiscard]] bool cellStoreReset();
// The word at (plane, index); 0 when any node on the path is missing. Keys outside 0..32767 read 0.
uint32_t cellStoreRead(int plane, int index);
// Writes the word; while a step of the history records, a word that changes is noted first. A 0 where
// the path is incomplete creates nothing. A non-zero word creates the missing
// nodes; when one cannot be allocated the write is dropped (false) and nothing is shown. Keys outside
// 0..32767 are dropped.
[[nodiscard]] bool cellStoreWrite(int plane, int index, uint32_t value);
// The leaves of `count` consecutive runs of 32 indexes of the plane, from the one holding `index`: out[i]
// points at the 32 words of the indexes (index & ~31) + 32 i .. + 31, in order, or is nullptr when no node
// on the path exists (all 32 read 0); runs beyond index 32767 get nullptr. The words stay where they are
// while the tree exists, so the pointers hold until the next cellStoreClear or cellStoreReset, and a write
// through cellStoreWrite shows in them.
void cellStoreLeaves(int plane, int index, int count, const uint32_t** out);
// The smallest index >= from with a non-zero word in the plane, or -1. Skips missing subtrees whole.
int cellStoreNextIndex(int plane, int from);
// A zero-filled block for a cell record, or 0 when taking it would leave less than 1 KB free (the store
// is then dropped quietly).
[[nodiscard]] Handle cellStoreAlloc(size_t bytes);
// Nodes created since the last reset, the root included (for tests and the memory benchmark).
int cellStoreNodeCount();

// The tree as it stands, to be put back later (the history keeps a worksheet that a new one replaced):
// its nodes stay in the arena, so that the image is its root and its node count.
struct CellStoreImage {
    Handle root;
    int nodeCount;
};
CellStoreImage cellStoreImage();
void cellStoreRestore(const CellStoreImage& image);

}  // namespace sheet
