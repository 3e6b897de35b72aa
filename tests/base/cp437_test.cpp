// Code page 437 to Unicode and back.
#include <gtest/gtest.h>

#include <set>

#include "base/cp437.h"

using text::cp437ToUnicode;
using text::unicodeToCp437;

// Checks the character mapping in both directions, first for single characters and then for whole
// names in UTF-8. Bytes map to glyphs, including the control range, and glyphs map back to bytes.
// The reverse direction also takes typed characters that are no glyph of the table. The UTF-8
// conversion is stricter: it refuses the glyphs of control bytes, and a refused input leaves the
// output as it was.
TEST(Cp437, KnownGlyphs) {
    struct Case { uint8_t byte; char32_t u; } cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x07, U'\u2022'}, {0x0D, U'\u266A'},
        {0x10, U'\u25BA'}, {0x11, U'\u25C4'}, {0x14, U'\u00B6'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'},
        {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
        {0x81, U'\u00FC'}, {0x9E, U'\u20A7'}, {0x9F, U'\u0192'}, {0xA9, U'\u2310'}, {0xB0, U'\u2591'},
        {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC4, U'\u2500'}, {0xC5, U'\u253C'}, {0xC9, U'\u2554'},
        {0xCE, U'\u256C'}, {0xD9, U'\u2518'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'},
        {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xEC, U'\u221E'}, {0xF9, U'\u2219'},
        {0xFA, U'\u00B7'}, {0xFB, U'\u221A'}, {0xFD, U'\u00B2'}, {0xFE, U'\u25A0'}, {0xFF, U' '},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437ToUnicode(c.byte), c.u) << std::hex << int(c.byte);
}

// Every byte but the two blanks has a glyph of its own, and each glyph leads back to its byte.
TEST(Cp437, EveryGlyphIsDistinctAndRoundTrips) {
    std::set<char32_t> seen;
    // 0x00 and 0xFF are left out because both show as the blank that belongs to 0x20; they would
    // fail the distinctness check and could not lead back to their own byte.
    for (int b = 0x01; b <= 0xFE; ++b) {
        char32_t u = cp437ToUnicode(uint8_t(b));
        EXPECT_TRUE(seen.insert(u).second) << "byte " << std::hex << b << " repeats a glyph";
        EXPECT_TRUE(u >= 0x20) << "byte " << std::hex << b << " shows as a control character";
        uint8_t back = 0;
        ASSERT_TRUE(unicodeToCp437(u, back)) << std::hex << b;
        EXPECT_EQ(back, b);
    }
}

// What the keyboard can give that is not a glyph of the table.
TEST(Cp437, TypedCharacters) {
    struct Case { char32_t u; bool known; uint8_t byte; } cases[] = {
        {U'a', true, 'a'},          {U'\x1B', true, 0x1B},     {U'\x7F', true, 0x7F},
        {U'\u00A0', true, 0xFF},    {U'\u00E9', true, 0x82},   {U'\u00D1', true, 0xA5},
        {U'\u20AC', false, 0},      {U'\u00C0', false, 0},     {U'\u4E2D', false, 0},
        {U'\U0001F600', false, 0},  {char32_t(0x110000), false, 0}, {char32_t(0xFFFFFFFF), false, 0},
    };
    for (const Case& c : cases) {
        // The preset value shows whether a failed look-up wrote to the output: it must still be
        // 0x55 afterwards.
        uint8_t out = 0x55;
        EXPECT_EQ(unicodeToCp437(c.u, out), c.known) << std::hex << uint32_t(c.u);
        EXPECT_EQ(out, c.known ? c.byte : 0x55) << std::hex << uint32_t(c.u);
    }
}

// File names: the bytes typed here as UTF-8 and back.
TEST(Cp437, FileNamesAsUtf8AndBack) {
    EXPECT_EQ(text::cp437ToUtf8("\x82t\x82 a\\b"), "\xc3\xa9t\xc3\xa9 a\\b");
    // 0xFF becomes the no-break space here, not the plain blank cp437ToUnicode gives, so that a
    // name holding it converts back to 0xFF and not to 0x20.
    EXPECT_EQ(text::cp437ToUtf8("\xe1\xff\xdb"), "\xc3\x9f\xc2\xa0\xe2\x96\x88");
    for (int b = 0x80; b < 0x100; ++b) {
        std::string typed(1, char(b)), back;
        ASSERT_TRUE(text::utf8ToCp437(text::cp437ToUtf8(typed), back)) << b;
        EXPECT_EQ(back, typed) << b;
    }
    struct Refused {
        const char* utf8;
        const char* why;
    } refused[] = {
        {"\xe2\x82\xac", "no such character"},
        {"\xe2\x98\xba", "a control byte's glyph"},
        {"\x82", "a lone continuation byte"},
        {"\xc3", "cut short"},
        {"\xc0\xa9", "an overlong form"},
    };
    // The overlong pair \xc0\xa9 would decode to a plain ")" if its length were not checked.
    for (const Refused& r : refused) {
        std::string out = "kept";
        EXPECT_FALSE(text::utf8ToCp437(r.utf8, out)) << r.why;
        EXPECT_EQ(out, "kept");
    }
}
