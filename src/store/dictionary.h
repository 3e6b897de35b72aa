// String dictionary (BT): each distinct cell text and formula kept once, in plain order, on the arena.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/arena.h"

// The dictionary is a tree of short runs. Level 1 chains every entry in ascending plain order; each
// higher level holds one 16-byte index node per run of the level below; the top level is the single root
// run. A run has 1 to 3 nodes and is split into two runs of 2 the moment it reaches 4, or into runs of 3
// and 1 when the node added stands just before the last one of its level (keys added in ascending order,
// as a worksheet file holds them, so fill their runs and need no more room than they took before the
// save). The last entry is always the sentinel, whose key is the single byte 0xFF and which sorts after
// every stored key.
//
// Entries are never deleted: they live until the next initialise, and their memory comes back when the
// arena is released to a mark taken before them.
//
// find, insert, first and next share one search path and one cursor, so an iteration must not be
// interleaved with find or insert.
namespace dictionary {

constexpr int KEY_CAPACITY = 255;

// Starts an empty dictionary (the sentinel only), abandoning every earlier entry. False when the arena
// has no unit left for the sentinel; the dictionary then holds nothing and refuses every insertion.
[[nodiscard]] bool initialise();

// Forgets everything without touching the arena (the dictionary holds nothing and refuses insertions
// until initialise): for a program reset, when the arena itself is emptied.
void reset();

// The entry whose key equals key without its trailing blanks (keys longer than 255 characters are cut to
// 255 first), or 0. An empty key gives 0.
Handle find(std::string_view key);

struct InsertResult {
    bool ok;
    Handle handle;
};
// Stores the key (trailing blanks removed) with its value word and data bytes, and returns its entry.
// A key already present returns that entry untouched: the first insertion wins. An empty key succeeds
// with handle 0. Fails (ok false, nothing changed, nothing shown; the caller reports it) when less than
// 2 KB of the arena is free (arena::freeKB() below 1), checked before anything else and so even for a key
// already present, or when the entry with its data would not fit in what is free. The user word of a new
// entry is 0 until its owner sets it. data may be null: the data bytes are then zeros, to be filled in
// place through mutableData.
[[nodiscard]] InsertResult insert(std::string_view key, uint16_t value, uint16_t dataLength = 0,
                    const uint8_t* data = nullptr);

// Iteration in ascending plain order: first gives the smallest entry, next the one after the last given,
// the sentinel last and then 0.
Handle first();
Handle next();

uint16_t value(Handle h);
void setValue(Handle h, uint16_t v);
uint32_t user(Handle h);
void setUser(Handle h, uint32_t u);
// The stored key (without trailing blanks). Valid until the arena is released below the entry.
std::string_view key(Handle h);

struct Data {
    const uint8_t* bytes;
    uint16_t length;
};
Data data(Handle h);
// The same bytes, writable in place (their length is fixed at insertion).
uint8_t* mutableData(Handle h);

// The whole dictionary as it stands, to be put back later (the history keeps a worksheet that a new one
// replaced): its entries stay in the arena, so that the image is its root, its height and its sentinel.
struct Image {
    Handle root;
    int levels;
    Handle sentinel;
};
Image image();
// Makes the image's dictionary the dictionary again; an iteration in progress ends.
void restore(const Image& image);

// Number of levels: 1 while the root run is a run of entries.
int height();
Handle sentinel();

// Walks the whole structure and checks its invariants: every run has 1 to 3 nodes, all entries are at
// level 1 in strictly ascending order with the sentinel last, each index node's bound is the last entry
// under it, and the root run ends at the sentinel. For tests and debugging.
[[nodiscard]] bool checkShape();

}  // namespace dictionary
