// Code page 437: the PC's character set, mapped to Unicode for the terminal and back for typed characters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The Unicode character that shows the byte. 0x00 and 0xFF show as a blank; 0x01-0x1F and 0x7F are the
// PC's glyphs (smileys, card suits, arrows, the house), not control characters.
char32_t cp437ToUnicode(uint8_t b);

// The byte for a character: ASCII is itself, every glyph of the table maps back to its byte, and the
// no-break space to 0xFF. Returns false (out unchanged) for a character the code page lacks.
bool unicodeToCp437(char32_t u, uint8_t& out);

// File names: typed and shown in code page 437 here, kept by the file system in UTF-8. Every byte from
// 0x80 becomes the UTF-8 form of its character (0xFF the no-break space); ASCII stays as it is.
std::string cp437ToUtf8(std::string_view bytes);
// The way back: false (out unchanged) for text that is not UTF-8 or holds a character the code page
// lacks, such a name cannot be typed here.
bool utf8ToCp437(std::string_view utf8, std::string& out);

// Texts of other programs' files (CSV): code page 437 bytes as UTF-8 are cp437ToUtf8; the way back
// never refuses a text, so that no field is lost: a character the code page lacks becomes "?", and a byte
// that begins no valid UTF-8 sequence is taken as a code page byte as it stands (a file written in the
// code page itself reads unchanged). unmapped, when given, grows by the characters that became "?".
std::string utf8TextToCp437(std::string_view text, size_t* unmapped = nullptr);

// Text for standard error, or for a terminal outside the program's screen, where a control character
// would be obeyed rather than shown (a title change, colours, a clipboard write): every control character
// (0x00-0x1F, 0x7F, and U+0080-U+009F) becomes a visible escape ("\x1B", "\u009B"), and so does each byte
// that begins no UTF-8 character; everything else stays as it is.
std::string visibleEscapes(std::string_view utf8);

// True when the bytes are valid UTF-8 with at least one character beyond ASCII: text another program
// wrote in UTF-8 rather than in code page 437 (plain ASCII is either, and needs no conversion).
bool isUtf8Text(std::string_view bytes);

// Text of a single-byte code page of other programs (iconv's name: "CP850", "CP1252", "CP1251" ...) in
// code page 437, one byte for one byte: a character the code page 437 lacks becomes "?" and is counted
// in unmapped. False (out unchanged) when the system knows no such code page.
bool codePageToCp437(std::string_view bytes, const char* codePage, std::string& out,
                     size_t* unmapped = nullptr);

}  // namespace text
