// Code page 437: the PC's character set, mapped to Unicode for the terminal and back for typed characters.
#pragma once
#include <cstdint>

namespace platform {

// The Unicode character that shows the byte. 0x00 and 0xFF show as a blank; 0x01-0x1F and 0x7F are the
// PC's glyphs (smileys, card suits, arrows, the house), not control characters.
char32_t cp437ToUnicode(uint8_t b);

// The byte for a character: ASCII is itself, every glyph of the table maps back to its byte, and the
// no-break space to 0xFF. Returns false (out unchanged) for a character the code page lacks.
bool unicodeToCp437(char32_t u, uint8_t& out);

}  // namespace platform
