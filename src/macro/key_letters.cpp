// Key letters (MA): 26 (letter, key code) pairs sorted by the letter's character code. Key strings are
// decoded by halving search on the letter; learn mode scans for the key code.
#include "macro/key_letters.h"

#include "console/keys.h"

namespace macro {
namespace {
using namespace console;

struct KeyLetter {
    char letter;
    uint8_t key;
};

constexpr KeyLetter LETTERS[26] = {
    {'-', K_DEL},   {'/', K_ENTER}, {'0', K_F10},        {'1', K_F1},          {'2', K_F2},
    {'3', K_F3},    {'4', K_F4},    {'5', K_F5},         {'6', K_F6},          {'7', K_F7},
    {'8', K_F8},    {'9', K_F9},    {'B', K_BACKSPACE},  {'D', K_DOWN},        {'E', K_ESC},
    {'H', K_HOME},  {'I', K_INS},   {'L', K_LEFT},       {'N', K_END},         {'R', K_RIGHT},
    {'T', K_TAB},   {'U', K_UP},    {'d', K_PGDN},       {'l', K_CTRL_LEFT},   {'r', K_CTRL_RIGHT},
    {'u', K_PGUP},
};

constexpr bool sortedByLetter() {
    for (int i = 1; i < 26; ++i)
        if (uint8_t(LETTERS[i - 1].letter) >= uint8_t(LETTERS[i].letter)) return false;
    return true;
}
static_assert(sortedByLetter(), "the halving search needs the letters in ascending order");
}  // namespace

bool keyOfLetter(char letter, uint8_t& key) {
    int low = 0, high = 25;
    uint8_t wanted = uint8_t(letter);
    while (low <= high) {
        int middle = (low + high) / 2;
        uint8_t here = uint8_t(LETTERS[middle].letter);
        if (here == wanted) {
            key = LETTERS[middle].key;
            return true;
        }
        if (here < wanted) low = middle + 1;
        else high = middle - 1;
    }
    return false;
}

bool letterOfKey(uint8_t key, char& letter) {
    for (const KeyLetter& entry : LETTERS) {
        if (entry.key == key) {
            letter = entry.letter;
            return true;
        }
    }
    return false;
}

}  // namespace macro
