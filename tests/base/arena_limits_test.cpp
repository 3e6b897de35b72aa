// Requests larger than the arena: they fail the memory check and never wrap an end round.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/arena.h"
#include "support/esc_keyboard.h"

TEST(ArenaLimits, OversizedRequestsFailAndMarksRestore) {
    testing_support::EscKeyboard keyboard;  // the failed checks show their message
    console::setBackend(&keyboard);
    arena::initArena(64 * 1024);
    const int32_t kb = arena::freeKB();
    const size_t sizes[] = {size_t(1) << 20, size_t(1) << 40, SIZE_MAX};
    for (size_t bytes : sizes) {
        arena::markHigh();
        EXPECT_FALSE(arena::allocHigh(bytes).ok) << bytes;
        EXPECT_LT(arena::freeKB(), 1);
        arena::releaseHigh();
        EXPECT_EQ(arena::freeKB(), kb);

        arena::markLow();
        EXPECT_FALSE(arena::allocLow(bytes).ok) << bytes;
        EXPECT_LT(arena::freeKB(), 1);
        arena::releaseLow();
        EXPECT_EQ(arena::freeKB(), kb);
    }
    EXPECT_GT(keyboard.bells, 0);
}
