// Paging store (PG): the cell space of the tables, 8-byte cells kept in 64-cell pages in arena frames,
// the least recently used page written to the paging file when memory runs short.
#pragma once
#include <cstdint>

namespace paging {

constexpr int CELL_BYTES = 8;
constexpr int PAGE_CELLS = 64;
constexpr int PAGE_BYTES = CELL_BYTES * PAGE_CELLS;
constexpr uint32_t CELL_LIMIT = uint32_t(PAGE_CELLS) * 65536u;

// Empties the store: no page maps, no frames, failed flag off. An open paging file stays open and is
// reused as if empty. Called at the start of every turn of the main loop, after the arena was released.
void initialise();
// A fresh program: the paging file closed and removed as at exit, then initialise.
void reset();

// The 8 bytes of cell c; never written cells read as zeros. In the failed state every read gives the
// filler (0x08 and seven blanks).
void readCell(uint32_t c, void* cell);
// Changes cell c; dropped in the failed state.
void writeCell(uint32_t c, const void* cell);
// The cells of c's page from c on, for reading many neighbours with one page look-up: their bytes and
// how many there are (to the end of the page). The bytes stay valid until the next call into the store.
// nullptr (count 0) in the failed state.
const uint8_t* cellRun(uint32_t c, int& count);

// The same run for changing those cells: the page is marked changed. nullptr (count 0) in the failed
// state.
uint8_t* writableRun(uint32_t c, int& count);

// A paging failure has happened in this turn (the user has been told).
bool failed();

// At program end: closes the paging file (which has no name, and so goes with it) when it was opened.
void close();

// For tests and benchmarks: frames made in this turn, whether the paging file is open, and its handle.
int frameCount();
bool fileOpen();
int fileHandle();
// Walks the frame ring: every frame of this turn on it exactly once, linked both ways, each holding a page
// whose map entry names it. For tests and debugging.
[[nodiscard]] bool checkRing();

}  // namespace paging
