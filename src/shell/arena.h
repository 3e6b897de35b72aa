// Memory arena (SY): one block handed out in 16-byte units from both ends, given back only by marks.
#pragma once
#include <cstddef>
#include <cstdint>

// A handle is the number of a block's first 16-byte unit; 0 means none.
using Handle = uint32_t;

namespace arena {

constexpr size_t UNIT = 16;
constexpr size_t DEFAULT_BYTES = size_t(64) << 20;
constexpr int MARK_DEPTH = 10;

// Obtains the block (once; a later call with another size replaces it) and empties it.
void initArena(size_t bytes = DEFAULT_BYTES);

struct Allocation {
    Handle handle;
    bool ok;  // false: less than 1 KB left; the block was still taken but must not be used
};
Allocation allocLow(size_t bytes);
Allocation allocHigh(size_t bytes);

// Updates the low-memory condition and shows its message; false when less than 1 KB is left.
bool checkMemory();
int32_t freeKB();
int32_t percentFree();
bool memoryLow();

void markLow();
void markHigh();
void releaseLow();
void releaseHigh();

// The bytes of a block.
uint8_t* ptr(Handle h);
template <typename T>
T* at(Handle h) { return reinterpret_cast<T*>(ptr(h)); }

// The free-memory text of the title lines: "NNNk" up to 999 KB, "NNNM" above, right-aligned in 4.
void freeMemoryText(char out[5]);

// Low-level state, for tests and for the few callers that look at the ends directly.
Handle lowEnd();
Handle highEnd();

}  // namespace arena
