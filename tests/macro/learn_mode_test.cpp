// Learn mode: the keys pressed while learning become a key string in the cell where it started.
#include <gtest/gtest.h>

#include <string>

#include "base/arena.h"
#include "macro/macro_session.h"
#include "macro/macro_state.h"
#include "shell/program_state.h"

namespace {
using testing_support::cellAt;
using testing_support::trimRight;
using testing_support::Session;
using testing_support::typeChars;

// Every session starts from the program's start state: learn mode off.
using LearnSession = Session;

TEST(LearnMode, RecordsFunctionKeysTypedTextAndEnterInTheStartingCell) {
    LearnSession s;
    s.type("1 D R {A-F1}");
    EXPECT_EQ(s.text(24, 70, 6), "LEARN ");
    s.type("1 'abc' / {A-F1}");
    EXPECT_FALSE(macro::state().learnMode);
    EXPECT_EQ(cellAt(2, 2), "1'abc'/;");
}

TEST(LearnMode, RecordingsOfTypicalKeys) {
    const struct {
        const char* keys;
        const char* recorded;
    } cases[] = {
        {"'123' E", "'123'E;"},                   // digits are typed text, not function keys
        {"D {S-F1} {C-PGUP} {A-Q} {C-F2} U", "DU;"},  // keys without a letter leave no trace
        {"'ab' T 'c' E", "'ab'T'c'E;"},
        {"u d l r H", "udlrH;"},
        {"", ";"},
    };
    for (const auto& c : cases) {
        LearnSession s;
        s.type("1 D D {A-F1}");
        s.type(c.keys);
        s.type("{A-F1}");
        EXPECT_FALSE(macro::state().learnMode) << c.keys;
        EXPECT_EQ(cellAt(3, 1), c.recorded) << c.keys;
    }
}

TEST(LearnMode, ATypedQuoteIsRecordedTwiceSoThatReplayingTypesIt) {
    LearnSession s;
    s.type("1 {A-F1}");
    typeChars(s, "a'b");
    s.type("E {A-F1}");
    EXPECT_EQ(cellAt(1, 1), "'a''b'E;");
}

TEST(LearnMode, APendingEntryKeepsLearnModeOn) {
    LearnSession s;
    s.type("1 {A-F1} '7'");
    s.resetBells();
    s.type("{A-F1}");
    EXPECT_TRUE(macro::state().learnMode);
    EXPECT_EQ(s.bells(), 1);
    s.type("D {A-F1}");
    EXPECT_FALSE(macro::state().learnMode);
    EXPECT_EQ(cellAt(1, 1), "'7'D;");
}

TEST(LearnMode, AFullRecordingRefusesEveryFurtherCharacterWithABeep) {
    LearnSession s;
    s.type("1 {A-F1}");
    std::string keys;
    for (int i = 0; i < 35; ++i) keys += "D U ";
    s.type(keys);  // 70 letters
    s.resetBells();
    s.type("'5'");  // the opening quote and the 5 fill the buffer
    EXPECT_EQ(s.bells(), 0);
    s.type("E");  // refused: one beep, the entry is still cancelled
    EXPECT_EQ(s.bells(), 1);
    s.type("{A-F1}");  // the closing quote and the ";" are refused too
    EXPECT_EQ(s.bells(), 3);
    std::string expected;
    for (int i = 0; i < 35; ++i) expected += "DU";
    expected += "'5";
    EXPECT_EQ(cellAt(1, 1), expected);
}

TEST(LearnMode, ARecordingThatFindsNoMemoryIsReportedAndLearnModeEnds) {
    LearnSession s;
    s.type("1 {A-F1} D D");
    // Memory runs out while the program waits for the next key (quietly: the arena's message would
    // wait for a key on this thread).
    arena::setMessageHook(nullptr);
    while (arena::freeKB() >= 1) (void)arena::allocLow(1024);
    shell::installHooks();
    s.type("{A-F1}");
    EXPECT_EQ(trimRight(s.row(24)), "out of memory, save and reload" + std::string(28, ' ') + "press any key to go on");
    s.type("E");
    EXPECT_FALSE(macro::state().learnMode);
    EXPECT_EQ(cellAt(1, 1), "<empty>");
    EXPECT_TRUE(s.running());
}

}  // namespace
