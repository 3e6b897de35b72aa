// Number formats (FT): format resolution and the renderer of numbers into col-wide display text.
#include "sheet/number_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cell_flags.h"
#include "base/values.h"
#include "sheet/worksheet.h"

namespace sheet {

namespace {

// The largest double has 309 integer digits; with a sign, the point and the decimals a fixed-point text
// stays inside this.
constexpr int CONVERT_BUFFER = 400;
// More decimals than any text of the program can hold.
constexpr int MAX_CONVERT_DECIMALS = 80;

void stars(int width, std::string& s) { s.assign(size_t(width), '*'); }

// Fixed (and the first half of percent): width - 1 characters, or false when the number does not fit.
bool renderFixed(double v, int d, int width, std::string& s) {
    int field = width - 1;
    if (!convertFixed(v, field, d, s) || int(s.size()) > field) return false;
    if (d == 0) {
        // The point of a whole-number text goes: one blank in front, then cut back to the field.
        s.insert(0, 1, ' ');
        s.resize(size_t(field));
    }
    return true;
}

// Exponent form in a field of width - 2 characters, at least 9: the sign position (blank or "-"), one
// digit, the point, field - 8 digits, "E", the exponent's sign and three exponent digits.
bool renderScientific(double v, int width, std::string& s) {
    int field = width - 2 < 9 ? 9 : width - 2;
    char buf[CONVERT_BUFFER];
    int n = std::snprintf(buf, sizeof buf, "%.*E", field - 8, halfAwayFromZero(std::fabs(v), 'E', field - 8));
    if (n <= 0 || n >= int(sizeof buf) - 1) return false;
    std::string mantissa(buf, size_t(n));
    size_t e = mantissa.find('E');
    if (e == std::string::npos) return false;
    int exponent = std::atoi(mantissa.c_str() + e + 1);
    mantissa.resize(e);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    s.assign(1, v < 0 ? '-' : ' ');
    s += mantissa;
    s += exp;
    return int(s.size()) <= width - 1;
}

// Dollar and commas: the fixed text with "," every three integer digits, the prefix in front of the number
// and negatives in parentheses; the text is then cut from the front to the col width when the number
// itself still fits.
bool renderSeparated(double v, int d, int width, char prefix, std::string& s) {
    if (!convertFixed(v, width - 1, d, s)) return false;
    // p is the 1-based position before which the next separator goes.
    int p;
    if (d == 0) {
        s.back() = ' ';
        p = int(s.size()) - 3;
    } else {
        s.push_back(' ');
        p = int(s.size()) - d - 4;
    }
    while (p > 1 && s[size_t(p - 2)] != ' ' && s[size_t(p - 2)] != '-') {
        s.insert(size_t(p - 1), 1, ',');
        p -= 3;
    }
    size_t q = s.find_first_not_of(' ');
    if (q == std::string::npos) return false;
    if (s[q] == '-') {
        s[q] = '(';
        s.back() = ')';
        s.insert(q + 1, 1, prefix);
    } else {
        s.insert(q, 1, prefix);
    }
    if (int(s.size() - q) > width) return false;
    if (int(s.size()) > width) s.erase(0, s.size() - size_t(width));
    return true;
}

}  // namespace

bool convertFixed(double v, int field, int d, std::string& s) {
    if (!std::isfinite(v) || d < 0 || d > MAX_CONVERT_DECIMALS) return false;
    char buf[CONVERT_BUFFER];
    int n = std::snprintf(buf, sizeof buf, "%.*f", d, halfAwayFromZero(v, 'f', d));
    if (n <= 0 || n >= int(sizeof buf) - 1) return false;
    s.assign(buf, size_t(n));
    // The point after the last digit is what lets a caller drop it by cutting the field short.
    if (d == 0) s.push_back('.');
    if (int(s.size()) < field) s.insert(0, size_t(field) - s.size(), ' ');
    return true;
}

namespace {
// A tie is v = (n + 1/2) 10^-q, q the digits kept after the point counted from the units (the precision
// for 'f', the precision less the decimal exponent for 'E'): 2 v 10^q is an odd integer. With v = M 2^t,
// M odd, that is M 5^q 2^(t+q+1) for q >= 0 and M 2^(t+1+q) / 5^-q below: odd only where t = -(q + 1),
// and then always for q >= 0.
int lowestBitExponent(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = int((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    if (biased != 0) mantissa |= uint64_t(1) << 52;  // a subnormal has no leading one
    return __builtin_ctzll(mantissa) + (biased != 0 ? biased : 1) - 1075;  // v = mantissa 2^(biased-1075)
}

// For 'E': false when v cannot be a tie, true when it may be. The decimal exponent is taken from log10
// give or take one, so that rounding near a power of ten excludes nothing.
bool mayBeScientificTie(double v, int precision) {
    const int t = lowestBitExponent(v);
    const int x = int(std::floor(std::log10(std::fabs(v))));
    for (int exponent = x - 1; exponent <= x + 1; ++exponent)
        if (t == -(precision - exponent + 1)) return true;
    return false;
}
}  // namespace

double halfAwayFromZero(double v, char conversion, int precision) {
    if (!std::isfinite(v) || v == 0 || precision < 0 || precision > MAX_CONVERT_DECIMALS) return v;
    // One ulp beyond a tie, away from zero: the conversion's exact rounding then takes the far side.
    // Fixed ties are known from the binary exponents alone; most values are told apart from a
    // scientific tie by them too, without a conversion.
    auto away = [v] { return std::nextafter(v, v > 0 ? HUGE_VAL : -HUGE_VAL); };
    if (conversion != 'E') return lowestBitExponent(v) == -(precision + 1) ? away() : v;
    if (!mayBeScientificTie(v, precision)) return v;
    // printf's digits are exact: a tie shows as a 5 right after the digits kept and nothing but zeros
    // after it. A value that is no tie differs from one by at least an ulp, which shows within these
    // further digits.
    constexpr int FURTHER = 25;
    char buf[CONVERT_BUFFER + FURTHER];
    int n = std::snprintf(buf, sizeof buf, "%.*E", precision + FURTHER, v);
    if (n <= 0 || n >= int(sizeof buf) - 1) return v;
    const char* point = std::strchr(buf, '.');
    if (point == nullptr) return v;
    const char* digit = point + 1 + precision;
    if (*digit != '5') return v;
    for (const char* p = digit + 1; *p != '\0' && *p != 'E'; ++p) {
        if (*p != '0') return v;
    }
    return away();
}

uint16_t resolveFormat(uint16_t cellFlags, uint16_t colFormat, int defaultKind, int defaultDecimals) {
    if (formatKind(cellFlags) != FORMAT_DEFAULT) return uint16_t(cellFlags & cell_flags::FORMAT_MASK);
    if (formatKind(colFormat) != FORMAT_DEFAULT) return uint16_t(colFormat & cell_flags::FORMAT_MASK);
    return makeFormat(defaultKind, defaultDecimals);
}

uint16_t effectiveFormat(uint16_t cellFlags, int col) {
    return resolveFormat(cellFlags, columnFormat(col), header().defaultFormatKind, header().defaultDecimals);
}

void formatCellNumber(double value, uint16_t formatWord, int width, PString<72>& out) {
    if (width > 72) width = 72;
    if (width < 1) {
        out.clear();
        return;
    }
    std::string s;
    if (values::isUndefined(value)) {
        s.assign(size_t(width - 1), '.');
        s.push_back(' ');
    } else if (width == 1) {
        s = " ";
    } else {
        // Negative zero is zero: it must not show a sign or parentheses.
        if (value == 0) value = 0.0;
        int d = formatDecimals(formatWord);
        bool fits;
        switch (formatKind(formatWord)) {
        case FORMAT_SCIENT:
            fits = renderScientific(value, width, s);
            break;
        case FORMAT_DOLLAR:
            fits = renderSeparated(value, d, width, '$', s);
            break;
        case FORMAT_COMMAS:
            fits = renderSeparated(value, d, width, ' ', s);
            break;
        case FORMAT_PERCNT:
            // A percentage too wide for the col shows the col's stars, not stars and a "%".
            fits = renderFixed(value * 100.0, d, width, s);
            if (fits) s.push_back('%');
            break;
        default:
            fits = renderFixed(value, d, width, s);
            break;
        }
        if (!fits) stars(width, s);
    }
    out.assign(s);
}

}  // namespace sheet
