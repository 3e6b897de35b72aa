// Paging store (PG): page maps, the frame ring and the paging file.
//
// What the code keeps true between calls:
// - directory[i] is 0 or the handle of a page map of 256 entries, for pages 256 i .. 256 i + 255; an entry
//   is NEVER_USED (the page reads as zeros), IN_FILE (its bytes are in the paging file at page * 512), or
//   the handle of the frame that holds it, whose page field names that page back.
// - The frames form one ring through newer/older: every frame made in this turn is on it exactly once,
//   frames counts them, and head is 0 exactly when frames is 0, else the most recently used frame; the
//   head's newer is the least recently used one, the next to be reused.
// - A frame whose dirty flag is clear holds the same bytes as the paging file (or a page never used).
// - currentPage is -1 or the page held by currentFrame (= frame currentHandle); every operation that can
//   move or drop frames sets it back to -1 first.
// - Once failedFlag is set, nothing is read from or written to the frames until the next initialise.
// - fileHandle is -1 or the paging file, a file without a name in the paging directory: no other process
//   can reach it, and it goes with its handle, at exit or when the process is killed. It outlives turns.
// Frames and page maps are taken from the arena's low end and given back with it at the end of the turn.
#include "store/paging_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/arena.h"
#include "base/check.h"
#include "base/options.h"
#include "files/error_words.h"
#include "files/file_system.h"
#include "store/journal.h"
#include "store/store_hooks.h"

namespace paging {
namespace {

// Page-map entries: a frame handle, or one of these.
constexpr Handle NEVER_USED = 0xFFFFFFFFu;
constexpr Handle IN_FILE = 0;
constexpr int MAP_ENTRIES = 256;
constexpr int32_t MIN_FRAMES = 2;
constexpr int32_t CACHE_PERCENT = 20;

struct Frame {
    Handle newer;  // next more recently used frame; the head's newer is the least recently used
    Handle older;  // next less recently used frame
    uint16_t page;
    uint8_t dirty;
    uint8_t frameNumber;
    uint8_t pad[4];
    uint8_t cells[PAGE_BYTES];
};
static_assert(sizeof(Frame) == 16 + PAGE_BYTES, "the cells start on a unit boundary");

// What one turn builds: the page maps and the frames.
struct TurnState {
    Handle directory[MAP_ENTRIES] = {};
    Handle head = 0;
    int32_t currentPage = -1;
    Frame* currentFrame = nullptr;
    Handle currentHandle = 0;
    int currentOffset = 0;
    int frames = 0;
    bool failedFlag = false;
};

// The paging file, kept open from turn to turn once made.
struct FileState {
    int fileHandle = -1;
};

TurnState turn;
FileState file;

bool validFrame(Handle h) { return h >= 1 && h < arena::lowEnd(); }

Frame* frameAt(Handle h) {
    PLEXO_ASSERT(validFrame(h));
    return arena::at<Frame>(h);
}

// A frame's neighbours point back at it: what unlinking and inserting rely on.
bool linkedBothWays(Handle h) {
    const Frame* f = frameAt(h);
    return frameAt(f->newer)->older == h && frameAt(f->older)->newer == h;
}

void unlink(Handle h) {
    PLEXO_ASSERT(h != turn.head && turn.frames >= 2 && linkedBothWays(h));
    Frame* f = frameAt(h);
    frameAt(f->newer)->older = f->older;
    frameAt(f->older)->newer = f->newer;
}

// Puts frame h at the head of the ring (most recently used).
void insertAsHead(Handle h) {
    Frame* f = frameAt(h);
    if (turn.head == 0) {
        f->newer = f->older = h;
    } else {
        PLEXO_ASSERT(linkedBothWays(turn.head));
        Frame* top = frameAt(turn.head);
        Handle oldest = top->newer;
        f->older = turn.head;
        f->newer = oldest;
        top->newer = h;
        frameAt(oldest)->older = h;
    }
    turn.head = h;
}

void failPaging(bool memory) {
    turn.failedFlag = true;
    turn.currentPage = -1;
    turn.currentFrame = nullptr;
    if (memory) {
        store::showMessage("out of paging memory");
    } else {
        store::showMessage("paging disk full or error");
        store::showMessage("tables cannot be saved");
        store::showMessage("go to main menu");
    }
}

// Each session pages into a file of its own that has no name: two sessions paging in one directory, or a
// link planted under a paging file's name, cannot change what a session reads back from its pages.
bool openPagingFile() {
    if (file.fileHandle >= 0) return true;
    if (!store::macroActive()) {
        store::pagingNotice("Paging file open. !!! DO NOT CHANGE DISKETTE !!!");
        store::pagingNotice("!!! IF YOU DO YOU MAY LOSE IT!!!");
        store::showPleaseWait();
    }
    // The failure is told as the paging store's own ("paging disk full or error"), not as a file error.
    files::QuietErrors quiet;
    file.fileHandle = files::createUnnamedFile(files::hostPath(options::get().pagingDrive.view()));
    return file.fileHandle >= 0;
}

bool transfer(bool write, uint16_t page, uint8_t* bytes) {
    if (!openPagingFile()) return false;
    off_t offset = off_t(uint32_t(page) * uint32_t(PAGE_BYTES));
    int done = 0;
    while (done < PAGE_BYTES) {
        ssize_t n = write ? ::pwrite(file.fileHandle, bytes + done, PAGE_BYTES - done, offset + done)
                          : ::pread(file.fileHandle, bytes + done, PAGE_BYTES - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += int(n);
    }
    return true;
}

// Makes the page of cell c current; false when the store is (or has just become) failed.
bool makeCurrent(uint32_t c) {
    if (turn.failedFlag) return false;
    int32_t p = int32_t((c / PAGE_CELLS) & 0xFFFF);
    turn.currentOffset = int(c % PAGE_CELLS);
    if (p == turn.currentPage) return true;
    turn.currentPage = -1;
    Handle& mapHandle = turn.directory[p / MAP_ENTRIES];
    if (mapHandle == 0) {
        Handle h = arena::tryAllocLow(MAP_ENTRIES * sizeof(Handle));
        if (h == 0) {
            failPaging(true);
            return false;
        }
        Handle* fresh = arena::at<Handle>(h);
        for (int i = 0; i < MAP_ENTRIES; ++i) fresh[i] = NEVER_USED;
        mapHandle = h;
    }
    Handle* map = arena::at<Handle>(mapHandle);
    Handle e = map[p % MAP_ENTRIES];
    Handle fh = e;
    if (e == NEVER_USED || e == IN_FILE) {
        Frame* f = nullptr;
        if (turn.frames < MIN_FRAMES || arena::percentFree() > CACHE_PERCENT) {
            fh = arena::tryAllocLow(sizeof(Frame));
            if (fh == 0) {
                failPaging(true);
                return false;
            }
            f = frameAt(fh);
            ++turn.frames;
            f->frameNumber = uint8_t(turn.frames);
            f->dirty = 0;
            insertAsHead(fh);
        } else {
            PLEXO_ASSERT(turn.head != 0);
            fh = frameAt(turn.head)->newer;
            f = frameAt(fh);
            if (f->dirty) {
                if (!transfer(true, f->page, f->cells)) {
                    failPaging(false);
                    return false;
                }
                f->dirty = 0;
            }
            map = arena::at<Handle>(mapHandle);
            Handle* oldMap = arena::at<Handle>(turn.directory[f->page / MAP_ENTRIES]);
            PLEXO_ASSERT(oldMap[f->page % MAP_ENTRIES] == fh);  // the reused frame held its page
            oldMap[f->page % MAP_ENTRIES] = IN_FILE;
        }
        if (e == NEVER_USED) {
            // In 64-byte stores: the compiler would merge them into one rep stos, slow for a page this
            // small (the empty asm hides that the pieces follow each other).
            uint8_t* z = f->cells;
            for (int i = 0; i < PAGE_BYTES / 64; ++i, z += 64) {
                std::memset(z, 0, 64);
                asm("" : "+r"(z));
            }
            f->dirty = 1;
        } else {
            if (!transfer(false, uint16_t(p), f->cells)) {
                failPaging(false);
                return false;
            }
            f->dirty = 0;
        }
        f->page = uint16_t(p);
        map[p % MAP_ENTRIES] = fh;
    }
    PLEXO_ASSERT(frameAt(fh)->page == uint16_t(p));
    turn.currentPage = p;
    turn.currentHandle = fh;
    turn.currentFrame = frameAt(fh);
    if (fh != turn.head) {
        unlink(fh);
        insertAsHead(fh);
    }
    return true;
}

const uint8_t FILLER[CELL_BYTES] = {8, ' ', ' ', ' ', ' ', ' ', ' ', ' '};

}  // namespace

void initialise() { turn = TurnState{}; }

void reset() {
    close();
    file = FileState{};
    initialise();
}

void readCell(uint32_t c, void* cell) {
    if (!makeCurrent(c)) {
        std::memcpy(cell, FILLER, CELL_BYTES);
        return;
    }
    std::memcpy(cell, turn.currentFrame->cells + turn.currentOffset * CELL_BYTES, CELL_BYTES);
}

const uint8_t* cellRun(uint32_t c, int& count) {
    count = 0;
    if (!makeCurrent(c)) return nullptr;
    count = PAGE_CELLS - turn.currentOffset;
    return turn.currentFrame->cells + turn.currentOffset * CELL_BYTES;
}

uint8_t* writableRun(uint32_t c, int& count) {
    count = 0;
    if (!makeCurrent(c)) return nullptr;
    count = PAGE_CELLS - turn.currentOffset;
    turn.currentFrame->dirty = 1;
    return turn.currentFrame->cells + turn.currentOffset * CELL_BYTES;
}

void writeCell(uint32_t c, const void* cell) {
    if (!makeCurrent(c)) return;
    uint8_t* at = turn.currentFrame->cells + turn.currentOffset * CELL_BYTES;
    // A change the user makes in a step: what the cell held goes into the step.
    if (journal::recording() && std::memcmp(at, cell, CELL_BYTES) != 0)
        journal::note(journal::Kind::TABLE_CELL, c, at, CELL_BYTES);
    std::memcpy(at, cell, CELL_BYTES);
    turn.currentFrame->dirty = 1;
}

bool failed() { return turn.failedFlag; }

void close() {
    if (file.fileHandle < 0) return;
    ::close(file.fileHandle);
    file.fileHandle = -1;
}

int frameCount() { return turn.frames; }
bool fileOpen() { return file.fileHandle >= 0; }
int fileHandle() { return file.fileHandle; }

bool checkRing() {
    if (turn.head == 0) return turn.frames == 0;
    if (!validFrame(turn.head)) return false;
    int seen = 0;
    Handle h = turn.head;
    do {
        if (!validFrame(h) || ++seen > turn.frames) return false;
        const Frame* f = arena::at<Frame>(h);
        if (!validFrame(f->older) || arena::at<Frame>(f->older)->newer != h) return false;
        // Every frame holds a page whose map entry names it.
        Handle map = turn.directory[f->page / MAP_ENTRIES];
        if (map == 0 || arena::at<Handle>(map)[f->page % MAP_ENTRIES] != h) return false;
        h = f->older;
    } while (h != turn.head);
    return seen == turn.frames;
}

}  // namespace paging
