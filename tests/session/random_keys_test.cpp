// Tens of thousands of random keys (never a "y", so the program is never told to end): it must keep
// answering and come back to the main menu.
#include <gtest/gtest.h>

#include <random>

#include "support/sample_files.h"
#include "support/scratch_dir.h"
#include "support/session.h"

using testing_support::Session;

namespace {
const std::string MAIN_BAR = " 1wrksht 2tables 3dimens 4       5       6       7files  8       9global 0help  ";

console::BiosKey randomKey(std::mt19937& rng) {
    static const uint8_t extended[] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x54, 0x5E,
                                       0x69, 0x71, 0x48, 0x50, 0x4B, 0x4D, 0x47, 0x4F, 0x49, 0x51, 0x52,
                                       0x53, 0x73, 0x74, 0x75, 0x76, 0x84, 0x0F, 0x10, 0x15, 0x2C};
    static const console::BiosKey named[] = {{0x1C, 0x0D}, {0x01, 0x1B}, {0x0F, 0x09}, {0x0E, 0x08}};
    for (;;) {
        console::BiosKey k;
        switch (rng() % 4) {
            case 0: k = {extended[rng() % sizeof extended], 0}; break;
            case 1: k = named[rng() % 4]; break;
            case 2: k = testing_support::charKey(uint8_t(32 + rng() % 95)); break;
            default: k = {uint8_t(rng() % 256), uint8_t(rng() % 256)}; break;
        }
        // Alt-F1 (learn mode, whatever character comes with its scan code) would answer the exit question
        // by itself.
        if (k.ch == 'y' || k.ch == 'Y' || (k.scan == 0x68 && k.ch < 128)) continue;
        return k;
    }
}
}  // namespace

TEST(RandomKeys, ProgramKeepsAnsweringAndReturnsToTheMainMenu) {
    // The keys reach the save and file commands: they work in a scratch directory.
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // Dimensions, tables and macros for the pick lists and loads the keys reach.
    testing_support::writeSampleFiles(dir.path());
    Session s;
    std::mt19937 rng(20261222);
    for (int i = 0; i < 30000; ++i) {
        s.backend().pushKey(randomKey(rng));
        ASSERT_TRUE(s.idle()) << "no answer after key " << i << "\n" << s.screenDump();
        ASSERT_TRUE(s.running());
        if (i % 5000 == 4999) s.toggleLock(console::NUM_LOCK);
    }
    if (console::NUM_LOCK & s.backend().shiftState()) s.toggleLock(console::NUM_LOCK);
    // Out of whatever command the keys left open: Esc, answering "n" at the exit question and "y" to
    // leaving anything else.
    for (int i = 0; i < 20 && s.row(25) != MAIN_BAR; ++i) {
        s.type("E");
        std::string message = s.row(24);
        if (message.rfind("Do you want to exit Plexo?", 0) == 0) s.type("'n'");
        else if (message.rfind("Do you want to ", 0) == 0) s.type("'y'");
    }
    s.type("E");
    EXPECT_EQ(s.row(24).substr(0, 39), "Do you want to exit Plexo? - Press Y/N.");
    s.type("'n'");
    EXPECT_EQ(s.row(25), MAIN_BAR) << s.screenDump();
    EXPECT_TRUE(s.running());
}
