// The graph picture as sixel, kitty graphics and braille.
#include "platform/picture_output.h"

#include <sixel.h>

#include "base/cp437.h"

namespace platform {

namespace {

int appendSixel(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, size_t(size));
    return 0;
}

const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string base64(const std::vector<uint8_t>& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        for (int k = 18; k >= 0; k -= 6) out += BASE64[(v >> k) & 63];
    }
    if (i < in.size()) {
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

int pictureScale(const console::Picture& picture, int pixelWidth, int pixelHeight) {
    if (picture.width <= 0 || picture.height <= 0 || pixelWidth <= 0 || pixelHeight <= 0) return 0;
    int byWidth = pixelWidth / picture.width;
    int byHeight = pixelHeight / picture.height;
    return byWidth < byHeight ? byWidth : byHeight;
}

std::string sixelStream(const console::Picture& picture, int scale) {
    std::string out;
    if (scale < 1) scale = 1;
    int width = picture.width * scale;
    int height = picture.height * scale;
    if (width <= 0 || height <= 0) return out;
    // One palette index a pixel: 0 black, 1 white.
    std::vector<unsigned char> pixels(size_t(width) * size_t(height));
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x)
            pixels[size_t(r) * size_t(width) + size_t(x)] = picture.lit(x / scale, r / scale) ? 1 : 0;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&output, appendSixel, &out, nullptr))) return std::string();
    if (SIXEL_FAILED(sixel_dither_new(&dither, 2, nullptr))) {
        sixel_output_unref(output);
        return std::string();
    }
    unsigned char palette[6] = {0, 0, 0, 255, 255, 255};
    sixel_dither_set_palette(dither, palette);
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    sixel_output_set_8bit_availability(output, 0);
    SIXELSTATUS status = sixel_encode(pixels.data(), width, height, 1, dither, output);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    if (SIXEL_FAILED(status)) out.clear();
    return out;
}

std::string kittyStream(const std::vector<uint8_t>& png, int cols, int rows) {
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
        }
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, n);
        out += "\033\\";
        at += n;
        first = false;
    } while (at < data.size());
    return out;
}

std::vector<std::u32string> brailleCells(const console::Picture& picture, int cols, int rows) {
    std::vector<std::u32string> cells(size_t(rows), std::u32string(size_t(cols), U'\u2800'));
    if (picture.width <= 0 || picture.height <= 0 || cols <= 0 || rows <= 0) return cells;
    // The characters are written as characters, so their pixels go from the dots: what is left of a
    // glyph in the next cell would only blur the text.
    console::Picture clean = picture;
    for (const console::PictureText& t : picture.texts) {
        for (size_t k = 0; k < t.text.size(); ++k) {
            uint8_t ch = uint8_t(t.text[k]);
            if (ch == ' ' || ch == 0 || ch == 0xFF) continue;
            int left = t.x + int(k) * 8;
            for (int r = picture.height - t.y - 8; r < picture.height - t.y; ++r) {
                if (r < 0 || r >= picture.height) continue;
                uint8_t* row = clean.bits.data() + size_t(r) * size_t(clean.rowBytes());
                for (int x = left < 0 ? 0 : left; x < left + 8 && x < picture.width; ++x)
                    row[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
            }
        }
    }
    int dotCols = cols * 2;
    int dotRows = rows * 4;
    // Which dot col each pixel col falls in, and which dot row each pixel row: every pixel belongs to
    // exactly one dot, so a one-pixel line always shows.
    static const uint8_t DOT_BITS[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    std::vector<uint8_t> bits(size_t(cols) * size_t(rows), 0);
    for (int r = 0; r < clean.height; ++r) {
        int dy = int(int64_t(r) * dotRows / clean.height);
        const uint8_t* row = clean.bits.data() + size_t(r) * size_t(clean.rowBytes());
        for (int x = 0; x < clean.width; ++x) {
            if (!((row[x / 8] >> (7 - x % 8)) & 1)) continue;
            int dx = int(int64_t(x) * dotCols / clean.width);
            bits[size_t(dy / 4) * size_t(cols) + size_t(dx / 2)] |= DOT_BITS[dy % 4][dx % 2];
        }
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            cells[size_t(r)][size_t(c)] = char32_t(0x2800 + bits[size_t(r) * size_t(cols) + size_t(c)]);
    for (const console::PictureText& t : picture.texts) {
        // The cell under the middle of each character.
        int top = picture.height - t.y - 8;
        int row = int(int64_t(top + 4) * rows / picture.height);
        if (top + 4 < 0 || row >= rows) continue;
        for (size_t k = 0; k < t.text.size(); ++k) {
            uint8_t ch = uint8_t(t.text[k]);
            if (ch == ' ' || ch == 0 || ch == 0xFF) continue;
            int mid = t.x + int(k) * 8 + 4;
            if (mid < 0) continue;
            int col = int(int64_t(mid) * cols / picture.width);
            if (col >= cols) continue;
            cells[size_t(row)][size_t(col)] = text::cp437ToUnicode(ch);
        }
    }
    return cells;
}

}  // namespace platform
