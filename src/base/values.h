// Values (EV): the undefined number, the error text, the unordered comparison, integer conversion and
// the shortest text of a number.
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

// Room shortestText needs.
constexpr int SHORTEST_TEXT_ROOM = 32;
// Writes the text std::to_chars gives the number (the shortest that reads back the same, in fixed or
// exponent form, whichever is shorter) at out, which has SHORTEST_TEXT_ROOM bytes; returns its end. An
// integer of at most 15 digits that the fixed form writes is written digit by digit, some ten times
// faster, with the same digits.
char* shortestText(double x, char* out);

}  // namespace values
