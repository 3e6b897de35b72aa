// The graph picture as the terminal gets it: sixel and kitty streams decoded back to the picture's
// pixels, the braille cells with the texts over them, and the terminal's answers to the graphics query.
#include <gtest/gtest.h>
#include <png.h>
#include <sixel.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backend/picture.h"
#include "graph/surface.h"
#include "platform/picture_output.h"
#include "platform/terminal_graphics.h"

namespace {

// A small picture with lines, a bar and a text.
console::Picture sample(int w = 61, int h = 23) {
    console::Picture p;
    p.clear(w, h);
    graph::drawLine(p, 0, 0, w - 1, h - 1);
    graph::drawLine(p, 3, 20, 50, 20);
    graph::fillBar(p, 30, 45, 2, 12, 5);
    graph::drawText(p, 5, 8, "Hi");
    return p;
}

// Decodes a PNG to 8-bit grey.
std::vector<uint8_t> decodePng(const std::vector<uint8_t>& bytes, unsigned& width, unsigned& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return pixels;
    image.format = PNG_FORMAT_GRAY;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    width = image.width;
    height = image.height;
    return pixels;
}

std::vector<uint8_t> fromBase64(const std::string& s) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else continue;
        acc = acc << 6 | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    return out;
}

TEST(PictureOutput, PngOfBothInksAndScales) {
    console::Picture p = sample();
    for (int scale : {1, 3}) {
        for (bool dark : {false, true}) {
            unsigned w = 0, h = 0;
            std::vector<uint8_t> grey = decodePng(console::encodePng(p, scale, dark), w, h);
            ASSERT_EQ(w, unsigned(p.width * scale));
            ASSERT_EQ(h, unsigned(p.height * scale));
            for (unsigned r = 0; r < h; ++r)
                for (unsigned x = 0; x < w; ++x) {
                    bool lit = p.lit(int(x) / scale, int(r) / scale);
                    ASSERT_EQ(grey[r * w + x], (lit != dark) ? 255 : 0) << x << "," << r;
                }
        }
    }
}

TEST(PictureOutput, SixelDecodesToThePicture) {
    console::Picture p = sample();
    for (int scale : {1, 2}) {
        std::string stream = platform::sixelStream(p, scale);
        ASSERT_GT(stream.size(), 4u);
        EXPECT_EQ(stream.substr(0, 2), "\033P");
        EXPECT_EQ(stream.substr(stream.size() - 2), "\033\\");
        unsigned char* pixels = nullptr;
        unsigned char* palette = nullptr;
        int w = 0, h = 0, colours = 0;
        ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(stream.data()),
                                                     int(stream.size()), &pixels, &w, &h, &palette, &colours,
                                                     nullptr)));
        ASSERT_EQ(w, p.width * scale);
        ASSERT_EQ(h, p.height * scale);
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x) {
                int index = pixels[r * w + x];
                ASSERT_LT(index, colours);
                bool white = palette[index * 3] > 128 && palette[index * 3 + 1] > 128 && palette[index * 3 + 2] > 128;
                ASSERT_EQ(white, p.lit(x / scale, r / scale)) << x << "," << r << " scale " << scale;
            }
        std::free(pixels);
        std::free(palette);
    }
}

TEST(PictureOutput, KittyStreamCarriesThePngInChunks) {
    console::Picture p = sample(600, 200);
    // Noise, so that the PNG needs several chunks.
    uint32_t seed = 7;
    for (uint8_t& b : p.bits) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    std::vector<uint8_t> png = console::encodePng(p, 1, false);
    std::string stream = platform::kittyStream(png, 80, 25);
    std::string payload;
    size_t at = 0;
    int chunks = 0;
    bool last = false;
    while (at < stream.size()) {
        ASSERT_EQ(stream.compare(at, 3, "\033_G"), 0);
        size_t semi = stream.find(';', at);
        size_t end = stream.find("\033\\", at);
        ASSERT_NE(end, std::string::npos);
        std::string keys = stream.substr(at + 3, semi - at - 3);
        if (chunks == 0) EXPECT_EQ(keys, "a=T,f=100,q=2,C=1,c=80,r=25,m=1");
        else EXPECT_EQ(keys.find("a="), std::string::npos);
        EXPECT_LE(end - semi - 1, 4096u);
        last = keys.find("m=0") != std::string::npos;
        payload += stream.substr(semi + 1, end - semi - 1);
        at = end + 2;
        ++chunks;
    }
    EXPECT_TRUE(last);
    EXPECT_GT(chunks, 1);
    EXPECT_EQ(fromBase64(payload), png);
    unsigned w = 0, h = 0;
    std::vector<uint8_t> grey = decodePng(fromBase64(payload), w, h);
    ASSERT_EQ(w, 600u);
    for (int r = 0; r < 200; r += 7)
        for (int x = 0; x < 600; x += 5) ASSERT_EQ(grey[size_t(r) * 600 + size_t(x)] != 0, p.lit(x, r));
}

// The row of cells that holds the whole text, or -1.
int rowWith(const platform::TextCells& cells, const std::u32string& text) {
    for (size_t r = 0; r < cells.chars.size(); ++r)
        if (cells.chars[r].find(text) != std::u32string::npos) return int(r);
    return -1;
}

TEST(PictureOutput, BrailleCellsKeepLinesWhole) {
    console::Picture p;
    p.clear(600, 200);
    // A one-pixel line along the bottom row and one up the first col.
    graph::drawLine(p, 0, 0, 599, 0);
    graph::drawLine(p, 0, 0, 0, 199);
    platform::TextCells cells = platform::brailleCells(p, 80, 25);
    ASSERT_EQ(cells.chars.size(), 25u);
    // The bottom dot row (dots 7 and 8) in every cell of the last row; the left dots in col 1.
    for (int c = 1; c < 80; ++c) EXPECT_EQ(cells.chars[24][size_t(c)], U'\u28C0') << c;
    EXPECT_EQ(cells.chars[24][0], U'\u28C7');
    EXPECT_EQ(cells.chars[0][0], U'\u2847');
    EXPECT_EQ(cells.chars[5][40], U'\u2800');  // an empty cell is the blank braille pattern
    EXPECT_EQ(cells.curves[24][3], 0);
}

// Bars and tokens of the six curves, and texts where a graph puts them, at both screen sizes: each
// curve's bars read as a texture of their own and its tokens as a shape of their own, in its colour; every
// text stands whole on consecutive cells, and the three text lines at the bottom keep their order.
TEST(PictureOutput, BrailleTexturesTokensAndWholeTexts) {
    for (bool hercules : {false, true}) {
        SCOPED_TRACE(hercules ? "720 x 348" : "600 x 200");
        int w = hercules ? 720 : 600, h = hercules ? 348 : 200;
        console::Picture p;
        p.clear(w, h);
        int slot = w / 8;
        for (int c = 1; c <= 6; ++c) {
            p.pen = c;
            graph::fillBar(p, c * slot, c * slot + 40, 40, h - 60, c);
            graph::drawToken(p, c * slot + 20, h - 40, c);
            p.pen = 0;
        }
        graph::drawText(p, 79 + (70 - 20) * 4, h - 8, "Sales by region 2024");
        // Labels, x title and legend as they stack at the bottom.
        for (int k = 0; k < 4; ++k) graph::drawText(p, 79 + 60 + k * 128 - 20, 19, k == 1 ? "NORTH" : "Quarter");
        graph::drawText(p, 79 + (70 - 7) * 4, 11, "Quarter");
        graph::drawText(p, 24, 0, "North");
        graph::drawText(p, 324, 0, "Regions");
        graph::drawText(p, 7, 100, "  1200.");

        platform::TextCells cells = platform::brailleCells(p, 80, 25);
        std::vector<std::u32string> textures;
        for (int c = 1; c <= 6; ++c) {
            // A cell well inside the bar.
            int col = int((c * slot + 20) * 80 / w);
            int row = int((h - 100) * 25 / h);
            EXPECT_EQ(cells.curves[size_t(row)][size_t(col)], c);
            textures.push_back(cells.chars[size_t(row)].substr(size_t(col - 1), 2) + cells.chars[size_t(row + 1)].substr(size_t(col - 1), 2));
            // The token: its cells in its colour, its dots its own.
            int tcol = int((c * slot + 20) * 80 / w), trow = int((h - 1 - (h - 40)) * 25 / h);
            EXPECT_EQ(cells.curves[size_t(trow)][size_t(tcol)], c);
        }
        for (size_t a = 0; a < textures.size(); ++a)
            for (size_t b = a + 1; b < textures.size(); ++b) EXPECT_NE(textures[a], textures[b]) << a + 1 << " and " << b + 1;

        EXPECT_EQ(rowWith(cells, U"Sales by region 2024"), 0);
        EXPECT_GE(rowWith(cells, U"1200."), 0);
        int labels = rowWith(cells, U"NORTH"), title = -1, legend = rowWith(cells, U"North");
        for (size_t r = 0; r < 25; ++r) {
            size_t first = cells.chars[r].find(U"Quarter");
            if (first != std::u32string::npos && cells.chars[r].find(U"Quarter", first + 1) == std::u32string::npos &&
                int(r) != labels)
                title = int(r);
        }
        EXPECT_GE(labels, 0);
        EXPECT_EQ(legend, 24);
        EXPECT_EQ(rowWith(cells, U"Regions"), 24);
        EXPECT_TRUE(labels < title && title < legend) << labels << " " << title << " " << legend;
        size_t quarters = 0;
        for (const auto& row : cells.chars)
            for (size_t at = row.find(U"Quarter"); at != std::u32string::npos; at = row.find(U"Quarter", at + 1)) ++quarters;
        EXPECT_EQ(quarters, 4u);
        // Texts take no curve's colour.
        EXPECT_EQ(cells.curves[0][size_t(cells.chars[0].find(U"Sales"))], 0);
    }
}

TEST(TerminalGraphics, RepliesToTheQuery) {
    struct Case {
        const char* reply;
        platform::GraphicsProtocol expected;
        bool complete;
    } cases[] = {
        {"\033_Gi=31;OK\033\\\033[?62;22c", platform::GraphicsProtocol::KITTY, true},
        {"\033[?63;1;2;4;6;9;15;22c", platform::GraphicsProtocol::SIXEL, true},
        {"\033[?1;2c", platform::GraphicsProtocol::NONE, true},
        {"\033[?64;14c", platform::GraphicsProtocol::NONE, true},
        {"\033_Gi=31;ENOTSUPPORTED:no\033\\\033[?62;4c", platform::GraphicsProtocol::SIXEL, true},
        {"\033[?63;1;2", platform::GraphicsProtocol::NONE, false},
        {"", platform::GraphicsProtocol::NONE, false},
    };
    for (const Case& c : cases) {
        bool complete = true;
        EXPECT_EQ(platform::parseGraphicsReply(c.reply, complete), c.expected) << c.reply + 1;
        EXPECT_EQ(complete, c.complete) << c.reply + 1;
    }
}

TEST(TerminalGraphics, ScaleIsTheLargestWholeFactorThatFits) {
    console::Picture p;
    p.clear(600, 200);
    EXPECT_EQ(platform::pictureScale(p, 1920, 1080), 3);
    EXPECT_EQ(platform::pictureScale(p, 1300, 390), 1);
    EXPECT_EQ(platform::pictureScale(p, 480, 325), 0);
    EXPECT_EQ(platform::pictureScale(p, 0, 0), 0);
    // Sixel cannot shrink a picture: a terminal too small for it gets the braille cells instead.
    EXPECT_TRUE(platform::pictureBytes(platform::GraphicsProtocol::SIXEL, p, 480, 325).empty());
    EXPECT_FALSE(platform::pictureBytes(platform::GraphicsProtocol::SIXEL, p, 1300, 420).empty());
    // Kitty fits it to the 80 x 25 cells itself.
    std::string kitty = platform::pictureBytes(platform::GraphicsProtocol::KITTY, p, 480, 325);
    EXPECT_NE(kitty.find("c=80,r=25"), std::string::npos);
    EXPECT_TRUE(platform::pictureBytes(platform::GraphicsProtocol::NONE, p, 1920, 1080).empty());
}

}  // namespace
