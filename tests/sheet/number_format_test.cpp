// Number formats: the renderer's text for each kind, and where a cell's format comes from.
#include "sheet/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>
#include <limits>
#include <string>

#include "base/arena.h"
#include "base/values.h"
#include "sheet/worksheet.h"

namespace {

using sheet::formatCellNumber;
using sheet::makeFormat;

constexpr uint16_t F0 = 0x10, F1 = 0x11, F2 = 0x12, F15 = 0x1F;
constexpr uint16_t SCI = 0x20;
constexpr uint16_t D0 = 0x30, D2 = 0x32;
constexpr uint16_t C0 = 0x40, C2 = 0x42;
constexpr uint16_t P0 = 0x50, P1 = 0x51, P2 = 0x52;

struct Case {
    double value;
    uint16_t format;
    int width;
    const char* text;
};

std::string render(double v, uint16_t format, int width) {
    PString<72> out;
    formatCellNumber(v, format, width, out);
    return out.str();
}

const double INF = std::numeric_limits<double>::infinity();
const std::string STARS72(72, '*');

const Case CASES[] = {
    // Anything that does not compare equal to itself: a run of points and a blank, whatever the format.
    {values::UNDEFINED, F0, 9, "........ "},
    {values::UNDEFINED, D2, 3, ".. "},
    {std::nan(""), SCI, 5, ".... "},
    {INF, F2, 9, "........ "},
    {-INF, P1, 6, "..... "},
    {values::UNDEFINED, F0, 1, " "},
    // Width 1 shows a blank.
    {5, F0, 1, " "},
    {-123456, D2, 1, " "},

    // Fixed: w - 1 characters, right-aligned; with no decimals the point is dropped.
    {5, F0, 9, "       5"},
    {5, F2, 9, "    5.00"},
    {-5, F2, 9, "   -5.00"},
    {12, F2, 9, "   12.00"},
    {2.346, F2, 9, "    2.35"},
    {1.999, F2, 9, "    2.00"},
    {-0.0, F2, 9, "    0.00"},
    {12345.678, F2, 9, "12345.68"},
    {123456.78, F2, 9, "*********"},
    {1234567, F0, 9, " 1234567"},
    {12345678, F0, 9, "*********"},   // the point it would end with needs a position too
    {9999999.7, F0, 9, "*********"},  // rounding makes it one digit longer
    {99.96, F1, 6, "100.0"},
    {5, F0, 3, " 5"},
    {5, F0, 2, "**"},
    {1, F15, 20, "  1.000000000000000"},
    {1e300, F0, 72, STARS72.c_str()},

    // Scientific: sign position, digit, point, w - 10 digits, E, sign, three digits; at least 9 wide.
    {12345, SCI, 12, " 1.23E+004"},
    {-0.000123456, SCI, 12, "-1.23E-004"},
    {0, SCI, 12, " 0.00E+000"},
    {12345, SCI, 10, " 1.2E+004"},
    {9.999, SCI, 10, " 1.0E+001"},
    {12345, SCI, 9, "*********"},
    {1e308, SCI, 12, " 1.00E+308"},
    {5e-324, SCI, 12, " 4.94E-324"},
    {12345, 0x25, 12, " 1.23E+004"},  // decimals play no part

    // Dollar and commas.
    {1234.5, D2, 12, "  $1,234.50 "},
    {1234.5, C2, 12, "   1,234.50 "},
    {-1234.5, D2, 12, " ($1,234.50)"},
    {-1234.5, C2, 12, " ( 1,234.50)"},
    {-1234.5, D2, 11, "($1,234.50)"},
    {-1234.5, D2, 10, "**********"},
    {1234, D0, 9, "  $1,234 "},
    {1234567.891, D2, 15, " $1,234,567.89 "},
    {1234567.89, D2, 12, "************"},
    {1000000, C0, 12, "  1,000,000 "},
    {999.999, D2, 12, "  $1,000.00 "},
    {5, D2, 9, "   $5.00 "},
    {-5, D0, 9, "     ($5)"},
    {123, C0, 9, "     123 "},
    {-0.0, D2, 9, "   $0.00 "},

    // Percent: value * 100 as fixed, then "%".
    {0.125, P1, 9, "    12.5%"},
    {0.5, P0, 9, "      50%"},
    {-0.25, P2, 9, "  -25.00%"},
    {1e6, P0, 9, "*********"},
    {1e307, P0, 9, "*********"},  // * 100 overflows

    // Kinds without a rendering of their own show as fixed.
    {5, 0x02, 9, "    5.00"},
    {5, 0x72, 9, "    5.00"},

    // Halves go away from zero in every kind; values only near a half round as their binary value does
    // (2.675 is 2.67499999...).
    {0.5, F0, 9, "       1"},
    {2.5, F0, 9, "       3"},
    {-0.5, F0, 9, "      -1"},
    {-2.5, F0, 9, "      -3"},
    {0.125, F2, 9, "    0.13"},
    {-0.125, F2, 9, "   -0.13"},
    {2.675, F2, 9, "    2.67"},
    {0.49999999999999994, F0, 9, "       0"},
    {2.5, D0, 9, "      $3 "},
    {-2.5, C0, 9, "     ( 3)"},
    {0.005, P0, 9, "       1%"},
    {0.125, P1, 9, "    12.5%"},
    {1.25, SCI, 11, " 1.3E+000"},
    {-1.25, SCI, 11, "-1.3E+000"},
};

TEST(NumberFormat, RendersEveryKind) {
    for (const Case& c : CASES) {
        EXPECT_EQ(render(c.value, c.format, c.width), c.text)
            << "value " << c.value << " format " << std::hex << c.format << std::dec << " width " << c.width;
    }
}

TEST(NumberFormat, TextFillsTheColOrLeavesItsLastPositionBlank) {
    // Whatever the value, a rendering never outgrows its col: the display relies on it.
    const double values[] = {0, 1, -1, 0.5, 1234.5678, -98765.4321, 1e15, -1e15, 1e-300, 1e308, -1e308};
    for (int width = 1; width <= 72; ++width) {
        for (uint16_t kind = 1; kind <= 5; ++kind) {
            for (int d : {0, 2, 15}) {
                for (double v : values) {
                    std::string t = render(v, makeFormat(kind, d), width);
                    EXPECT_LE(int(t.size()), width) << v << " kind " << kind << " d " << d << " w " << width;
                    EXPECT_FALSE(t.empty());
                }
            }
        }
    }
    EXPECT_EQ(render(5, F2, 0), "");
    EXPECT_EQ(render(5, F2, 200), std::string(67, ' ') + "5.00");  // taken as the widest col, 72
}

TEST(NumberFormat, FixedConversionKeepsThePointOfWholeNumbers) {
    std::string s;
    ASSERT_TRUE(sheet::convertFixed(5, 4, 0, s));
    EXPECT_EQ(s, "  5.");
    ASSERT_TRUE(sheet::convertFixed(-1234.5, 3, 1, s));
    EXPECT_EQ(s, "-1234.5");  // longer than the field: whole
    EXPECT_FALSE(sheet::convertFixed(INF, 9, 2, s));
    EXPECT_FALSE(sheet::convertFixed(values::UNDEFINED, 9, 2, s));
}

// A tie read off printf's exact digits, many more than the precision: the rule the shortcut must keep.
bool printedTie(double v, char conversion, int precision) {
    char buf[512];
    std::snprintf(buf, sizeof buf, conversion == 'E' ? "%.*E" : "%.*f", precision + 40, v);
    const char* digit = std::strchr(buf, '.') + 1 + precision;
    if (*digit != '5') return false;
    for (const char* p = digit + 1; *p != '\0' && *p != 'E'; ++p)
        if (*p != '0') return false;
    return true;
}

TEST(NumberFormat, HalvesAreFoundExactlyWhateverTheValue) {
    std::mt19937_64 random(28);
    std::vector<double> values = {0.5, 2.5, 1.25, 0.125, 15, 25, 9.5, 99.5, 999.5, 1e22, 1.5e-5, 0.1, 2.675};
    for (int k = 0; k < 5000; ++k) {
        // Ties at a random precision, values near them, and any bit pattern.
        const int q = int(random() % 12);
        const double tie = (double(random() % 100000) + 0.5) / std::pow(10.0, q);
        values.push_back(tie);
        values.push_back(std::nextafter(tie, 0.0));
        double any;
        uint64_t bits = random();
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any)) values.push_back(any);
        values.push_back(double(random() % 1000000) / 8);
    }
    for (double v : values) {
        for (int precision = 0; precision <= 16; ++precision) {
            for (char conversion : {'f', 'E'}) {
                if (conversion == 'f' && std::fabs(v) > 1e30) continue;
                const double away = std::nextafter(v, v > 0 ? HUGE_VAL : -HUGE_VAL);
                const double want = printedTie(std::fabs(v), conversion, precision) ? away : v;
                ASSERT_EQ(sheet::halfAwayFromZero(v, conversion, precision), want)
                    << v << " " << conversion << " " << precision;
            }
        }
    }
}

TEST(NumberFormat, ResolutionTakesCellThenColThenDefault) {
    struct Level {
        uint16_t cellFlags, colFormat;
        int defaultKind, defaultDecimals;
        uint16_t expected;
    };
    const Level levels[] = {
        {0x2012, 0x34, 1, 0, 0x12},  // the cell's own format wins
        {0xA052, 0x34, 1, 0, 0x52},  // the flag bits above the format do not leak into it
        {0x2000, 0x34, 1, 0, 0x34},  // kind 0 in the cell: the col's
        {0x2000, 0x00, 3, 2, 0x32},  // kind 0 in the col: the global default
        {0x2005, 0x07, 4, 1, 0x41},  // decimals without a kind are no format
    };
    for (const Level& l : levels) {
        EXPECT_EQ(sheet::resolveFormat(l.cellFlags, l.colFormat, l.defaultKind, l.defaultDecimals), l.expected)
            << std::hex << l.cellFlags << " " << l.colFormat;
    }
}

TEST(NumberFormat, EffectiveFormatReadsTheWorksheet) {
    arena::initArena(size_t(1) << 20);
    ASSERT_TRUE(sheet::createWorksheet(10, 5));
    EXPECT_EQ(sheet::effectiveFormat(0x2000, 2), 0x10);  // a new worksheet: fixed, no decimals
    ASSERT_TRUE(sheet::setColumnFormat(2, 0x53));
    sheet::setDefaultFormat(3, 2);
    EXPECT_EQ(sheet::effectiveFormat(0x2000, 2), 0x53);
    EXPECT_EQ(sheet::effectiveFormat(0x2000, 3), 0x32);
    EXPECT_EQ(sheet::effectiveFormat(0x2041, 2), 0x41);
    ASSERT_TRUE(sheet::createNewWorksheet());  // leave the initial default to later tests
}

}  // namespace
