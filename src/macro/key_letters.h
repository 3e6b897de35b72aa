// Key letters (MA): the one-character names of the special keys in macro key strings.
#pragma once
#include <cstdint>

namespace macro {

// The key code of a key letter ("1" F1 ... "0" F10, "/" Enter, "U" Up, ...); false when the character
// names no key.
bool keyOfLetter(char letter, uint8_t& key);
// The key letter of a key code; false when the key has no letter.
bool letterOfKey(uint8_t key, char& letter);

}  // namespace macro
