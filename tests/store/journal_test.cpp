// The journal on its own: steps of entries exchanged backwards and forwards, the step limit, the memory
// limit, and the save points as steps are dropped, discarded and saved in the middle of a step.
#include "store/journal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The "state": words that the entries note and exchange.
std::vector<uint32_t> words;

void exchangeWord(journal::Kind, uint32_t key, uint8_t* bytes, int length) {
    ASSERT_EQ(length, 4);
    uint32_t now = words[key];
    std::memcpy(&words[key], bytes, 4);
    std::memcpy(bytes, &now, 4);
}

// One step that sets words[key] to value, touching the worksheet or only a table.
void step(uint32_t key, uint32_t value, bool worksheet = true) {
    journal::openStep(1, 1);
    journal::nameStep("set");
    journal::note(journal::Kind::CELL_WORD, key, &words[key], 4);
    words[key] = value;
    if (worksheet) journal::touchWorksheet(1, int(key) + 1, true);
    else journal::touchTable(7, false);
    journal::closeStep();
}

class Journal : public ::testing::Test {
  protected:
    void SetUp() override {
        journal::reset();
        words.assign(8, 0);
        journal::start(false, 100);
    }
    void TearDown() override { journal::reset(); }
};

TEST_F(Journal, StepsGoBackAndForthAndANewChangeEndsTheRedo) {
    step(0, 1);
    step(0, 2);
    step(1, 5);
    (void)journal::undo(exchangeWord);
    (void)journal::undo(exchangeWord);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 0u);
    journal::StepInfo info = journal::redo(exchangeWord);
    EXPECT_EQ(info.label, "set");
    EXPECT_EQ(words[0], 2u);
    EXPECT_TRUE(journal::canRedo());
    step(2, 9);
    EXPECT_FALSE(journal::canRedo());
    EXPECT_EQ(journal::stepCount(), 3);
    // A step that changed nothing is none.
    journal::openStep(1, 1);
    journal::nameStep("nothing");
    journal::closeStep();
    EXPECT_EQ(journal::stepCount(), 3);
}

TEST_F(Journal, TheStepLimitDropsTheOldestAndALostStepClearsTheHistory) {
    journal::start(false, 3);
    for (uint32_t v = 1; v <= 5; ++v) step(0, v);
    EXPECT_EQ(journal::stepCount(), 3);
    while (journal::canUndo()) (void)journal::undo(exchangeWord);
    EXPECT_EQ(words[0], 2u);  // the first two steps are gone for good
    // A step larger than the whole memory limit keeps no entries: the change stands, the history goes.
    journal::setMemoryLimit(1024);
    journal::start(false, 3);
    step(0, 10);
    journal::openStep(1, 1);
    for (int i = 0; i < 200; ++i) journal::note(journal::Kind::CELL_WORD, 1, &words[1], 4);
    journal::touchWorksheet(1, 1, true);
    journal::closeStep();
    EXPECT_EQ(journal::stepCount(), 0);
    EXPECT_EQ(journal::bytesUsed(), 0u);
    step(0, 11);
    EXPECT_EQ(journal::stepCount(), 1);
    EXPECT_LE(journal::bytesUsed(), size_t(1024));
}

// Where the worksheet's file stands among the states, as undo and redo move, steps are dropped and the
// redo steps discarded.
TEST_F(Journal, TheSavePointFollowsTheStepsThatTouchTheWorksheet) {
    step(0, 1);
    step(0, 2);
    journal::worksheetSaved();
    (void)journal::undo(exchangeWord);
    EXPECT_TRUE(journal::worksheetChanged());
    (void)journal::redo(exchangeWord);
    EXPECT_FALSE(journal::worksheetChanged());
    // A step that wrote only a table leaves the worksheet as its file holds it.
    step(3, 4, false);
    (void)journal::undo(exchangeWord);
    (void)journal::redo(exchangeWord);
    EXPECT_FALSE(journal::worksheetChanged());
    // Undone past the save, then changed: the saved state is out of reach.
    (void)journal::undo(exchangeWord);
    (void)journal::undo(exchangeWord);
    step(1, 1);
    (void)journal::undo(exchangeWord);
    EXPECT_TRUE(journal::worksheetChanged());

    // A save inside a step is the step's end, unless the step touched the worksheet after it.
    journal::start(false, 100);
    journal::openStep(1, 1);
    journal::note(journal::Kind::CELL_WORD, 0, &words[0], 4);
    journal::touchWorksheet(1, 1, true);
    journal::worksheetSaved();
    journal::closeStep();
    (void)journal::undo(exchangeWord);
    EXPECT_TRUE(journal::worksheetChanged());
    (void)journal::redo(exchangeWord);
    EXPECT_FALSE(journal::worksheetChanged());

    // The oldest step dropped: a save point before it stays only when it left the worksheet alone.
    journal::start(false, 2);
    step(3, 1, false);
    step(0, 5);
    step(0, 6);
    (void)journal::undo(exchangeWord);
    (void)journal::undo(exchangeWord);
    EXPECT_FALSE(journal::worksheetChanged());
    journal::start(false, 2);
    step(0, 7);
    step(0, 8);
    step(0, 9);
    (void)journal::undo(exchangeWord);
    (void)journal::undo(exchangeWord);
    EXPECT_TRUE(journal::worksheetChanged());
}

TEST_F(Journal, NoHistoryNoEntries) {
    journal::start(false, 0);
    journal::openStep(1, 1);
    EXPECT_FALSE(journal::recording());
    EXPECT_FALSE(journal::canUndo());
    journal::start(false, 10);
    journal::openStep(1, 1);
    {
        journal::Pause pause;
        EXPECT_FALSE(journal::recording());
    }
    EXPECT_TRUE(journal::recording());
    journal::stop();
    EXPECT_FALSE(journal::recording());
}

}  // namespace
