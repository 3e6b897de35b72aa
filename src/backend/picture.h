// The two-colour pixel picture a graph is drawn on, with a record of the texts drawn on it, and its PNG
// form. The backends show it; the graph commands draw and print it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace console {

// A text as drawn: its first character's left pixel col and the pixel row of its bottom, counted upward
// from 0 at the bottom row as the drawing does; the characters are code page 437 bytes.
struct PictureText {
    int x = 0;
    int y = 0;
    std::string text;
};

// Pixel rows from the top, each rowBytes() bytes, the most significant bit the leftmost pixel; a set bit
// is a lit pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
    std::vector<PictureText> texts;

    int rowBytes() const { return (width + 7) / 8; }
    // Every pixel off and no text, at the given size.
    void clear(int w, int h) {
        width = w;
        height = h;
        bits.assign(size_t(rowBytes()) * size_t(h), 0);
        texts.clear();
    }
    // The pixel at (x, row), row 0 the top; false outside the picture.
    bool lit(int x, int row) const {
        if (x < 0 || row < 0 || x >= width || row >= height) return false;
        return (bits[size_t(row) * size_t(rowBytes()) + size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
};

// The picture as a 1-bit greyscale PNG, every pixel enlarged to scale x scale (at least 1). With
// inkIsDark a lit pixel is black on white (paper), otherwise white on black (screen). Empty on failure.
std::vector<uint8_t> encodePng(const Picture& picture, int scale, bool inkIsDark);

}  // namespace console
