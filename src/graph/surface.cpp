// Drawing on the graph's pixel picture (GR): lines, texts, bars and tokens.
#include "graph/surface.h"

#include <cstdlib>

#include "graph/font.h"

namespace graph {

namespace {

// Sets pixels in the picture's bit buffer and, for texts, bars and tokens, also appends a record
// of the object to the picture. Graph coordinates have y = 0 at the bottom, while the buffer
// stores the top row first, so each routine flips y. Lines and bars switch pixels on; texts invert
// them. While the picture's pen is not 0, lines and bars also note it as the owner of each pixel
// they set, so callers set the pen before drawing a curve and clear it afterwards. Pixels outside
// the picture are dropped, so callers need not clip.
const uint8_t FILL_PATTERNS[6][8] = {
    {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44},  // sparse dots
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0x00, 0x11, 0x00, 0x11, 0x00, 0x11, 0x00, 0x11},  // very sparse dots
    {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55},  // vertical stripes
    {0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F},  // checks of 4 x 2
    {0xAA, 0x88, 0xAA, 0x88, 0xAA, 0x88, 0xAA, 0x88},  // dots
};

// The byte and bit of graph pixel (x, y); false outside the picture.
bool locate(const console::Picture& p, int x, int y, size_t& byte, uint8_t& mask) {
    // With a height of 200, y = 0 is row 199 and y = 199 is row 0.
    int row = p.height - y - 1;
    if (x < 0 || x >= p.width || row < 0 || row >= p.height) return false;
    byte = size_t(row) * size_t(p.rowBytes()) + size_t(x / 8);
    // The leftmost pixel is the highest bit: x = 10 lies in byte 1 with mask 0x20.
    mask = uint8_t(0x80 >> (x % 8));
    return true;
}

// Inverting keeps text readable on a solid bar, where it appears dark. Drawing the same text twice
// at one place erases it. The pixel's owner is left alone.
void xorPixel(console::Picture& p, int x, int y) {
    size_t byte;
    uint8_t mask;
    if (locate(p, x, y, byte, mask)) p.bits[byte] ^= mask;
}

// Keeps the index into the six patterns valid: 0 becomes 1 and 9 becomes 6.
int clampCurve(int curve) { return curve < 1 ? 1 : curve > 6 ? 6 : curve; }

}  // namespace

const uint8_t* fillPattern(int curve) { return FILL_PATTERNS[clampCurve(curve) - 1]; }

void setPixel(console::Picture& p, int x, int y) {
    size_t byte;
    uint8_t mask;
    if (!locate(p, x, y, byte, mask)) return;
    p.bits[byte] |= mask;
    // curveOf has one entry per pixel, unlike the packed bits, so it is indexed with the width and
    // not with rowBytes. A later curve replaces an earlier owner.
    if (p.pen != 0) p.curveOf[size_t(p.height - y - 1) * size_t(p.width) + size_t(x)] = uint8_t(p.pen);
}

void drawLine(console::Picture& p, int x1, int y1, int x2, int y2) {
    int dx = x2 - x1;
    int dy = y2 - y1;
    // Stepping along the longer axis leaves no gaps, and both end points are drawn. From (0, 0) to
    // (4, 2) there are 4 steps and y runs 0, 1, 1, 2, 2.
    int steps = std::abs(dx) > std::abs(dy) ? std::abs(dx) : std::abs(dy);
    // A single point is handled apart because steps is a divisor below.
    if (steps == 0) {
        setPixel(p, x1, y1);
        return;
    }
    // Positions in 16.16 fixed point; the half added once makes each step round to the nearest pixel.
    int64_t x = (int64_t(x1) << 16) + 0x8000;
    int64_t y = (int64_t(y1) << 16) + 0x8000;
    // 64 bits are needed: a difference of 32768 or more, shifted by 16, would overflow 32.
    int64_t stepX = (int64_t(dx) << 16) / steps;
    int64_t stepY = (int64_t(dy) << 16) / steps;
    // setPixel's work with the picture's sizes, buffers and pen read once: the byte stores may alias
    // them for the compiler, which would read them again for every pixel.
    const int width = p.width, height = p.height;
    const size_t rowBytes = size_t(p.rowBytes());
    uint8_t* const bits = p.bits.data();
    uint8_t* const curveOf = p.curveOf.data();
    const int pen = p.pen;
    for (int i = 0; i <= steps; ++i) {
        const int px = int(x >> 16), row = height - int(y >> 16) - 1;
        x += stepX;
        y += stepY;
        // The position has already moved on, so a line that starts outside the picture can still
        // enter it.
        if (px < 0 || px >= width || row < 0 || row >= height) continue;
        bits[size_t(row) * rowBytes + size_t(px / 8)] |= uint8_t(0x80 >> (px % 8));
        if (pen != 0) curveOf[size_t(row) * size_t(width) + size_t(px)] = uint8_t(pen);
    }
}

void drawText(console::Picture& p, int x, int y, std::string_view text) {
    // The record keeps the whole text and its position, even where the glyphs are clipped.
    p.texts.push_back(console::PictureText{x, y, std::string(text)});
    for (size_t k = 0; k < text.size(); ++k) {
        // The cast matters where char is signed: codes from 128 up would otherwise be negative
        // indexes.
        const uint8_t* glyph = FONT_8X8[uint8_t(text[k])];
        int left = x + int(k) * GLYPH_WIDTH;
        // Later characters lie further right, so nothing more can be visible.
        if (left >= p.width) break;
        for (int r = 0; r < GLYPH_HEIGHT; ++r) {
            uint8_t bitsOfRow = glyph[r];
            if (bitsOfRow == 0) continue;
            // Glyph row 0 is the top, at graph row y + 7.
            for (int c = 0; c < GLYPH_WIDTH; ++c)
                if (bitsOfRow & (0x80 >> c)) xorPixel(p, left + c, y + GLYPH_HEIGHT - 1 - r);
        }
    }
}

void fillBar(console::Picture& p, int xLeft, int xRight, int yA, int yB, int curve) {
    int top = yA > yB ? yA : yB;
    int bottom = yA > yB ? yB : yA;
    const uint8_t* pattern = fillPattern(curve);
    // The loops below write to the buffers directly, without locate, so the limits must be clipped
    // here first.
    int x0 = xLeft < 0 ? 0 : xLeft;
    int x1 = xRight >= p.width ? p.width - 1 : xRight;
    // The bottom row is left to the outline. With equal ends the fill is empty and a flat line
    // remains.
    int yLow = bottom + 1 < 0 ? 0 : bottom + 1;
    int yHigh = top >= p.height ? p.height - 1 : top;
    for (int y = yLow; y <= yHigh; ++y) {
        int row = p.height - y - 1;
        // The pattern is tied to picture rows and columns, not to the bar, so it continues evenly
        // across neighbouring bars.
        uint8_t bits = pattern[row % 8];
        if (bits == 0) continue;
        uint8_t* line = p.bits.data() + size_t(row) * size_t(p.rowBytes());
        uint8_t* owners = p.curveOf.data() + size_t(row) * size_t(p.width);
        const int pen = p.pen;  // read once, as drawLine does
        for (int x = x0; x <= x1; ++x) {
            if (!(bits & (0x80 >> (x % 8)))) continue;
            line[x / 8] |= uint8_t(0x80 >> (x % 8));
            if (pen != 0) owners[x] = uint8_t(pen);
        }
    }
    p.fills.push_back(console::PictureFill{xLeft, xRight, bottom, top, clampCurve(curve)});
    // The sides are two pixels thick, top and bottom one.
    drawLine(p, xLeft, top, xLeft, bottom);
    drawLine(p, xLeft + 1, top, xLeft + 1, bottom);
    drawLine(p, xLeft, bottom, xRight, bottom);
    drawLine(p, xRight, bottom, xRight, top);
    drawLine(p, xRight - 1, bottom, xRight - 1, top);
    drawLine(p, xRight, top, xLeft, top);
}

// Each shape fits in 9 by 5 pixels centred on (x, y). The legend uses the same shapes, which is
// what links a name to its curve.
void drawToken(console::Picture& p, int x, int y, int curve) {
    p.tokens.push_back(console::PictureToken{x, y, clampCurve(curve)});
    auto hexagon = [&] {
        drawLine(p, x - 4, y, x - 2, y + 2);
        drawLine(p, x - 2, y + 2, x + 2, y + 2);
        drawLine(p, x + 2, y + 2, x + 4, y);
        drawLine(p, x + 4, y, x + 2, y - 2);
        drawLine(p, x + 2, y - 2, x - 2, y - 2);
        drawLine(p, x - 2, y - 2, x - 4, y);
    };
    switch (clampCurve(curve)) {
        case 1:
            drawLine(p, x - 4, y - 2, x - 4, y + 2);
            drawLine(p, x - 4, y + 2, x + 4, y + 2);
            drawLine(p, x + 4, y + 2, x + 4, y - 2);
            drawLine(p, x + 4, y - 2, x - 4, y - 2);
            break;
        case 2:
            drawLine(p, x - 4, y - 2, x, y + 2);
            drawLine(p, x, y + 2, x + 4, y - 2);
            drawLine(p, x + 4, y - 2, x - 4, y - 2);
            break;
        case 3:
            hexagon();
            break;
        case 4:
            // The box of curve 1, filled row by row.
            for (int d = -2; d <= 2; ++d) drawLine(p, x - 4, y + d, x + 4, y + d);
            break;
        case 5:
            // Nine lines from the base row meet at the top point and fill the triangle that curve
            // 2 shows in outline.
            for (int d = -4; d <= 4; ++d) drawLine(p, x + d, y - 2, x, y + 2);
            break;
        case 6:
            hexagon();
            // The three inner rows fill the hexagon; its outline already covers the top and bottom
            // rows.
            drawLine(p, x - 4, y, x + 4, y);
            drawLine(p, x - 3, y + 1, x + 3, y + 1);
            drawLine(p, x - 3, y - 1, x + 3, y - 1);
            break;
    }
}

}  // namespace graph
