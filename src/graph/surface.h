// Drawing on the graph's pixel picture (GR): graph coordinates count pixel cols from 0 at the left and
// pixel rows upward from 0 at the bottom. Every write is clipped to the picture, so a long title or a
// value off the scale never reaches past it.
#pragma once
#include <cstdint>
#include <string_view>

#include "backend/picture.h"

namespace graph {

constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 8;

// ORs the pixel on, marking it with the picture's pen; nothing outside the picture.
void setPixel(console::Picture& p, int x, int y);
// Every pixel of the segment, both ends included: one per step along the longer axis, the other
// coordinate stepped in 16.16 fixed point, rounded.
void drawLine(console::Picture& p, int x1, int y1, int x2, int y2);
// The 8 x 8 glyphs of the code page 437 characters, the first with its left col at x and its bottom
// row at y, XORed onto the picture; the text is also recorded in the picture's texts.
void drawText(console::Picture& p, int x, int y, std::string_view text);
// The bar between yA and yB (either order) filled with the curve's pattern (1..6) and outlined, its
// sides two pixels wide; recorded in the picture's fills.
void fillBar(console::Picture& p, int xLeft, int xRight, int yA, int yB, int curve);
// The curve's token (1..6) centred on (x, y); recorded in the picture's tokens.
void drawToken(console::Picture& p, int x, int y, int curve);

// The fill pattern of a curve (1..6): byte r applies to the picture rows s with s mod 8 = r.
const uint8_t* fillPattern(int curve);

}  // namespace graph
