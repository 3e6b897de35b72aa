// Values (EV): the undefined number, the error text, the unordered comparison and integer conversion.
#pragma once
#include <cstdint>
#include <cstring>

namespace values {

// The reserved not-a-number: bytes 00 00 00 00 00 00 FF FF in storage order.
constexpr uint64_t UNDEFINED_BITS = 0xFFFF000000000000ull;
inline double undefinedValue() {
    double d;
    std::memcpy(&d, &UNDEFINED_BITS, sizeof d);
    return d;
}
inline const double UNDEFINED = undefinedValue();
constexpr const char* ERROR_TEXT = "*ERR*";

// True when the number does not compare equal to itself under the comparison rule: every
// not-a-number and both infinities.
bool isUndefined(double x);

enum class Relation { EQ, NE, LT, GT, LE, GE };
// Ordinary ordering for finite numbers; with a not-a-number or an infinity only <> holds.
bool compare(double a, double b, Relation r);

// Nearest, ties to even; not a number, infinite or out of range gives the most negative value.
int16_t toInt16(double x);
int32_t toInt32(double x);

}  // namespace values
