// The graph picture in the forms a terminal shows: a sixel stream, a kitty graphics stream carrying a
// PNG, and braille characters in the text cells with the picture's texts written over them.
#pragma once
#include <string>
#include <vector>

#include "backend/picture.h"

namespace platform {

// The largest whole factor at which the picture fits a area of the given pixel size; 0 when it does
// not fit even at its own size or the size is unknown (0).
int pictureScale(const console::Picture& picture, int pixelWidth, int pixelHeight);

// A sixel image (DCS ... ST) of the picture enlarged by scale, lit pixels white on black. Empty on
// failure.
std::string sixelStream(const console::Picture& picture, int scale);

// The kitty graphics protocol commands that show png at the cursor: base64 in chunks of at most 4096
// bytes, the first with the keys; with cols and rows above 0 the terminal fits it to that many cells.
std::string kittyStream(const std::vector<uint8_t>& png, int cols, int rows);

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
