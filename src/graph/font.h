// The 8 x 8 character shapes of code page 437 the graph texts are drawn with: 8 bytes a character, the
// first the top row, the most significant bit the leftmost pixel. Built from a Debian console font.
#pragma once
#include <cstdint>

namespace graph {

extern const uint8_t FONT_8X8[256][8];

}  // namespace graph
