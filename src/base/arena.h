// Memory arena (SY): one block handed out in 16-byte units from both ends, given back only by marks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// A handle is the number of a block's first 16-byte unit; 0 means none.
using Handle = uint32_t;

namespace arena {

constexpr size_t UNIT = 16;
constexpr size_t DEFAULT_BYTES = size_t(64) << 20;
constexpr int MARK_DEPTH = 10;

// The arena's size given by the PLEXO_ARENA_KB setting: a whole number of KB from MIN_SETTING_KB to
// MAX_SETTING_KB, blanks around it allowed; nothing for an empty or absent setting, and also nothing with
// `valid` false for anything else.
constexpr size_t MIN_SETTING_KB = 64;
constexpr size_t MAX_SETTING_KB = size_t(4) << 20;  // 4 GiB
struct SizeSetting {
    bool valid = true;
    size_t bytes = 0;  // 0: none given, the default applies
};
SizeSetting sizeFromSetting(const char* text);

// Obtains the block of that size from the system (once; another size replaces it): false when the system
// has no room for it, and then the block held before stays. The program entry asks before it takes over
// the terminal, so that a start without the memory leaves the terminal as it was.
[[nodiscard]] bool obtain(size_t bytes);
// Obtains the block (once; a later call with another size replaces it) and empties it. Without room
// for it the program ends with a line on standard error.
void initArena(size_t bytes = DEFAULT_BYTES);

// Invariants: 1 <= lowEnd; highEnd < the block's unit count; every mark on the stack is an end value the
// same end held when it was pushed; unit 0 is never handed out, so handle 0 means none.

struct Allocation {
    Handle handle;
    bool ok;  // false: less than 1 KB left; the block was still taken but must not be used
};
// The allocation as the memory rules state it: the units are taken, then checkMemory; a false ok means
// the block must not be used (it stays taken until the next release).
[[nodiscard]] Allocation allocLow(size_t bytes);
[[nodiscard]] Allocation allocHigh(size_t bytes);
// The form every caller uses: the block's handle, or 0 when checkMemory failed, and then nothing was taken
// (the end is put back; the message has been shown).
[[nodiscard]] Handle tryAllocLow(size_t bytes);
[[nodiscard]] Handle tryAllocHigh(size_t bytes);

// Updates the low-memory condition and shows its message; false when less than 1 KB is left.
bool checkMemory();

// How the arena shows "out of memory, save and reload": the console installs it at start-up; without it
// the arena stays silent (tools, benchmarks).
using MessageHook = void (*)(std::string_view text);
void setMessageHook(MessageHook hook);
// Shows "out of memory, save and reload" through the hook: for callers whose work was refused quietly
// for want of memory (the worksheet's stores) and that must tell the user.
void reportOutOfMemory();
int32_t freeKB();
int32_t percentFree();
bool memoryLow();

void markLow();
void markHigh();
void releaseLow();
void releaseHigh();

// Counts the occasions on which units went back to the free space (a release, a refused try-allocation,
// a new block): while the count stays the same, a handle taken before still names the same bytes, so
// what a caller derived from a block's contents may be kept under the handle and the count.
uint32_t releaseCount();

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
