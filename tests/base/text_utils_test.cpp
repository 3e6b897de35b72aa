// Length-prefixed strings, the blank utilities, plain order, name comparison and normalisation.
#include <gtest/gtest.h>

#include <string>

#include "base/pstring.h"

namespace {
using namespace std::string_literals;

TEST(TextUtils, TrimRightRemovesOnlyTrailingBlanks) {
    struct Case { std::string in, out; } cases[] = {
        {"ab  ", "ab"},       {"    ", ""},     {"", ""},       {"ab\t", "ab\t"},
        {" a b ", " a b"},    {"ab \t", "ab \t"}, {"x\0 "s, "x\0"s},
    };
    for (const auto& c : cases) {
        PString<72> s(c.in);
        text::trimRight(s);
        EXPECT_EQ(s.str(), c.out) << '"' << c.in << '"';
        EXPECT_EQ(text::trimRightView(c.in), c.out);
    }
}

TEST(TextUtils, FillBlanksAndSetLength) {
    PString<8> s("abc");
    text::fillBlanks(s, 5);
    EXPECT_EQ(s.str(), "     ");
    text::fillBlanks(s, 20);  // never past the capacity
    EXPECT_EQ(s.str(), std::string(8, ' '));
    text::fillBlanks(s, 0);
    EXPECT_TRUE(s.empty());

    PString<72> t("abcdefg");
    text::setLength(t, 5);
    EXPECT_EQ(t.str(), "abcde");
    // Growing again pads with blanks: the characters cut before must not come back.
    text::setLength(t, 7);
    EXPECT_EQ(t.str(), "abcde  ");
    PString<72> u("ab");
    text::setLength(u, 5);
    EXPECT_EQ(u.str(), "ab   ");
    PString<4> v("ab");
    text::setLength(v, 9);
    EXPECT_EQ(v.str(), "ab  ");
}

TEST(TextUtils, LengtheningStopsAtCapacity) {
    PString<5> s("abcdefgh");
    EXPECT_EQ(s.str(), "abcde");
    s = "ab";
    EXPECT_FALSE(s.append("xyzw"));
    EXPECT_EQ(s.str(), "abxyz");
    EXPECT_FALSE(s.append('!'));
    EXPECT_EQ(s.length(), 5);
    PString<3> small(PString<72>("longer"));
    EXPECT_EQ(small.str(), "lon");
    // Appending a string to itself reads the original characters.
    PString<8> w("abc");
    EXPECT_TRUE(w.append(w.view()));
    EXPECT_EQ(w.str(), "abcabc");
}

TEST(TextUtils, PlainOrderIsBytewiseUnsignedWithPrefixFirst) {
    struct Case { std::string a, b; int want; } cases[] = {
        {"abc", "abd", -1}, {"ab", "abc", -1},   {"", "", 0},        {"", "a", -1},
        {"B", "a", -1},     {"a", "B", 1},       {"\xC8", "a", 1},   {"abc", "abc", 0},
        {"a\0b"s, "a\0c"s, -1}, {"a\0"s, "a"s, 1}, {"a ", "a", 1},   {"\xFF", "\xFE\xFF", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::plainCompare(c.a, c.b), c.want) << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(text::plainCompare(c.b, c.a), -c.want);
    }
}

TEST(TextUtils, NameComparison) {
    struct Case { std::string a, b; int want; } cases[] = {
        {"Net Sales", "NETSALES", 0},  // mixed case with an inner blank
        {"abc", "abc   ", 0},          // trailing blanks of b
        {"abc  ", "abc", 0},           // trailing blanks of a
        {"  a b", "ab", 0},            // leading blanks
        {"ab", "a", 1},                // a 2-letter name against its first letter
        {"a", "ab", -1},
        {"\xC8x", "Apple", -1},        // character 200 is negative as a signed byte
        {"\x80", "\x01", -1},
        {"\xFF", "\x80", 1},
        {"Z", "[", 1},                 // capitals compare as small letters: 'z' > '['
        {"z", "[", 1},
        {"B", "a", 1},
        {"", "", 0},
        {"   ", "", 0},
        {"", "x", -1},
        {"Jan", "JAN 1", -1},
        {"mar", "MAY", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::compareNames(c.a, c.b), c.want) << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(text::compareNames(c.b, c.a), -c.want) << '"' << c.b << "\" vs \"" << c.a << '"';
        EXPECT_EQ(text::sameName(c.a, c.b), c.want == 0);
    }
}

TEST(TextUtils, NormaliseName) {
    EXPECT_EQ(text::normaliseName(" net sales 1 "), "NETSALES1");
    EXPECT_EQ(text::normaliseName("a-b_c\x84"), "A-B_C\x84");  // other characters are kept
    EXPECT_EQ(text::normaliseName("   "), "");
    PString<8> s("q 1 2 z");
    text::normaliseName(s);
    EXPECT_EQ(s.str(), "Q12Z");
    // A normalised name is the same name as the original.
    EXPECT_TRUE(text::sameName(text::normaliseName("Gross Margin"), "Gross Margin"));
}

}  // namespace
