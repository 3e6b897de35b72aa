// Key letters: every letter names its key both ways, and nothing else names a key.
#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"
#include "macro/key_letters.h"

namespace {
using namespace console;

TEST(KeyLetters, EachLetterNamesOneKeyBothWays) {
    const struct {
        char letter;
        uint8_t key;
    } table[] = {
        {'1', K_F1}, {'2', K_F2}, {'3', K_F3}, {'4', K_F4}, {'5', K_F5}, {'6', K_F6}, {'7', K_F7},
        {'8', K_F8}, {'9', K_F9}, {'0', K_F10}, {'/', K_ENTER}, {'-', K_DEL}, {'B', K_BACKSPACE},
        {'E', K_ESC}, {'T', K_TAB}, {'I', K_INS}, {'U', K_UP}, {'D', K_DOWN}, {'L', K_LEFT},
        {'R', K_RIGHT}, {'H', K_HOME}, {'N', K_END}, {'u', K_PGUP}, {'d', K_PGDN},
        {'l', K_CTRL_LEFT}, {'r', K_CTRL_RIGHT},
    };
    for (const auto& entry : table) {
        uint8_t key = 0;
        char letter = 0;
        EXPECT_TRUE(macro::keyOfLetter(entry.letter, key)) << entry.letter;
        EXPECT_EQ(key, entry.key) << entry.letter;
        EXPECT_TRUE(macro::letterOfKey(entry.key, letter)) << int(entry.key);
        EXPECT_EQ(letter, entry.letter) << int(entry.key);
    }
}

TEST(KeyLetters, OtherCharactersAndKeysHaveNoLetter) {
    uint8_t key = 0;
    for (char c : std::string("P' Xx.,+AZaz\x7f")) EXPECT_FALSE(macro::keyOfLetter(c, key)) << c;
    EXPECT_FALSE(macro::keyOfLetter(char(0xE9), key));
    char letter = 0;
    for (uint8_t k : {K_CHAR, K_DIGIT, K_REFRESH, K_CTRL_F1, K_ALT_F1, K_ALT_LETTER, K_CTRL_PGUP, K_BACKTAB,
                      K_CTRL_END, K_NONE})
        EXPECT_FALSE(macro::letterOfKey(k, letter)) << int(k);
}

}  // namespace
