// The graph picture as sixel, kitty graphics and braille.
#include "platform/picture_output.h"

#include <sixel.h>

#include <algorithm>
#include <cmath>

#include "base/cp437.h"
#include "base/shared_library.h"

namespace platform {

namespace {

// Turns a one-bit picture into something a terminal can show: a sixel stream, a kitty graphics
// stream made from PNG data, or a grid of braille characters. The two streams come back as strings
// of escape sequences, and sixel data arrives piecewise through a callback that appends to the
// result. Braille output packs 2 by 4 dots into a cell and then lays the picture's texts over them
// as real characters. The functions keep no state between calls.
int appendSixel(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, size_t(size));
    return 0;
}

const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string base64(const std::vector<uint8_t>& in) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        for (int k = 18; k >= 0; k -= 6) out += BASE64[(v >> k) & 63];
    }
    if (i < in.size()) {
        // One or two bytes are left, and the missing ones count as zero bits. The single byte 0x4D
        // gives the indexes 19 and 16, so "TQ==".
        uint32_t v = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0);
        out += BASE64[(v >> 18) & 63];
        out += BASE64[(v >> 12) & 63];
        out += i + 1 < in.size() ? BASE64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

namespace {

}  // namespace

namespace {

// Which source pixels (first, and the share of each) one target pixel covers along one axis.
struct Span {
    int first = 0;
    std::vector<float> shares;
};

std::vector<Span> spans(int source, int target) {
    std::vector<Span> out(static_cast<size_t>(target));
    double step = double(source) / target;
    for (int t = 0; t < target; ++t) {
        double a = t * step, b = (t + 1) * step;
        Span& s = out[size_t(t)];
        s.first = int(a);
        for (int k = s.first; k < source && k < b; ++k) {
            double covered = std::min(b, k + 1.0) - std::max(a, double(k));
            s.shares.push_back(float(covered / step));
        }
    }
    return out;
}

// The libsixel functions the sixel stream uses, from the library loaded at the first stream
// (base/shared_library.h); nullptr when it cannot be loaded.
struct Sixel {
    decltype(&::sixel_output_new) outputNew;
    decltype(&::sixel_output_unref) outputUnref;
    decltype(&::sixel_output_set_8bit_availability) outputSet8bitAvailability;
    decltype(&::sixel_dither_new) ditherNew;
    decltype(&::sixel_dither_unref) ditherUnref;
    decltype(&::sixel_dither_set_palette) ditherSetPalette;
    decltype(&::sixel_dither_set_pixelformat) ditherSetPixelformat;
    decltype(&::sixel_encode) encode;
};

const Sixel* sixel() {
    static const Sixel* loaded = []() -> const Sixel* {
        void* lib = shared_library::open("libsixel.so.1");
        static Sixel x;
        using shared_library::find;
        bool ok = find(lib, "sixel_output_new", x.outputNew) && find(lib, "sixel_output_unref", x.outputUnref) &&
                  find(lib, "sixel_output_set_8bit_availability", x.outputSet8bitAvailability) &&
                  find(lib, "sixel_dither_new", x.ditherNew) && find(lib, "sixel_dither_unref", x.ditherUnref) &&
                  find(lib, "sixel_dither_set_palette", x.ditherSetPalette) &&
                  find(lib, "sixel_dither_set_pixelformat", x.ditherSetPixelformat) &&
                  find(lib, "sixel_encode", x.encode);
        return ok ? &x : nullptr;
    }();
    return loaded;
}

}  // namespace

namespace {
// std::lround of a float, without the library call: in double, x + 0.5 is exact for every float below
// 2^52, so cutting it toward zero rounds half away from zero as lround does.
long roundHalfAway(float x) {
    double d = x;
    return d >= 0 ? long(d + 0.5) : -long(0.5 - d);
}
}  // namespace

std::vector<uint8_t> scaledGrey(const console::Picture& picture, int width, int height) {
    std::vector<uint8_t> out;
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0) return out;
    out.assign(size_t(width) * size_t(height), 0);
    std::vector<Span> across = spans(picture.width, width), down = spans(picture.height, height);
    // Each source row once: its cover of every target col.
    std::vector<std::vector<float>> rowCover(size_t(picture.height));
    auto coverOf = [&](int r) -> const std::vector<float>& {
        std::vector<float>& c = rowCover[size_t(r)];
        if (!c.empty()) return c;
        c.assign(size_t(width), 0.0f);
        for (int t = 0; t < width; ++t) {
            const Span& s = across[size_t(t)];
            float sum = 0;
            for (size_t k = 0; k < s.shares.size(); ++k)
                if (picture.lit(s.first + int(k), r)) sum += s.shares[k];
            c[size_t(t)] = sum;
        }
        return c;
    };
    std::vector<float> sum(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const Span& s = down[size_t(y)];
        for (size_t k = 0; k < s.shares.size(); ++k) {
            const std::vector<float>& c = coverOf(s.first + int(k));
            for (int t = 0; t < width; ++t) sum[size_t(t)] += c[size_t(t)] * s.shares[k];
        }
        for (int t = 0; t < width; ++t)
            out[size_t(y) * size_t(width) + size_t(t)] = uint8_t(std::clamp(roundHalfAway(sum[size_t(t)] * 255), 0L, 255L));
        // Rows no later target row needs are let go.
        if (y + 1 < height)
            for (int r = s.first; r < down[size_t(y + 1)].first; ++r) std::vector<float>().swap(rowCover[size_t(r)]);
    }
    return out;
}

std::vector<uint8_t> greyPng(const std::vector<uint8_t>& grey, int width, int height) {
    if (width <= 0 || height <= 0 || grey.size() != size_t(width) * size_t(height)) return {};
    return console::greyPng(width, height, 8, [&](int r) { return grey.data() + size_t(r) * size_t(width); });
}

std::string sixelStream(const std::vector<uint8_t>& grey, int width, int height, int padLeft, int padTop) {
    constexpr int LEVELS = 16;
    std::string out;
    padLeft = std::max(padLeft, 0);
    padTop = std::max(padTop, 0);
    int w = width + padLeft, h = height + padTop;
    if (width <= 0 || height <= 0 || grey.size() != size_t(width) * size_t(height)) return out;
    std::vector<unsigned char> pixels(size_t(w) * size_t(h), 0);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x)
            pixels[size_t(r + padTop) * size_t(w) + size_t(x + padLeft)] =
                uint8_t((grey[size_t(r) * size_t(width) + size_t(x)] * (LEVELS - 1) + 127) / 255);
    unsigned char palette[LEVELS * 3];
    for (int i = 0; i < LEVELS; ++i)
        palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = uint8_t(i * 255 / (LEVELS - 1));
    const Sixel* x = sixel();
    if (x == nullptr) return std::string();
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (SIXEL_FAILED(x->outputNew(&output, appendSixel, &out, nullptr))) return std::string();
    if (SIXEL_FAILED(x->ditherNew(&dither, LEVELS, nullptr))) {
        x->outputUnref(output);
        return std::string();
    }
    x->ditherSetPalette(dither, palette);
    x->ditherSetPixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    x->outputSet8bitAvailability(output, 0);
    SIXELSTATUS status = x->encode(pixels.data(), w, h, 1, dither, output);
    x->ditherUnref(dither);
    x->outputUnref(output);
    if (SIXEL_FAILED(status)) out.clear();
    return out;
}

std::string kittyStream(const std::vector<uint8_t>& png, int cols, int rows, int offsetX, int offsetY) {
    constexpr size_t CHUNK = 4096;
    std::string data = base64(png);
    std::string out;
    size_t at = 0;
    bool first = true;
    do {
        size_t n = data.size() - at < CHUNK ? data.size() - at : CHUNK;
        bool more = at + n < data.size();
        out += "\033_G";
        if (first) {
            // C=1: the cursor stays, so a picture that reaches the last row scrolls nothing.
            out += "a=T,f=100,q=2,C=1,";
            if (cols > 0 && rows > 0) out += "c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ",";
            if (offsetX > 0) out += "X=" + std::to_string(offsetX) + ",";
            if (offsetY > 0) out += "Y=" + std::to_string(offsetY) + ",";
        }
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, n);
        out += "\033\\";
        at += n;
        first = false;
    } while (at < data.size());
    return out;
}

namespace {

// Braille dots of a cell: (col, row) -> bit, cols 0-1, rows 0-3.
constexpr uint8_t DOT_BITS[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// The texture of each curve's bars, one cell's dots repeated (so that it reads the same in every cell,
// and a bar two dot cols wide shows both halves): sparse staggered dots, solid, very sparse dots, stripes
// down, checks, rows of dots, after the bars' own patterns.
constexpr uint8_t TEXTURES[6] = {0x95, 0xFF, 0x21, 0x47, 0xA3, 0x2D};

// Each curve's token as dots around its centre, rows from the top: a ring, a triangle, a hexagon, a
// block, a filled triangle, a cross.
constexpr const char* TOKEN_DOTS[6][3] = {
    {"XXX", "X.X", "XXX"}, {".X.", "X.X", "XXX"}, {".X.", "X.X", ".X."},
    {"XXX", "XXX", "XXX"}, {".X.", "XXX", "XXX"}, {".X.", "XXX", ".X."},
};

bool printable(uint8_t ch) { return ch != ' ' && ch != 0 && ch != 0xFF; }

// The dot grid of the cells, with the curve each cell is coloured with.
class DotGrid {
public:
    DotGrid(const console::Picture& p, int cols, int rows)
        : p_(p), cols_(cols), rows_(rows), bits_(size_t(cols) * size_t(rows), 0), votes_(size_t(cols) * size_t(rows) * 7, 0),
          marked_(size_t(cols) * size_t(rows), 0) {}

    // The dot col of a pixel col and the dot row of a graph row (upward): every pixel lies in exactly
    // one dot, so a one-pixel line always shows.
    int dotX(int x) const { return int(int64_t(x) * cols_ * 2 / p_.width); }
    int dotY(int y) const { return int(int64_t(p_.height - 1 - y) * rows_ * 4 / p_.height); }

    void set(int dx, int dy, int curve, bool mark) {
        if (dx < 0 || dy < 0 || dx >= cols_ * 2 || dy >= rows_ * 4) return;
        size_t cell = size_t(dy / 4) * size_t(cols_) + size_t(dx / 2);
        bits_[cell] |= DOT_BITS[dy % 4][dx % 2];
        if (mark) marked_[cell] = uint8_t(curve);
        else votes_[cell * 7 + size_t(curve)]++;
    }
    void clearCell(int col, int row) {
        size_t cell = size_t(row) * size_t(cols_) + size_t(col);
        bits_[cell] = 0;
    }
    char32_t character(int col, int row) const { return char32_t(0x2800 + bits_[size_t(row) * size_t(cols_) + size_t(col)]); }
    // The curve of a texture or token in the cell, else the curve of most of its pixels.
    uint8_t curve(int col, int row) const {
        size_t cell = size_t(row) * size_t(cols_) + size_t(col);
        if (marked_[cell] != 0) return marked_[cell];
        uint8_t best = 0;
        uint32_t most = 0;
        for (uint8_t c = 1; c <= 6; ++c)
            if (votes_[cell * 7 + c] > most) most = votes_[cell * 7 + c], best = c;
        return best;
    }

private:
    const console::Picture& p_;
    int cols_, rows_;
    std::vector<uint8_t> bits_;
    std::vector<uint32_t> votes_;  // per cell, the lit pixels of curve 0..6
    std::vector<uint8_t> marked_;
};

// The pixels that the cells render otherwise: glyphs (written as characters), bar insides (textures)
// and tokens (their dot shapes) are taken out of a copy of the picture.
std::vector<uint8_t> plainPixels(const console::Picture& p) {
    std::vector<uint8_t> bits = p.bits;
    auto clearRect = [&](int x0, int x1, int yLow, int yHigh) {  // graph rows, both ends included
        for (int y = std::max(yLow, 0); y <= std::min(yHigh, p.height - 1); ++y) {
            uint8_t* row = bits.data() + size_t(p.height - 1 - y) * size_t(p.rowBytes());
            for (int x = std::max(x0, 0); x <= std::min(x1, p.width - 1); ++x) row[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
        }
    };
    for (const console::PictureText& t : p.texts)
        for (size_t k = 0; k < t.text.size(); ++k)
            if (printable(uint8_t(t.text[k]))) clearRect(t.x + int(k) * 8, t.x + int(k) * 8 + 7, t.y, t.y + 7);
    for (const console::PictureFill& f : p.fills) clearRect(f.xLeft, f.xRight, f.bottom, f.top);
    for (const console::PictureToken& t : p.tokens) clearRect(t.x - 4, t.x + 4, t.y - 2, t.y + 2);
    return bits;
}

// The part of a text from its first to its last printed character (a..b-1); false when none is.
bool printedPart(const std::string& text, size_t& a, size_t& b) {
    a = 0;
    b = text.size();
    while (a < b && !printable(uint8_t(text[a]))) ++a;
    while (b > a && !printable(uint8_t(text[b - 1]))) --b;
    return a < b;
}

// A text placed on whole cells: the cells whose middle is nearest the middle of its printed part.
struct PlacedText {
    int row, first, last;  // cells first..last of the row
    int y;                 // its bottom in graph rows
};

}  // namespace

TextCells brailleCells(const console::Picture& picture, int cols, int rows) {
    TextCells out;
    out.chars.assign(size_t(rows), std::u32string(size_t(cols), U'\u2800'));
    out.curves.assign(size_t(rows), std::vector<uint8_t>(size_t(cols), 0));
    if (picture.width <= 0 || picture.height <= 0 || cols <= 0 || rows <= 0) return out;
    DotGrid grid(picture, cols, rows);
    bool owners = picture.curveOf.size() == size_t(picture.width) * size_t(picture.height);

    std::vector<uint8_t> plain = plainPixels(picture);
    for (int r = 0; r < picture.height; ++r) {
        const uint8_t* row = plain.data() + size_t(r) * size_t(picture.rowBytes());
        int dy = grid.dotY(picture.height - 1 - r);
        for (int x = 0; x < picture.width; ++x) {
            if (!((row[x / 8] >> (7 - x % 8)) & 1)) continue;
            int curve = owners ? picture.curveOf[size_t(r) * size_t(picture.width) + size_t(x)] : 0;
            grid.set(grid.dotX(x), dy, curve > 6 ? 0 : curve, false);
        }
    }
    // Bars: the texture over the whole bar, its top a solid dot row.
    for (const console::PictureFill& f : picture.fills) {
        int x0 = grid.dotX(std::max(f.xLeft, 0)), x1 = grid.dotX(std::min(f.xRight, picture.width - 1));
        int top = grid.dotY(std::min(f.top, picture.height - 1)), bottom = grid.dotY(std::max(f.bottom, 0));
        uint8_t texture = TEXTURES[f.curve - 1];
        for (int dy = top; dy <= bottom; ++dy)
            for (int dx = x0; dx <= x1; ++dx)
                if (dy == top || (texture & DOT_BITS[dy % 4][dx % 2])) grid.set(dx, dy, f.curve, true);
    }
    for (const console::PictureToken& t : picture.tokens) {
        int cx = grid.dotX(t.x), cy = grid.dotY(t.y);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (TOKEN_DOTS[t.curve - 1][r][c] == 'X' && t.x >= 0 && t.x < picture.width && t.y >= 0 && t.y < picture.height)
                    grid.set(cx - 1 + c, cy - 1 + r, t.curve, true);
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            out.chars[size_t(r)][size_t(c)] = grid.character(c, r);
            out.curves[size_t(r)][size_t(c)] = grid.curve(c, r);
        }

    // Texts, bottom first, a text line (the texts of one pixel row) at a time: each text whole on
    // consecutive cells around its middle. A line that would share a row with a line below it, where their
    // texts overlap, goes up a row (the screen had more text rows than the cells: the lines keep their
    // order).
    std::vector<PlacedText> spans;
    for (const console::PictureText& t : picture.texts) {
        size_t a, b;
        if (!printedPart(t.text, a, b)) continue;
        int n = int(b - a);
        double middle = t.x + (double(a) + double(n) / 2) * 8;
        int first = std::clamp(int(std::lround(middle * cols / picture.width - n / 2.0)), 0, std::max(cols - n, 0));
        spans.push_back(PlacedText{0, first, std::min(first + n - 1, cols - 1), t.y});
    }
    std::vector<size_t> order(spans.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return spans[a].y < spans[b].y; });
    std::vector<bool> shown(spans.size(), false);
    for (size_t at = 0; at < order.size();) {
        size_t end = at;
        int y = spans[order[at]].y;
        while (end < order.size() && spans[order[end]].y == y) ++end;
        double centre = picture.height - y - 4.0;  // the middle of its rows, from the top
        int row = centre < 0 ? rows : int(centre * rows / picture.height);
        for (size_t i = at; i < end; ++i)
            for (size_t j = 0; j < at; ++j) {
                const PlacedText& q = spans[order[j]];
                const PlacedText& t = spans[order[i]];
                if (shown[order[j]] && y - q.y >= 8 && q.row <= row && t.first <= q.last && q.first <= t.last)
                    row = q.row - 1;
            }
        for (size_t i = at; i < end; ++i) {
            spans[order[i]].row = row;
            shown[order[i]] = row >= 0 && row < rows;
        }
        at = end;
    }
    size_t index = 0;
    for (const console::PictureText& t : picture.texts) {
        size_t a, b;
        if (!printedPart(t.text, a, b)) continue;
        const PlacedText& place = spans[index];
        if (shown[index++]) {
            for (int k = 0; place.first + k <= place.last; ++k) {
                uint8_t ch = uint8_t(t.text[a + size_t(k)]);
                out.chars[size_t(place.row)][size_t(place.first + k)] = printable(ch) ? text::cp437ToUnicode(ch) : U' ';
                out.curves[size_t(place.row)][size_t(place.first + k)] = 0;
            }
        }
    }
    return out;
}

}  // namespace platform
