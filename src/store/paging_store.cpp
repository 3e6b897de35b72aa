// Paging store (PG): page maps, the frame ring and the paging file.
#include "store/paging_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/messages.h"
#include "files/file_system.h"
#include "files/temporary_file.h"
#include "macro/macro_state.h"
#include "base/arena.h"
#include "base/options.h"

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

Handle directory[MAP_ENTRIES];
Handle head = 0;
int32_t currentPage = -1;
Frame* currentFrame = nullptr;
Handle currentHandle = 0;
int currentOffset = 0;
int frames = 0;
bool failedFlag = false;
int fileHandle = -1;
std::string path;

Frame* frameAt(Handle h) { return arena::at<Frame>(h); }

void unlink(Handle h) {
    Frame* f = frameAt(h);
    frameAt(f->newer)->older = f->older;
    frameAt(f->older)->newer = f->newer;
}

// Puts frame h at the head of the ring (most recently used).
void insertAsHead(Handle h) {
    Frame* f = frameAt(h);
    if (head == 0) {
        f->newer = f->older = h;
    } else {
        Frame* top = frameAt(head);
        Handle oldest = top->newer;
        f->older = head;
        f->newer = oldest;
        top->newer = h;
        frameAt(oldest)->older = h;
    }
    head = h;
}

void failPaging(bool memory) {
    failedFlag = true;
    currentPage = -1;
    currentFrame = nullptr;
    if (memory) {
        console::showMessage("out of paging memory");
    } else {
        console::showMessage("paging disk full or error");
        console::showMessage("tables cannot be saved");
        console::showMessage("go to main menu");
    }
}

// The paging file's absolute path, so that changing the current directory later does not lose it.
std::string buildPath() {
    std::string dir = files::hostPath(options::get().pagingDrive.view());
    if (dir.empty() || dir[0] != '/') {
        std::string here;
        if (files::currentDirectory(here)) {
            if (here.empty() || here.back() != '/') here += '/';
            dir = here + dir;
        }
    }
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + PAGING_FILE_NAME;
}

bool openPagingFile() {
    if (fileHandle >= 0) return true;
    if (!macro::macroRunning && !macro::learnMode) {
        console::showMessage("Paging file open. !!! DO NOT CHANGE DISKETTE !!!");
        console::showMessage("!!! IF YOU DO YOU MAY LOSE IT!!!");
        console::showPleaseWait();
    }
    path = buildPath();
    fileHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fileHandle < 0) return false;
    files::registerTemporaryFile(path.c_str());
    return true;
}

bool transfer(bool write, uint16_t page, uint8_t* bytes) {
    if (!openPagingFile()) return false;
    off_t offset = off_t(uint32_t(page) * uint32_t(PAGE_BYTES));
    int done = 0;
    while (done < PAGE_BYTES) {
        ssize_t n = write ? ::pwrite(fileHandle, bytes + done, PAGE_BYTES - done, offset + done)
                          : ::pread(fileHandle, bytes + done, PAGE_BYTES - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += int(n);
    }
    return true;
}

// Makes the page of cell c current; false when the store is (or has just become) failed.
bool makeCurrent(uint32_t c) {
    if (failedFlag) return false;
    int32_t p = int32_t((c / PAGE_CELLS) & 0xFFFF);
    currentOffset = int(c % PAGE_CELLS);
    if (p == currentPage) return true;
    currentPage = -1;
    Handle& mapHandle = directory[p / MAP_ENTRIES];
    if (mapHandle == 0) {
        arena::Allocation a = arena::allocLow(MAP_ENTRIES * sizeof(Handle));
        if (!a.ok) {
            failPaging(true);
            return false;
        }
        Handle* fresh = arena::at<Handle>(a.handle);
        for (int i = 0; i < MAP_ENTRIES; ++i) fresh[i] = NEVER_USED;
        mapHandle = a.handle;
    }
    Handle* map = arena::at<Handle>(mapHandle);
    Handle e = map[p % MAP_ENTRIES];
    Handle fh = e;
    if (e == NEVER_USED || e == IN_FILE) {
        Frame* f = nullptr;
        if (frames < MIN_FRAMES || arena::percentFree() > CACHE_PERCENT) {
            arena::Allocation a = arena::allocLow(sizeof(Frame));
            if (!a.ok) {
                failPaging(true);
                return false;
            }
            fh = a.handle;
            f = frameAt(fh);
            ++frames;
            f->frameNumber = uint8_t(frames);
            f->dirty = 0;
            insertAsHead(fh);
        } else {
            fh = frameAt(head)->newer;
            f = frameAt(fh);
            if (f->dirty) {
                if (!transfer(true, f->page, f->cells)) {
                    failPaging(false);
                    return false;
                }
                f->dirty = 0;
            }
            map = arena::at<Handle>(mapHandle);
            arena::at<Handle>(directory[f->page / MAP_ENTRIES])[f->page % MAP_ENTRIES] = IN_FILE;
        }
        if (e == NEVER_USED) {
            std::memset(f->cells, 0, PAGE_BYTES);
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
    currentPage = p;
    currentHandle = fh;
    currentFrame = frameAt(fh);
    if (fh != head) {
        unlink(fh);
        insertAsHead(fh);
    }
    return true;
}

const uint8_t FILLER[CELL_BYTES] = {8, ' ', ' ', ' ', ' ', ' ', ' ', ' '};

}  // namespace

void initialise() {
    for (Handle& h : directory) h = 0;
    head = 0;
    currentPage = -1;
    currentFrame = nullptr;
    currentHandle = 0;
    currentOffset = 0;
    frames = 0;
    failedFlag = false;
}

void readCell(uint32_t c, void* cell) {
    if (!makeCurrent(c)) {
        std::memcpy(cell, FILLER, CELL_BYTES);
        return;
    }
    std::memcpy(cell, currentFrame->cells + currentOffset * CELL_BYTES, CELL_BYTES);
}

void writeCell(uint32_t c, const void* cell) {
    if (!makeCurrent(c)) return;
    std::memcpy(currentFrame->cells + currentOffset * CELL_BYTES, cell, CELL_BYTES);
    currentFrame->dirty = 1;
}

bool failed() { return failedFlag; }

void close() {
    if (fileHandle < 0) return;
    ::close(fileHandle);
    fileHandle = -1;
    ::unlink(path.c_str());
    files::registerTemporaryFile("");
}

int frameCount() { return frames; }
bool fileOpen() { return fileHandle >= 0; }
const std::string& filePath() { return path; }

}  // namespace paging
