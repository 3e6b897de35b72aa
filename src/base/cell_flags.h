// Cell flags (TB): the bits of a cell's flags word. A table read's kind word and the kind of a dimension's
// element name share the layout, so each bit has its one name here for every layer.
#pragma once
#include <cstdint>

namespace cell_flags {

constexpr uint16_t STRING = 0x8000;       // the value is a text (a consolidated text reads as "*")
constexpr uint16_t FORMULA = 0x4000;      // the cell holds a formula
constexpr uint16_t INPUT = 0x2000;        // the value takes input: a constant, a plain table cell, an element
                                          // that is not calculated, a formula whose value a store may set
constexpr uint16_t FORMAT_MASK = 0x00FF;  // the number format: kind * 16 + decimals (number_format.h)

// The kind words made of them.
constexpr uint16_t STRING_INPUT = STRING | INPUT;  // a text constant or stored table text; an empty cell
constexpr uint16_t COMPUTED_NUMBER = 0x0000;       // a table read's consolidated number

}  // namespace cell_flags
