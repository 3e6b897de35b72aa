// The graph picture in the forms a terminal shows: a sixel stream, a kitty graphics stream carrying a
// PNG, and braille characters in the text cells with the picture's texts written over them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "backend/picture.h"

namespace platform {

// The bytes in base64 (the standard alphabet, padded with "="), as the terminal protocols carry data.
std::string base64(const std::vector<uint8_t>& in);

// The largest whole factor at which the picture fits a area of the given pixel size; 0 when it does
// not fit even at its own size or the size is unknown (0).
int pictureScale(const console::Picture& picture, int pixelWidth, int pixelHeight);

// A sixel image (DCS ... ST) of the picture enlarged by scale, lit pixels white on black. Empty on
// failure.
std::string sixelStream(const console::Picture& picture, int scale);

// The kitty graphics protocol commands that show png at the cursor: base64 in chunks of at most 4096
// bytes, the first with the keys; with cols and rows above 0 the terminal fits it to that many cells.
std::string kittyStream(const std::vector<uint8_t>& png, int cols, int rows);

// The picture in rows x cols braille cells (2 x 4 dots a cell; a dot is set when any pixel under it
// is), U+2800 for a cell without dots, with the non-blank characters of the recorded texts at their
// places.
std::vector<std::u32string> brailleCells(const console::Picture& picture, int cols, int rows);

}  // namespace platform
