// The graph picture in the forms a terminal shows: scaled to the window as a sixel stream or a kitty
// graphics stream carrying a PNG, or in braille characters in the text cells with the picture's texts
// written over them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "backend/picture.h"

namespace platform {

// The bytes in base64 (the standard alphabet, padded with "="), as the terminal protocols carry data.
std::string base64(const std::vector<uint8_t>& in);

// The picture scaled to width x height pixels, one byte a pixel (rows from the top): the share of each
// target pixel that lit picture pixels cover, 0 (none) to 255 (all), so that a scaled-down line stays a
// fainter line rather than vanishing.
std::vector<uint8_t> scaledGrey(const console::Picture& picture, int width, int height);

// Grey pixels (as scaledGrey gives them) as an 8-bit greyscale PNG. Empty on failure.
std::vector<uint8_t> greyPng(const std::vector<uint8_t>& grey, int width, int height);

// A sixel image (DCS ... ST) of the grey pixels in 16 levels of grey, moved right and down by padLeft
// and padTop black pixels. Empty on failure.
std::string sixelStream(const std::vector<uint8_t>& grey, int width, int height, int padLeft = 0, int padTop = 0);

// The kitty graphics protocol commands that show png at the cursor: base64 in chunks of at most 4096
// bytes, the first with the keys; with cols and rows above 0 the terminal fits it to that many cells;
// offsetX and offsetY move it within the first cell.
std::string kittyStream(const std::vector<uint8_t>& png, int cols, int rows, int offsetX = 0, int offsetY = 0);

// The picture in text cells: braille characters (2 x 4 dots a cell, U+2800 for a cell without dots), and
// for each cell the curve (1..6) whose colour it may take, 0 for none.
struct TextCells {
    std::vector<std::u32string> chars;
    std::vector<std::vector<uint8_t>> curves;
};

// The picture in rows x cols cells. Lines and outlines are dots (a dot is set when any pixel under it
// is); each curve's bars are filled with a texture of its own and its tokens drawn as dot shapes of their
// own; the texts are written as characters, each whole on consecutive cells around its middle, lines of
// text keeping their order where the cells have fewer rows.
TextCells brailleCells(const console::Picture& picture, int cols, int rows);

}  // namespace platform
