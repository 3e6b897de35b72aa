// The paging store: pages in frames, eviction of the least recently used page to the paging file and its
// return, the file reused across turns and gone at the end, a file of each session's own that nothing
// in the directory reaches, and the failed state.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/options.h"
#include "console/screen.h"
#include "files/file_system.h"
#include "macro/macro_state.h"
#include "store/paging_store.h"
#include "support/esc_keyboard.h"
#include "support/scratch_dir.h"

namespace {

using testing_support::EscRecordingBackend;
using testing_support::ScratchDir;

struct Cell {
    uint8_t b[8];
};

Cell cellOf(uint64_t v) {
    Cell c;
    std::memcpy(c.b, &v, 8);
    return c;
}
uint64_t valueOf(uint32_t c) {
    uint64_t v = 0;
    paging::readCell(c, &v);
    return v;
}
void put(uint32_t c, uint64_t v) {
    Cell cell = cellOf(v);
    paging::writeCell(c, cell.b);
}

long pagingFileLength() {
    struct stat st;
    return ::fstat(paging::fileHandle(), &st) == 0 ? long(st.st_size) : -1;
}

// The 8 bytes at a byte offset of the paging file.
uint64_t pagingFileWord(long offset) {
    uint64_t v = 0;
    EXPECT_EQ(::pread(paging::fileHandle(), &v, 8, offset), 8);
    return v;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

class PagingStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        console::setBackend(&backend);
        console::initConsole();
        options::resetOptions();
        macro::resetMacros();
        options::setPagingDrive(scratch.path());
        arena::initArena(size_t(1) << 20);
        paging::initialise();
    }
    void TearDown() override {
        paging::close();
        options::resetOptions();
        macro::setMacroRunning(false);
    }
    // Leaves less than 20 % of the arena free, so that the store keeps to its two frames.
    static void crowdArena() { (void)arena::allocLow((size_t(1) << 20) * 85 / 100); }
    bool saw(const std::string& text) const {
        for (const std::string& m : backend.messages)
            if (m.rfind(text, 0) == 0) return true;
        return false;
    }

    ScratchDir scratch;
    EscRecordingBackend backend;
};

TEST_F(PagingStore, CellsShareAPageOf64AndUntouchedCellsReadZero) {
    EXPECT_EQ(valueOf(5), 0u);
    EXPECT_EQ(paging::frameCount(), 1);
    put(0, 11);
    put(63, 22);
    EXPECT_EQ(paging::frameCount(), 1);
    put(64, 33);
    EXPECT_EQ(paging::frameCount(), 2);
    EXPECT_EQ(valueOf(0), 11u);
    EXPECT_EQ(valueOf(63), 22u);
    EXPECT_EQ(valueOf(64), 33u);
    EXPECT_EQ(valueOf(65), 0u);
    EXPECT_FALSE(paging::fileOpen());  // plenty of memory: nothing went to the file
    EXPECT_FALSE(paging::failed());
    EXPECT_TRUE(paging::checkRing());
}

TEST_F(PagingStore, LeastRecentlyUsedPageGoesToTheFileAndComesBack) {
    crowdArena();
    put(0, 100);       // page 0
    put(64, 101);      // page 1
    EXPECT_EQ(valueOf(0), 100u);  // page 0 is now the newer one
    put(128, 102);     // page 2 takes page 1's frame
    EXPECT_EQ(paging::frameCount(), 2);
    ASSERT_TRUE(paging::fileOpen());
    EXPECT_TRUE(saw("Paging file open. !!! DO NOT CHANGE DISKETTE !!!"));
    EXPECT_TRUE(saw("!!! IF YOU DO YOU MAY LOSE IT!!!"));
    EXPECT_TRUE(namesIn(scratch.path()).empty());  // a file of no name, in the paging directory
    EXPECT_EQ(pagingFileLength(), 1024);  // page 1 at offset 512
    EXPECT_EQ(valueOf(64), 101u);
    EXPECT_EQ(valueOf(128), 102u);
    EXPECT_EQ(valueOf(0), 100u);
    EXPECT_FALSE(paging::failed());
    EXPECT_TRUE(paging::checkRing());  // frames reused in turn stay on the ring once each
}

TEST_F(PagingStore, PageEvictedCleanIsNotWrittenAgain) {
    crowdArena();
    put(0, 7);
    put(64, 8);
    put(128, 9);  // page 0 to the file
    EXPECT_EQ(valueOf(0), 7u);  // page 0 back, clean; page 1 to the file
    // Change page 0 in the file behind the store's back: a clean eviction must leave it so.
    uint64_t v = 77;
    ASSERT_EQ(::pwrite(paging::fileHandle(), &v, 8, 0), 8);
    EXPECT_EQ(valueOf(64), 8u);
    EXPECT_EQ(valueOf(128), 9u);  // page 0 leaves its frame clean
    EXPECT_EQ(valueOf(0), 77u);
}

TEST_F(PagingStore, HighPagesUseFileOffsetsAbove16MB) {
    crowdArena();
    const uint32_t high = 64u * 40000u + 5;   // page 40,000 at 20,480,000
    const uint32_t top = paging::CELL_LIMIT - 1;  // page 65,535
    put(high, 0x1122334455667788ull);
    put(top, 42);
    put(0, 1);  // page 40,000 to the file
    ASSERT_TRUE(paging::fileOpen());
    EXPECT_EQ(pagingFileWord(40000L * 512 + 5 * 8), 0x1122334455667788ull);
    EXPECT_EQ(valueOf(high), 0x1122334455667788ull);
    EXPECT_EQ(valueOf(top), 42u);
    EXPECT_EQ(valueOf(0), 1u);
}

TEST_F(PagingStore, FileIsReusedAcrossTurnsAndGoneAtTheEnd) {
    crowdArena();
    put(0, 5);
    put(64, 6);
    put(128, 7);
    ASSERT_TRUE(paging::fileOpen());
    int handle = paging::fileHandle();
    backend.messages.clear();

    arena::initArena(size_t(1) << 20);
    paging::initialise();
    crowdArena();
    EXPECT_TRUE(paging::fileOpen());
    EXPECT_EQ(valueOf(0), 0u);  // a new turn starts empty, whatever the file holds
    put(64, 1);
    put(128, 2);  // evicts into the open file without asking again
    EXPECT_TRUE(backend.messages.empty());
    EXPECT_EQ(paging::fileHandle(), handle);
    EXPECT_EQ(valueOf(0), 0u);

    paging::close();
    EXPECT_FALSE(paging::fileOpen());
    EXPECT_EQ(::fcntl(handle, F_GETFD), -1);  // closed, and with it gone: it never had a name
    EXPECT_TRUE(namesIn(scratch.path()).empty());
    paging::close();  // nothing left to do
}

// Two sessions paging in one directory each read back their own pages; a link planted where a paging
// file once was is never followed.
TEST_F(PagingStore, EachSessionPagesIntoAFileOfItsOwn) {
    const std::string victim = scratch.path() + "/notes.txt";
    { std::ofstream(victim) << "the user's notes"; }
    ASSERT_EQ(::symlink(victim.c_str(), (scratch.path() + "/plxpag.pag").c_str()), 0);
    crowdArena();
    for (uint32_t page = 0; page < 6; ++page) put(page * 64, 1000 + page);  // pages 0..3 to the file
    ASSERT_TRUE(paging::fileOpen());

    // The second session, in a process of its own, pages the same cells with other values.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        paging::reset();
        arena::initArena(size_t(1) << 20);
        paging::initialise();
        crowdArena();
        bool own = true;
        for (uint32_t page = 0; page < 6; ++page) put(page * 64, 2000 + page);
        for (uint32_t page = 0; page < 6; ++page) own = own && valueOf(page * 64) == 2000 + page;
        ::_exit(own && paging::fileOpen() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (uint32_t page = 0; page < 6; ++page) EXPECT_EQ(valueOf(page * 64), 1000 + page) << page;
    std::ifstream in(victim);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "the user's notes");
    std::vector<std::string> names = namesIn(scratch.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "plxpag.pag"}));
}

TEST_F(PagingStore, NoWarningWhileAMacroRuns) {
    crowdArena();
    macro::setMacroRunning(true);
    put(0, 1);
    put(64, 2);
    put(128, 3);
    EXPECT_TRUE(paging::fileOpen());
    EXPECT_FALSE(saw("Paging file open."));
}

TEST_F(PagingStore, UnwritablePagingDirectoryFailsTheStore) {
    options::setPagingDrive(scratch.path() + "/missing");
    crowdArena();
    put(0, 1);
    put(64, 2);
    put(128, 3);  // needs the file: cannot be created
    EXPECT_TRUE(paging::failed());
    EXPECT_FALSE(paging::fileOpen());
    std::vector<std::string> wanted = {"paging disk full or error", "tables cannot be saved", "go to main menu"};
    size_t at = 0;
    for (const std::string& m : backend.messages)
        if (at < wanted.size() && m.rfind(wanted[at], 0) == 0) ++at;
    EXPECT_EQ(at, wanted.size());
    uint8_t cell[8];
    paging::readCell(0, cell);
    const uint8_t filler[8] = {8, ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    EXPECT_EQ(std::memcmp(cell, filler, 8), 0);
    paging::initialise();  // the next turn starts afresh
    EXPECT_FALSE(paging::failed());
}

TEST_F(PagingStore, PageMissingFromTheFileFailsTheStore) {
    crowdArena();
    put(0, 1);
    put(64, 2);
    put(128, 3);  // page 0 to the file
    EXPECT_EQ(valueOf(0), 1u);   // page 1 to the file
    EXPECT_EQ(valueOf(64), 2u);  // page 2 to the file; pages 0 and 1 in clean frames
    ASSERT_TRUE(paging::fileOpen());
    ASSERT_EQ(::ftruncate(paging::fileHandle(), 0), 0);
    backend.messages.clear();
    uint8_t cell[8];
    paging::readCell(128, cell);  // a clean frame is reused without writing; page 2 is not there
    EXPECT_EQ(cell[0], 8);
    EXPECT_TRUE(paging::failed());
    EXPECT_EQ(backend.messages.size(), 3u);
    EXPECT_TRUE(saw("paging disk full or error"));
    put(64, 9);  // dropped
    paging::readCell(64, cell);
    EXPECT_EQ(cell[0], 8);
}

TEST_F(PagingStore, OutOfPagingMemoryGivesTheFillerAndDropsWrites) {
    arena::initArena(64 * 1024);
    paging::initialise();
    (void)arena::allocLow(size_t(arena::freeKB()) * 1024 + 512);  // less than 1 KB left
    put(0, 9);
    EXPECT_TRUE(paging::failed());
    EXPECT_TRUE(saw("out of paging memory"));
    uint8_t cell[8];
    paging::readCell(0, cell);
    EXPECT_EQ(cell[0], 8);
    EXPECT_EQ(cell[7], ' ');
    put(0, 10);
    paging::readCell(0, cell);
    EXPECT_EQ(cell[0], 8);
}

}  // namespace
