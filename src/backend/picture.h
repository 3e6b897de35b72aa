// The two-colour pixel picture a graph is drawn on, with a record of the texts, bars and tokens drawn on
// it, and its PNG, SVG and PDF forms. The backends show it; the graph commands draw and print it.
#pragma once
#include <cstdint>
#include <functional>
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

// A filled bar as drawn, in the same coordinates: the pixels xLeft..xRight, bottom..top (outline
// included), filled with the pattern of curve 1..6.
struct PictureFill {
    int xLeft = 0, xRight = 0, bottom = 0, top = 0;
    int curve = 1;
};

// A curve's token (1..6) as drawn, centred on (x, y): it covers x - 4..x + 4, y - 2..y + 2.
struct PictureToken {
    int x = 0, y = 0;
    int curve = 1;
};

// Pixel rows from the top, each rowBytes() bytes, the most significant bit the leftmost pixel; a set bit
// is a lit pixel. Beside the pixels the picture keeps what a rendering in text cells needs: the texts, the
// filled bars and tokens, and for each pixel the curve whose drawing lit it.
struct Picture {
    int width = 0;
    int height = 0;
    // The height of a pixel over its width on the screen the picture was made for (the whole picture's
    // shape is width : height x pixelAspect).
    double pixelAspect = 1.0;
    std::vector<uint8_t> bits;
    std::vector<PictureText> texts;
    std::vector<PictureFill> fills;
    std::vector<PictureToken> tokens;
    // Rows from the top, one byte a pixel: 1..6 the curve drawn there last, 0 none (axes, texts).
    std::vector<uint8_t> curveOf;
    // The curve being drawn (0: none): pixels set meanwhile are marked with it.
    int pen = 0;

    int rowBytes() const { return (width + 7) / 8; }
    // Every pixel off and nothing recorded, at the given size.
    void clear(int w, int h) {
        width = w;
        height = h;
        bits.assign(size_t(rowBytes()) * size_t(h), 0);
        curveOf.assign(size_t(w) * size_t(h), 0);
        texts.clear();
        fills.clear();
        tokens.clear();
        pen = 0;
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

// A greyscale PNG of width x height pixels of bitDepth bits (1 or 8): row(r) gives row r's packed bytes,
// valid until the next call, the rows asked for in order. Empty on failure, and when libpng cannot be
// loaded.
std::vector<uint8_t> greyPng(int width, int height, int bitDepth, const std::function<const uint8_t*(int)>& row);

// The picture as a page of one SVG or PDF document: ink black on white paper, every pixel a rectangle of
// 1 x pixelAspect points, so the page has the shape of the screen the picture was made for. Empty on
// failure.
std::vector<uint8_t> encodeSvg(const Picture& picture);
std::vector<uint8_t> encodePdf(const Picture& picture);

}  // namespace console
