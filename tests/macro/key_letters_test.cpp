// Key letters: every letter names its key both ways, and nothing else names a key.
#include <gtest/gtest.h>

#include <string>

#include "backend/keys.h"
#include "macro/key_letters.h"

namespace {

// Case is significant: 'U' is K_UP but 'u' is K_PGUP, and 'L' is K_LEFT but 'l' is K_CTRL_LEFT, so
// a lookup that folded case would fail here.
TEST(KeyLetters, EachLetterNamesOneKeyBothWays) {
    const struct {
        char letter;
        uint8_t key;
    } table[] = {
        {'1', console::K_F1},        {'2', console::K_F2},         {'3', console::K_F3},
        {'4', console::K_F4},        {'5', console::K_F5},         {'6', console::K_F6},
        {'7', console::K_F7},        {'8', console::K_F8},         {'9', console::K_F9},
        {'0', console::K_F10},       {'/', console::K_ENTER},      {'-', console::K_DEL},
        {'B', console::K_BACKSPACE}, {'E', console::K_ESC},        {'T', console::K_TAB},
        {'I', console::K_INS},       {'U', console::K_UP},         {'D', console::K_DOWN},
        {'L', console::K_LEFT},      {'R', console::K_RIGHT},      {'H', console::K_HOME},
        {'N', console::K_END},       {'u', console::K_PGUP},       {'d', console::K_PGDN},
        {'l', console::K_CTRL_LEFT}, {'r', console::K_CTRL_RIGHT},
    };
    for (const auto& entry : table) {
        // Both results start at zero for each entry, so a call that returns true without writing
        // its result can't pass on the previous entry's value.
        uint8_t key = 0;
        char letter = 0;
        EXPECT_TRUE(macro::keyOfLetter(entry.letter, key)) << entry.letter;
        EXPECT_EQ(key, entry.key) << entry.letter;
        // The cast prints the key as a number on failure; a uint8_t would be streamed as a
        // character.
        EXPECT_TRUE(macro::letterOfKey(entry.key, letter)) << int(entry.key);
        EXPECT_EQ(letter, entry.letter) << int(entry.key);
    }
}

TEST(KeyLetters, OtherCharactersAndKeysHaveNoLetter) {
    uint8_t key = 0;
    for (char c : std::string("P' Xx.,+AZaz\x7f")) EXPECT_FALSE(macro::keyOfLetter(c, key)) << c;
    // Where char is signed this value is negative, so a table lookup indexed by the plain char
    // would read before its start.
    EXPECT_FALSE(macro::keyOfLetter(char(0xE9), key));
    char letter = 0;
    // Modified keys count separately from their plain ones: K_PGUP has the letter 'u', K_CTRL_PGUP
    // has none.
    for (uint8_t k : {console::K_CHAR, console::K_DIGIT, console::K_REFRESH, console::K_CTRL_F1, console::K_ALT_F1,
                      console::K_ALT_LETTER, console::K_CTRL_PGUP, console::K_BACKTAB, console::K_CTRL_END,
                      console::K_NONE})
        EXPECT_FALSE(macro::letterOfKey(k, letter)) << int(k);
}

}  // namespace
