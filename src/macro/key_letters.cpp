// Key letters (MA): 26 (letter, key code) pairs sorted by the letter's character code. Key strings are
// decoded by halving search on the letter; learn mode scans for the key code.
#include "macro/key_letters.h"

#include "backend/keys.h"

namespace macro {
namespace {

// Translates between macro key letters and key codes in both directions through one constant
// table, so a changed pair takes effect in replay and recording alike.
struct KeyLetter {
    char letter;
    uint8_t key;
};

// Case matters: 'D' is Down, 'd' PgDn. A new entry also changes the 26 here and in sortedByLetter,
// and the 25 in keyOfLetter.
constexpr KeyLetter LETTERS[26] = {
    {'-', console::K_DEL},       {'/', console::K_ENTER},      {'0', console::K_F10},       {'1', console::K_F1},
    {'2', console::K_F2},        {'3', console::K_F3},         {'4', console::K_F4},        {'5', console::K_F5},
    {'6', console::K_F6},        {'7', console::K_F7},         {'8', console::K_F8},        {'9', console::K_F9},
    {'B', console::K_BACKSPACE}, {'D', console::K_DOWN},       {'E', console::K_ESC},       {'H', console::K_HOME},
    {'I', console::K_INS},       {'L', console::K_LEFT},       {'N', console::K_END},       {'R', console::K_RIGHT},
    {'T', console::K_TAB},       {'U', console::K_UP},         {'d', console::K_PGDN},      {'l', console::K_CTRL_LEFT},
    {'r', console::K_CTRL_RIGHT}, {'u', console::K_PGUP},
};

constexpr bool sortedByLetter() {
    for (int i = 1; i < 26; ++i)
        if (uint8_t(LETTERS[i - 1].letter) >= uint8_t(LETTERS[i].letter)) return false;
    return true;
}
static_assert(sortedByLetter(), "the halving search needs the letters in ascending order");
}  // namespace

// For 'H' the probes are 12 ('B'), 19 ('R') and 15, a match. An unknown letter leaves key
// untouched.
bool keyOfLetter(char letter, uint8_t& key) {
    int low = 0, high = 25;
    // Unsigned, as in the compile-time check, because plain char may be signed.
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

// The table is not ordered by key code, hence the scan; on false, letter is unchanged and
// recordKey ignores the key.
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
