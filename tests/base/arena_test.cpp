// The arena's accounting: units, marks, thresholds and the title-line text.
#include <gtest/gtest.h>

#include <cstring>

#include "base/arena.h"
#include "platform/headless_backend.h"

namespace {
// Fixes how the arena counts space: requests are rounded up to 16-byte units, low allocations move
// the low end up, high ones move the high end down, and both ends feed one free-KB figure.
// Releasing an end undoes what was taken since its mark. Each test calls initArena before it
// allocates and checks unit counts, bells or the title text against that figure.
struct ArenaTest : ::testing::Test {
    platform::HeadlessBackend backend;  // messages of the low-memory condition need a screen
    void SetUp() override {
        console::setBackend(&backend);
        backend.setAutoKey({0x01, 0x1B});  // acknowledges every message
    }
};
}  // namespace

TEST_F(ArenaTest, UnitsAndMarks) {
    arena::initArena(size_t(1) << 20);
    EXPECT_EQ(arena::percentFree(), 100);
    struct Case { size_t bytes; Handle units; } cases[] = {{1, 1}, {16, 1}, {17, 2}, {0, 0}, {1000, 63}};
    for (auto c : cases) {
        Handle before = arena::lowEnd();
        auto a = arena::allocLow(c.bytes);
        EXPECT_TRUE(a.ok);
        EXPECT_EQ(a.handle, before);
        EXPECT_EQ(arena::lowEnd() - before, c.units) << c.bytes;
    }
    int32_t kb = arena::freeKB();
    arena::markLow();
    // 777 bytes round up to 49 units, so the loop takes 4900 units, about 76 KB. That is far above
    // the whole-KB step of freeKB, which a few small requests might not move.
    for (int i = 0; i < 100; ++i) (void)arena::allocLow(777);
    EXPECT_LT(arena::freeKB(), kb);
    arena::releaseLow();
    EXPECT_EQ(arena::freeKB(), kb);

    Handle top = arena::highEnd();
    arena::markHigh();
    auto h = arena::allocHigh(17);
    EXPECT_EQ(h.handle, top - 2);
    arena::releaseHigh();
    EXPECT_EQ(arena::highEnd(), top);
}

TEST_F(ArenaTest, FreeKilobytesFormula) {
    arena::initArena(64 * 1024);  // 4096 units
    // (highEnd - lowEnd) div 64 - 1 with lowEnd 1 and highEnd 4095.
    EXPECT_EQ(arena::freeKB(), (4095 - 1) / 64 - 1);
}

TEST_F(ArenaTest, LowMemoryWarnsOncePerDescentAndFailsBelowOneKB) {
    arena::initArena(32 * 1024);  // 2047 units, 30 KB free
    // Down to 4 KB: one warning (each message beeps once).
    while (arena::freeKB() >= 5) EXPECT_TRUE(arena::allocLow(1024).ok);
    EXPECT_TRUE(arena::memoryLow());
    EXPECT_EQ(backend.bells(), 1);
    // Still low: no second warning.
    arena::markLow();
    (void)arena::allocLow(16);
    EXPECT_EQ(backend.bells(), 1);
    // Back above the threshold re-arms it: the next descent warns again.
    arena::releaseLow();
    arena::markLow();
    arena::releaseLow();
    arena::markLow();
    // Releasing returns only the units taken since the mark, so free space never leaves 4 KB here:
    // 382 units are free, 374 after these eight, and both give 5 - 1 = 4.
    for (int i = 0; i < 8; ++i) (void)arena::allocLow(16);
    EXPECT_EQ(backend.bells(), 1);
    arena::releaseLow();
    arena::initArena(32 * 1024);
    backend.resetBells();
    while (arena::freeKB() >= 5) (void)arena::allocLow(1024);
    EXPECT_EQ(backend.bells(), 1);
    // Below 1 KB: a message each time and a false result.
    bool failed = false;
    // Ten requests come to 640 units, more than the 382 left, so a failure must appear within the
    // bound and the loop cannot run on.
    for (int i = 0; i < 10 && !failed; ++i) failed = !arena::allocLow(1024).ok;
    EXPECT_TRUE(failed);
    int bells = backend.bells();
    EXPECT_FALSE(arena::allocLow(16).ok);
    // Unlike the low-memory warning, the failure message is repeated for each failed request.
    EXPECT_EQ(backend.bells(), bells + 1);
}

TEST_F(ArenaTest, TitleText) {
    char text[5];
    arena::initArena(size_t(64) << 20);
    arena::freeMemoryText(text);
    // By the formula above, 64 MB leaves 65534 KB free, just under 64 MB; the text cuts the
    // fraction off instead of rounding.
    EXPECT_STREQ(text, " 63M");
    // 96 KB free: " 96k".
    arena::initArena((97 + 1) * 1024);
    while (arena::freeKB() > 96) (void)arena::allocLow(16);
    arena::freeMemoryText(text);
    EXPECT_STREQ(text, " 96k");
    arena::initArena(1000 * 1024 + 4096);
    while (arena::freeKB() > 999) (void)arena::allocLow(16);
    arena::freeMemoryText(text);
    EXPECT_STREQ(text, "999k");
    while (arena::freeKB() > 5) (void)arena::allocLow(1024);
    arena::freeMemoryText(text);
    EXPECT_STREQ(text, "  5k");
}

TEST(ArenaSetting, SizesInKB) {
    struct Case {
        const char* text;
        bool valid;
        size_t bytes;
    } cases[] = {
        {nullptr, true, 0},        {"", true, 0},          {"  ", true, 0},
        {"64", true, 64 << 10},    {" 512 ", true, 512 << 10}, {"4194304", true, size_t(4) << 30},
        {"63", false, 0},          {"4194305", false, 0},  {"99999999999999999999999", false, 0},
        {"1k", false, 0},          {"-128", false, 0},     {"0x100", false, 0},
    };
    for (const Case& c : cases) {
        // A blank setting and a refused one both give 0 bytes, so only valid tells them apart.
        // Accepted sizes run from 64 to 4194304 KB.
        arena::SizeSetting s = arena::sizeFromSetting(c.text);
        EXPECT_EQ(s.valid, c.valid) << (c.text ? c.text : "(none)");
        EXPECT_EQ(s.bytes, c.bytes) << (c.text ? c.text : "(none)");
    }
}
