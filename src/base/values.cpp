// Values (EV).
#include "base/values.h"

#include <charconv>
#include <cmath>

namespace values {

bool isUndefined(double x) { return !std::isfinite(x); }

bool compare(double a, double b, Relation r) {
    // Infinity is caught too, so even two equal infinities are NE and not EQ.
    if (!std::isfinite(a) || !std::isfinite(b)) return r == Relation::NE;
    switch (r) {
        case Relation::EQ: return a == b;
        case Relation::NE: return a != b;
        case Relation::LT: return a < b;
        case Relation::GT: return a > b;
        case Relation::LE: return a <= b;
        case Relation::GE: return a >= b;
    }
    return false;
}

int16_t toInt16(double x) {
    if (!std::isfinite(x)) return INT16_MIN;
    double r = std::nearbyint(x);  // the default rounding mode: to nearest, ties to even
    // The range is tested after rounding: 32767.4 becomes 32767 and fits, while 32767.5 becomes
    // 32768 and gives INT16_MIN. A true -32768 gives the same result as a failure.
    if (r < -32768.0 || r > 32767.0) return INT16_MIN;
    return int16_t(r);
}

int32_t toInt32(double x) {
    if (!std::isfinite(x)) return INT32_MIN;
    double r = std::nearbyint(x);
    if (r < -2147483648.0 || r > 2147483647.0) return INT32_MIN;
    return int32_t(r);
}

char* shortestText(double x, char* out) {
    // An integer with at most four trailing zeros: its exponent form (a digit, a point and the rest, then
    // "e+NN") is never shorter than its digits, so to_chars writes the digits. Zero is left to to_chars
    // for its sign.
    if (x > -1e15 && x < 1e15 && x != 0) {
        const int64_t i = int64_t(x);
        if (double(i) == x && i % 100000 != 0) {
            uint64_t u = i < 0 ? uint64_t(-i) : uint64_t(i);
            char digits[16];
            int n = 0;
            for (; u != 0; u /= 10) digits[n++] = char('0' + u % 10);
            if (i < 0) *out++ = '-';
            while (n > 0) *out++ = digits[--n];
            return out;
        }
    }
    return std::to_chars(out, out + SHORTEST_TEXT_ROOM, x).ptr;
}

}  // namespace values
