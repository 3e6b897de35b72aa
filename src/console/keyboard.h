// Keyboard (PM): the BIOS key translation, the indicators, the arrow dropping and the key reader getKey.
#pragma once
#include <cstdint>

#include "console/keys.h"

namespace console {

extern uint8_t lastKey;
extern uint8_t lastChar;
extern bool numLockShown;

// The translation of BIOS scan codes to key codes.
extern const uint8_t ScanTable[128];

bool keyAvailable();
void flushKeys();
// Waits for one key and translates it.
void readRawKey();
// Translation alone: sets lastKey and lastChar from a BIOS key.
void translateKey(BiosKey key);
void readKeyboard();
void getKey();
uint16_t shiftState();
bool numLockOn();

}  // namespace console
