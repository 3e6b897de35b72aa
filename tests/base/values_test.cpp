// The undefined number, the unordered comparison and the integer conversions.
#include "base/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using values::Relation;

TEST(Values, UndefinedIsTheReservedPattern) {
    uint8_t bytes[8];
    std::memcpy(bytes, &values::UNDEFINED, 8);
    const uint8_t expected[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(values::toInt16(c.x), c.i16);
        EXPECT_EQ(values::toInt32(c.x), c.i32);
    }
}

}  // namespace
