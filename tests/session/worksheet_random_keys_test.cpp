// Random keys inside the worksheet (never a "y", so it is never left): the program keeps answering, and
// Esc, Esc and yes bring it back to the main menu.
#include <gtest/gtest.h>

#include <random>

#include "support/sample_files.h"
#include "support/scratch_dir.h"
#include "support/session.h"

using testing_support::Session;

namespace {
const std::string MAIN_BAR = " 1wrksht 2tables 3dimens 4       5       6       7files  8       9global 0help  ";

console::BiosKey randomKey(std::mt19937& rng) {
    // Function keys, Shift/Ctrl-F1, the movement and editing keys, Ctrl-arrows, Ctrl-PgUp/PgDn/End,
    // Shift-Tab and two Alt letters. Alt-F1 (learn mode) is left out: it would answer questions by itself.
    static const uint8_t extended[] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x54, 0x5E,
                                       0x48, 0x50, 0x4B, 0x4D, 0x47, 0x4F, 0x49, 0x51, 0x52, 0x53, 0x73, 0x74,
                                       0x75, 0x76, 0x84, 0x0F, 0x10, 0x2C};
    static const console::BiosKey named[] = {{0x1C, 0x0D}, {0x01, 0x1B}, {0x0F, 0x09}, {0x0E, 0x08}};
    for (;;) {
        console::BiosKey k;
        switch (rng() % 5) {
            case 0: case 1: k = {extended[rng() % sizeof extended], 0}; break;
            case 2: k = named[rng() % 4]; break;
            case 3: k = testing_support::charKey(uint8_t(32 + rng() % 95)); break;
            default: k = {uint8_t(rng() % 256), uint8_t(rng() % 256)}; break;
        }
        if (k.ch == 'y' || k.ch == 'Y' || (k.scan == 0x68 && k.ch < 128)) continue;
        return k;
    }
}
}  // namespace

// Random keys reach the load, save and file commands: they work in a scratch directory.
struct WorksheetRandomKeys : ::testing::Test {
    testing_support::ScratchDir dir;
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        // Dimensions, tables and macros for the pick lists and loads the keys reach.
        testing_support::writeSampleFiles(dir.path());
    }
};

TEST_F(WorksheetRandomKeys, WorksheetKeepsAnsweringAndCanBeLeft) {
    Session s;
    s.type("1");
    std::mt19937 rng(4242);
    for (int i = 0; i < 20000; ++i) {
        s.backend().pushKey(randomKey(rng));
        ASSERT_TRUE(s.idle()) << "no answer after key " << i << "\n" << s.screenDump();
        ASSERT_TRUE(s.running());
        if (i % 3000 == 2999) s.toggleLock(console::NUM_LOCK);
        if (i % 4000 == 1999) s.toggleLock(console::SCROLL_LOCK);
    }
    if (console::NUM_LOCK & s.backend().shiftState()) s.toggleLock(console::NUM_LOCK);
    if (console::SCROLL_LOCK & s.backend().shiftState()) s.toggleLock(console::SCROLL_LOCK);
    // A second Esc covers a pending edit, which the first one only undoes.
    for (int i = 0; i < 20 && s.row(25) != MAIN_BAR; ++i) s.type("E E 'y'");
    EXPECT_EQ(s.row(25), MAIN_BAR) << s.screenDump();
    EXPECT_TRUE(s.running());
}
