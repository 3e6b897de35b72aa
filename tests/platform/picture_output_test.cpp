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
    // The drawing calls count y up from the bottom, while lit() counts rows down from the top, so
    // this diagonal starts in the bottom left corner.
    graph::drawLine(p, 0, 0, w - 1, h - 1);
    graph::drawLine(p, 3, 20, 50, 20);
    graph::fillBar(p, 30, 45, 2, 12, 5);
    graph::drawText(p, 5, 8, "Hi");
    return p;
}

// Decodes a PNG to 8-bit grey.
std::vector<uint8_t> decodePng(const std::vector<uint8_t>& bytes, unsigned& width, unsigned& height) {
    // libpng's simplified reader needs the struct zeroed and the version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    // On this early return width and height are not written, so callers start them at 0 and their
    // size checks then fail.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return pixels;
    // The format has to be set before PNG_IMAGE_SIZE, which computes the buffer from it: one byte
    // per pixel here. The row stride of 0 below means rows without gaps, so callers can index with
    // r * width + x.
    image.format = PNG_FORMAT_GRAY;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    width = image.width;
    height = image.height;
    return pixels;
}

// Collects six bits per character and emits a byte as soon as eight are there. Characters outside
// the alphabet, "=" included, are skipped, and bits left at the end are dropped: "TWE=" gives 18
// bits, so "Ma" and two bits over.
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
            // Bits already emitted stay in acc above the new byte; the cast cuts them off, and
            // later shifts push them out of the 32 bits.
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
                    // Integer division leads each scaled pixel back to its source: at scale 3, x =
                    // 0 to 2 all read col 0.
                    bool lit = p.lit(int(x) / scale, int(r) / scale);
                    // With dark off, lit pixels are white on black; with dark on, they are black
                    // on white.
                    ASSERT_EQ(grey[r * w + x], (lit != dark) ? 255 : 0) << x << "," << r;
                }
        }
    }
}

// A decoded sixel image as grey levels (0..255).
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> grey;
    uint8_t at(int x, int y) const { return grey[size_t(y) * size_t(width) + size_t(x)]; }
};

bool decodeSixel(const std::string& stream, Decoded& out) {
    size_t start = stream.find("\033P");
    if (start == std::string::npos) return false;
    std::string sixel = stream.substr(start);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int colours = 0;
    if (!SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()), int(sixel.size()), &pixels,
                                          &out.width, &out.height, &palette, &colours, nullptr)))
        return false;
    out.grey.resize(size_t(out.width) * size_t(out.height));
    for (size_t i = 0; i < out.grey.size(); ++i) out.grey[i] = palette[pixels[i] * 3];
    std::free(pixels);
    std::free(palette);
    return true;
}

TEST(PictureOutput, ScaledGreyAndSixelDecodeToThePicture) {
    console::Picture p = sample();
    // Whole factors: every pixel exactly lit or dark; a pad of black pixels before it.
    for (int scale : {1, 2}) {
        std::vector<uint8_t> grey = platform::scaledGrey(p, p.width * scale, p.height * scale);
        Decoded d;
        ASSERT_TRUE(decodeSixel(platform::sixelStream(grey, p.width * scale, p.height * scale, 3, 2), d));
        ASSERT_EQ(d.width, p.width * scale + 3);
        ASSERT_EQ(d.height, p.height * scale + 2);
        for (int r = 0; r < d.height; ++r)
            for (int x = 0; x < d.width; ++x) {
                bool lit = x >= 3 && r >= 2 && p.lit((x - 3) / scale, (r - 2) / scale);
                ASSERT_EQ(d.at(x, r), lit ? 255 : 0) << x << "," << r << " scale " << scale;
            }
    }
    // Down to two thirds: a one-pixel line stays as a grey line; a lit area stays lit.
    console::Picture q;
    q.clear(90, 30);
    graph::drawLine(q, 31, 0, 31, 29);
    graph::fillBar(q, 60, 80, 5, 25, 2);
    std::vector<uint8_t> grey = platform::scaledGrey(q, 60, 20);
    int brightest = 0;
    for (int x = 19; x <= 22; ++x) brightest = std::max(brightest, int(grey[size_t(10) * 60 + size_t(x)]));
    EXPECT_GE(brightest, 80);  // a third of each of two pixels
    EXPECT_EQ(grey[size_t(10) * 60 + 46], 255);
    EXPECT_EQ(grey[size_t(10) * 60 + 5], 0);
}

TEST(PictureOutput, KittyStreamCarriesThePngInChunks) {
    console::Picture p = sample(600, 200);
    // Noise, so that the PNG needs several chunks.
    uint32_t seed = 7;
    for (uint8_t& b : p.bits) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    std::vector<uint8_t> png = console::encodePng(p, 1, false);
    std::string stream = platform::kittyStream(png, 80, 25, 3, 0);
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
        if (chunks == 0) EXPECT_EQ(keys, "a=T,f=100,q=2,C=1,c=80,r=25,X=3,m=1");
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
    using platform::GraphicsProtocol;
    struct Case {
        const char* reply;
        GraphicsProtocol expected;
        bool complete;
        int maxWidth, maxHeight, cellWidth, cellHeight;
    } cases[] = {
        {"\033_Gi=31;OK\033\\\033[6;20;10t\033[?62;22c", GraphicsProtocol::KITTY, true, 10000, 10000, 10, 20},
        // xterm -ti vt340: its largest image and its cells, then the attributes.
        {"\033[?2;0;1000;1000S\033[6;13;6t\033[?63;1;2;4;6;9;15;22c", GraphicsProtocol::SIXEL, true, 1000, 1000, 6, 13},
        {"\033[?63;1;2;4;6;9;15;22c", GraphicsProtocol::SIXEL, true, 0, 0, 0, 0},
        {"\033[?2;3;0S\033[?63;4c", GraphicsProtocol::SIXEL, true, 0, 0, 0, 0},  // an error status
        {"\033[?1;2c", GraphicsProtocol::NONE, true, 0, 0, 0, 0},
        {"\033[?64;14c", GraphicsProtocol::NONE, true, 0, 0, 0, 0},
        {"\033_Gi=31;ENOTSUPPORTED:no\033\\\033[?62;4c", GraphicsProtocol::SIXEL, true, 0, 0, 0, 0},
        {"\033[?63;1;2", GraphicsProtocol::NONE, false, 0, 0, 0, 0},
        {"", GraphicsProtocol::NONE, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        bool complete = true;
        platform::TerminalGraphics t = platform::parseGraphicsReply(c.reply, complete);
        EXPECT_EQ(t.protocol, c.expected) << c.reply + 1;
        EXPECT_EQ(complete, c.complete) << c.reply + 1;
        EXPECT_EQ(t.maxWidth, c.maxWidth) << c.reply + 1;
        EXPECT_EQ(t.maxHeight, c.maxHeight) << c.reply + 1;
        EXPECT_EQ(t.cellWidth, c.cellWidth) << c.reply + 1;
        EXPECT_EQ(t.cellHeight, c.cellHeight) << c.reply + 1;
    }
}

// The picture fills the window at the shape of its screen (4:3 for the whole screen; the 600 of the
// 640 pixel cols a little narrower), down as well as up, within the largest image the terminal takes,
// centred, its last text row free. The streams are decoded back.
TEST(TerminalGraphics, ThePictureFillsTheWindowCentred) {
    console::Picture p;
    p.clear(600, 200);
    p.pixelAspect = (3.0 / 200) / (4.0 / 640);
    // A frame round the picture, so that its edges can be found in the decoded image.
    graph::drawLine(p, 0, 0, 599, 0);
    graph::drawLine(p, 0, 199, 599, 199);
    graph::drawLine(p, 0, 0, 0, 199);
    graph::drawLine(p, 599, 0, 599, 199);
    console::Picture h;
    h.clear(720, 348);
    h.pixelAspect = (3.0 / 348) / (4.0 / 720);
    using platform::GraphicsProtocol;
    struct Case {
        const char* what;
        const console::Picture* picture;
        GraphicsProtocol protocol;
        int maxW, maxH;
        int windowW, windowH, cols, rows;
        int width, height, row, col, padLeft, padTop;
    } cases[] = {
        // xterm -ti vt340 at 80 x 25 with its default font: cells of 6 x 13, 24 rows for the picture.
        {"xterm default", &p, GraphicsProtocol::SIXEL, 1000, 1000, 484, 329, 80, 25, 390, 312, 0, 7, 3, 0},
        // ... with -fn 10x20.
        {"xterm 10x20", &p, GraphicsProtocol::SIXEL, 1000, 1000, 804, 504, 80, 25, 600, 480, 0, 10, 0, 0},
        // ... with DejaVu Sans Mono 20: 990 x 792 fits the 1000 x 1000 only with a smaller pad.
        {"xterm large", &p, GraphicsProtocol::SIXEL, 1000, 1000, 1364, 829, 80, 25, 990, 792, 0, 10, 10, 0},
        // A terminal that takes at most 400 x 300.
        {"small limit", &p, GraphicsProtocol::SIXEL, 400, 300, 1364, 829, 80, 25, 375, 300, 7, 28, 16, 0},
        // A wide window: the height decides, the picture is centred across.
        {"kitty wide", &p, GraphicsProtocol::KITTY, 10000, 10000, 1920, 1080, 160, 40, 1316, 1053, 0, 25, 2, 0},
        {"hercules", &h, GraphicsProtocol::SIXEL, 1000, 1000, 804, 504, 80, 25, 640, 480, 0, 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::TerminalGraphics t;
        t.protocol = c.protocol;
        t.maxWidth = c.maxW;
        t.maxHeight = c.maxH;
        platform::Placement place;
        ASSERT_TRUE(platform::placePicture(*c.picture, t, c.windowW, c.windowH, c.cols, c.rows, place));
        EXPECT_EQ(place.width, c.width);
        EXPECT_EQ(place.height, c.height);
        EXPECT_EQ(place.row, c.row);
        EXPECT_EQ(place.col, c.col);
        EXPECT_EQ(place.padLeft, c.padLeft);
        EXPECT_EQ(place.padTop, c.padTop);
        EXPECT_LE(place.width + place.padLeft, c.maxW);
        EXPECT_LE(place.height + place.padTop, c.maxH);
        std::string bytes = platform::pictureBytes(t, *c.picture, c.windowW, c.windowH, c.cols, c.rows);
        std::string at = "\033[" + std::to_string(c.row + 1) + ";" + std::to_string(c.col + 1) + "H";
        ASSERT_EQ(bytes.substr(0, at.size()), at);
        if (c.protocol == GraphicsProtocol::SIXEL) {
            Decoded d;
            ASSERT_TRUE(decodeSixel(bytes, d));
            EXPECT_EQ(d.width, c.width + c.padLeft);
            EXPECT_EQ(d.height, c.height + c.padTop);
            if (c.picture == &p) {
                // The frame: at the pad's edge and at the image's far edges, and dark inside.
                EXPECT_GT(d.at(c.padLeft, c.padTop + c.height / 2), 60);
                EXPECT_GT(d.at(d.width - 1, c.padTop + c.height / 2), 60);
                EXPECT_GT(d.at(c.padLeft + c.width / 2, d.height - 1), 60);
                EXPECT_EQ(d.at(c.padLeft + c.width / 2, c.padTop + c.height / 2), 0);
                if (c.padLeft > 0) {
                    EXPECT_EQ(d.at(c.padLeft - 1, c.padTop + c.height / 2), 0);
                }
            }
        } else {
            // The PNG at the scaled size, moved within its first cell.
            EXPECT_NE(bytes.find("X=" + std::to_string(c.padLeft) + ","), std::string::npos);
            EXPECT_EQ(bytes.find("Y="), std::string::npos);
            std::string payload;
            for (size_t a = bytes.find("\033_G"); a != std::string::npos; a = bytes.find("\033_G", a + 1)) {
                size_t semi = bytes.find(';', a), end = bytes.find("\033\\", a);
                payload += bytes.substr(semi + 1, end - semi - 1);
            }
            unsigned w = 0, hh = 0;
            std::vector<uint8_t> grey = decodePng(fromBase64(payload), w, hh);
            EXPECT_EQ(int(w), c.width);
            EXPECT_EQ(int(hh), c.height);
        }
    }
    // Nothing to show: no protocol, no room, or no size known.
    platform::TerminalGraphics sixel;
    sixel.protocol = GraphicsProtocol::SIXEL;
    EXPECT_TRUE(platform::pictureBytes(platform::TerminalGraphics(), p, 1920, 1080, 80, 25).empty());
    EXPECT_TRUE(platform::pictureBytes(sixel, p, 0, 0, 80, 25).empty());
    // Without the window's pixel size the cell size the terminal told stands in.
    sixel.cellWidth = 6;
    sixel.cellHeight = 13;
    platform::Placement place;
    ASSERT_TRUE(platform::placePicture(p, sixel, 0, 0, 80, 25, place));
    EXPECT_EQ(place.width, 390);
}

}  // namespace
