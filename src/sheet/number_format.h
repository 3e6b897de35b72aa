// Number formats (FT): the six format kinds, where a cell's format comes from, and the renderer that turns a
// number into the text that fills its col.
#pragma once
#include <cstdint>
#include <string>

#include "base/pstring.h"

namespace sheet {

// A format word is kind * 16 + decimals (the low byte of CellFlags, ColumnFormat, and the global default).
constexpr int FORMAT_DEFAULT = 0;  // "deflt": no format at this level, take the next one
constexpr int FORMAT_FIXED = 1;    // "fixed"
constexpr int FORMAT_SCIENT = 2;   // "scient": decimals ignored, stored as 0
constexpr int FORMAT_DOLLAR = 3;   // "dollar": thousands separated by ",", "$" in front, negatives in ( )
constexpr int FORMAT_COMMAS = 4;   // "commas": as dollar with a blank for the "$"
constexpr int FORMAT_PERCNT = 5;   // "percnt": value * 100 in fixed point, then "%"
constexpr int MAX_DECIMALS = 15;

inline int formatKind(uint16_t formatWord) { return (formatWord >> 4) & 0x0F; }
inline int formatDecimals(uint16_t formatWord) { return formatWord & 0x0F; }
inline uint16_t makeFormat(int kind, int decimals) {
    return uint16_t(((kind & 0x0F) << 4) | (decimals & 0x0F));
}

// The format that applies to a cell, by levels: the cell's own kind when non-zero (from the low byte of its
// flags), else the col's ColumnFormat when its kind is non-zero, else the worksheet's defaultFormatKind and
// defaultDecimals. Reads the worksheet's col plane and header.
uint16_t effectiveFormat(uint16_t cellFlags, int col);
// The same rule on given levels, for callers that hold the col format and default themselves.
uint16_t resolveFormat(uint16_t cellFlags, uint16_t colFormat, int defaultKind, int defaultDecimals);

// Renders value in the format word for a col of the given width (1..72; wider is taken as 72, narrower
// gives an empty text) into out:
//   - a value that does not compare equal to itself (the undefined value, any not-a-number, both
//     infinities): width - 1 periods and one blank;
//   - width 1: one blank;
//   - fixed: width - 1 characters, right-aligned, the last col position left blank;
//   - scientific: sign position, one digit, point, digits, "E", exponent sign and three exponent digits
//     in a field of width - 2 (at least 9);
//   - dollar and commas: with "," separators, "$" or a blank in front, negatives in parentheses;
//   - percent: value * 100 as fixed, followed by "%";
//   - width asterisks when the number does not fit.
// Kinds outside 1..5 render as fixed. Never fails.
void formatCellNumber(double value, uint16_t formatWord, int width, PString<72>& out);

// The real-to-text conversion behind every fixed-point rendering (the formats, and whoever writes numbers
// "as the fixed format does"): decimals digits after the point, rounded, a leading "-" for negatives, and
// with no decimals a final "." that callers drop by cutting. Right-aligned with blanks in a field of the
// given size; a longer text is returned whole. False for an infinity, a not-a-number, or decimals
// outside 0..80.
bool convertFixed(double value, int field, int decimals, std::string& out);
// Halves away from zero: the value to hand to printf's conversion ('f' or 'E') with that precision so
// that a value lying exactly halfway between two texts gives the one farther from zero (printf gives
// the even one); every other value is returned as it is. Every number the program shows or writes as
// text with a fixed count of digits goes through this.
double halfAwayFromZero(double value, char conversion, int precision);

}  // namespace sheet
