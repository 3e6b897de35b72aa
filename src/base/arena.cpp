// Memory arena (SY): allocation from both ends, marks, and the low-memory condition.
#include "base/arena.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/check.h"

namespace arena {
namespace {
uint8_t* base = nullptr;
size_t baseBytes = 0;
Handle low = 0;
Handle high = 0;
Handle marks[MARK_DEPTH];
int markCount = 0;
int32_t initialFree = 1;
bool lowFlag = false;
bool warnArmed = false;
uint32_t releases = 0;
const char* const OUT_OF_MEMORY = "out of memory, save and reload";
MessageHook messageHook = nullptr;

void showOutOfMemory() {
    if (messageHook) messageHook(OUT_OF_MEMORY);
}

// Saturates, so that an absurd request can never wrap round to a small one.
constexpr Handle NO_UNIT = 0xFFFFFFFFu;
Handle unitsFor(size_t bytes) {
    size_t units = bytes / UNIT + (bytes % UNIT != 0);
    return units > NO_UNIT ? NO_UNIT : Handle(units);
}
}  // namespace

SizeSetting sizeFromSetting(const char* text) {
    SizeSetting result;
    if (text == nullptr) return result;
    std::string_view t(text);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.empty()) return result;
    size_t kb = 0;
    for (char c : t) {
        if (c < '0' || c > '9' || kb > MAX_SETTING_KB) return SizeSetting{false, 0};
        kb = kb * 10 + size_t(c - '0');
    }
    if (kb < MIN_SETTING_KB || kb > MAX_SETTING_KB) return SizeSetting{false, 0};
    result.bytes = kb << 10;
    return result;
}

namespace {
// The block comes zero-filled from the system, page by page as it is first touched; large pages where the
// system gives them, so that filling a worksheet takes few page faults.
uint8_t* obtainBlock(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    (void)madvise(p, bytes, MADV_HUGEPAGE);  // only a hint: without it the block works the same
    return static_cast<uint8_t*>(p);
}
}  // namespace

bool obtain(size_t bytes) {
    if (bytes < 4 * UNIT) bytes = 4 * UNIT;
    if (base != nullptr && baseBytes == bytes) return true;
    uint8_t* block = obtainBlock(bytes);
    if (block == nullptr) return false;
    if (base != nullptr) munmap(base, baseBytes);
    base = block;
    baseBytes = bytes;
    ++releases;
    return true;
}

void initArena(size_t bytes) {
    if (bytes < 4 * UNIT) bytes = 4 * UNIT;
    if (!obtain(bytes)) {
        std::fputs("Plexo: cannot obtain its memory\n", stderr);
        std::exit(1);
    }
    // Unit 0 stays unused so that handle 0 can mean "none".
    ++releases;
    low = 1;
    high = Handle(bytes / UNIT) - 1;
    markCount = 0;
    lowFlag = false;
    warnArmed = false;
    initialFree = freeKB();
    if (initialFree <= 0) initialFree = 1;
}

int32_t freeKB() {
    if (high < low) return -1;
    return int32_t((high - low) / 64) - 1;
}

int32_t percentFree() { return int32_t(int64_t(freeKB()) * 100 / initialFree); }

bool memoryLow() { return lowFlag; }

bool checkMemory() {
    int32_t kb = freeKB();
    if (kb < 5) {
        lowFlag = true;
        if (warnArmed) {
            warnArmed = false;
            showOutOfMemory();
        }
    } else {
        lowFlag = false;
        warnArmed = true;
    }
    if (kb < 1) {
        showOutOfMemory();
        return false;
    }
    return true;
}

Allocation allocLow(size_t bytes) {
    Handle h = low;
    Handle units = unitsFor(bytes);
    low = units > NO_UNIT - low ? NO_UNIT : low + units;
    return {h, checkMemory()};
}

Allocation allocHigh(size_t bytes) {
    // A request larger than everything below the high end leaves it at 0, below lowEnd, so that the
    // check fails; subtracting would wrap round to a huge unit number that looks like free memory.
    Handle units = unitsFor(bytes);
    high = units > high ? 0 : high - units;
    return {high, checkMemory()};
}

Handle tryAllocLow(size_t bytes) {
    Handle before = low;
    Allocation a = allocLow(bytes);
    if (a.ok) return a.handle;
    low = before;
    ++releases;
    return 0;
}

Handle tryAllocHigh(size_t bytes) {
    Handle before = high;
    Allocation a = allocHigh(bytes);
    if (a.ok) return a.handle;
    high = before;
    ++releases;
    return 0;
}

void setMessageHook(MessageHook hook) { messageHook = hook; }
void reportOutOfMemory() { showOutOfMemory(); }

// Callers never nest deeper than the stack (the memory rules): a deeper mark or a release without a
// mark is a fault of the caller.
void markLow() {
    PLEXO_ASSERT(markCount < MARK_DEPTH);
    if (markCount < MARK_DEPTH) marks[markCount++] = low;
}
void markHigh() {
    PLEXO_ASSERT(markCount < MARK_DEPTH);
    if (markCount < MARK_DEPTH) marks[markCount++] = high;
}
void releaseLow() {
    PLEXO_ASSERT(markCount > 0);
    if (markCount > 0) low = marks[--markCount];
    ++releases;
}
void releaseHigh() {
    PLEXO_ASSERT(markCount > 0);
    if (markCount > 0) high = marks[--markCount];
    ++releases;
}

uint32_t releaseCount() { return releases; }

uint8_t* ptr(Handle h) {
    PLEXO_ASSERT(base != nullptr && size_t(h) * UNIT <= baseBytes);
    return base + size_t(h) * UNIT;
}

void freeMemoryText(char out[5]) {
    int32_t kb = freeKB();
    int value = kb > 999 ? int(kb / 1024 > 999 ? 999 : kb / 1024) : int(kb < -99 ? -99 : kb);
    char text[16];
    std::snprintf(text, sizeof text, "%3d%c", value, kb > 999 ? 'M' : 'k');
    std::memcpy(out, text, 5);
}

Handle lowEnd() { return low; }
Handle highEnd() { return high; }

}  // namespace arena
