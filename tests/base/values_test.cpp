// The undefined number, the unordered comparison, the integer conversions and the shortest text.
#include "base/values.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using values::Relation;

// Fixes the number rules: one reserved NaN pattern stands for undefined, infinities count as
// undefined too, conversions that do not fit give the smallest integer, and the shortest text must
// match std::to_chars.
TEST(Values, UndefinedIsTheReservedPattern) {
    uint8_t bytes[8];
    std::memcpy(bytes, &values::UNDEFINED, 8);
    const uint8_t expected[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    // The bytes are compared because a NaN is unequal even to itself. The expected order has the
    // low byte first.
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
    EXPECT_TRUE(std::isnan(values::UNDEFINED));
    EXPECT_STREQ(values::ERROR_TEXT, "*ERR*");
}

TEST(Values, NotANumberAndInfinitiesAreUnordered) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    for (double odd : {values::UNDEFINED, nan, inf, -inf}) {
        EXPECT_TRUE(values::isUndefined(odd));
        for (Relation r : {Relation::EQ, Relation::LT, Relation::GT, Relation::LE, Relation::GE}) {
            EXPECT_FALSE(values::compare(odd, 5, r));
            EXPECT_FALSE(values::compare(5, odd, r));
            // Plain doubles would call an infinity equal to itself; compare must not, so only NE
            // holds for it.
            EXPECT_FALSE(values::compare(odd, odd, r));
        }
        EXPECT_TRUE(values::compare(odd, odd, Relation::NE));
        EXPECT_TRUE(values::compare(odd, 1, Relation::NE));
    }
    EXPECT_FALSE(values::isUndefined(0.0));
    EXPECT_TRUE(values::compare(2, 2, Relation::LE));
    EXPECT_TRUE(values::compare(-1, 2, Relation::LT));
    EXPECT_FALSE(values::compare(2, 2, Relation::NE));
}

TEST(Values, IntegerConversionRoundsHalfToEven) {
    struct Case {
        double x;
        int16_t i16;
        int32_t i32;
    } cases[] = {
        {2.5, 2, 2},          {3.5, 4, 4},
        {-2.5, -2, -2},       {-0.5, 0, 0},
        {40000, -32768, 40000}, {-32768, -32768, -32768},
        {32767.4, 32767, 32767}, {3e9, -32768, INT32_MIN},
        {values::UNDEFINED, -32768, INT32_MIN}, {std::numeric_limits<double>::infinity(), -32768, INT32_MIN},
    };
    // Rounding comes before the range check: 32767.4 still fits as 32767, while 40000 gives -32768
    // in 16 bits. A true -32768 gives the same result, so the result alone does not show an
    // overflow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(values::toInt16(c.x), c.i16);
        EXPECT_EQ(values::toInt32(c.x), c.i32);
    }
}

// The integers written digit by digit come out as std::to_chars writes them: near the powers of ten,
// with trailing zeros up to where the exponent form gets shorter, at 15 digits, signed zero, and a
// million random integers and fractions of every size.
TEST(Values, ShortestTextIsToCharsText) {
    auto same = [](double x) {
        char mine[values::SHORTEST_TEXT_ROOM], theirs[values::SHORTEST_TEXT_ROOM];
        std::string a(mine, values::shortestText(x, mine));
        // std::to_chars writes no terminator, so the string is built from the start and end
        // pointers.
        std::string b(theirs, std::to_chars(theirs, theirs + sizeof theirs, x).ptr);
        EXPECT_EQ(a, b) << "for " << b;
        return a == b;
    };
    std::vector<double> cases = {0.0, -0.0, 1, -1, 7, 10, 99999, 100000, 100001, 1200000, 12000000,
                                 -12000000, 1e14, 999999999999999, -999999999999999, 1e15, 1e15 + 1,
                                 123456789012345, 1.5, -0.25, 1e300, 5e-324, values::UNDEFINED,
                                 std::numeric_limits<double>::infinity()};
    // The last power is 1e16, where doubles lie 2 apart, so the odd offsets round to a
    // neighbouring value.
    for (double p = 1; p < 1e17; p *= 10)
        for (double d : {-1.0, 0.0, 1.0, 7.0}) cases.push_back(p + d), cases.push_back(-(p + d)), cases.push_back(p * 3);
    for (double x : cases) same(x);
    // The fixed seed gives the same sequence on each run, so a mismatch can be repeated.
    std::mt19937_64 random(28);
    for (int i = 0; i < 1000000; ++i) {
        // The random shift of 0 to 63 bits spreads the integers over all magnitudes; unshifted
        // values would nearly all be huge.
        int64_t n = int64_t(random() >> (random() % 64));
        // Takes turns between an integer, one with at least three trailing zeros and a fraction in
        // 1024ths. The sign alternates with i, so each form is tried both ways.
        double x = i % 3 == 0 ? double(n) : i % 3 == 1 ? double(n) * 1000 : double(n) / 1024;
        if (!same(i % 2 ? x : -x)) break;
    }
}

}  // namespace
