// Drawing on the graph picture: lines, the font and its XOR rule, the fill patterns, the tokens and the
// clipping at the picture's edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/font.h"
#include "graph/surface.h"

namespace {

// Graph coordinates: y counts upward from the bottom row.
bool at(const console::Picture& p, int x, int y) { return p.lit(x, p.height - 1 - y); }

int litCount(const console::Picture& p) {
    int n = 0;
    for (int r = 0; r < p.height; ++r)
        for (int x = 0; x < p.width; ++x) n += p.lit(x, r);
    return n;
}

// The picture around (cx, cy) as text rows, top row first: '#' lit, '.' not.
std::vector<std::string> art(const console::Picture& p, int cx, int cy, int rx, int ry) {
    std::vector<std::string> rows;
    for (int y = cy + ry; y >= cy - ry; --y) {
        std::string row;
        for (int x = cx - rx; x <= cx + rx; ++x) row += at(p, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(GraphSurface, LinesSetOnePixelPerStepWithBothEnds) {
    console::Picture p;
    p.clear(40, 20);
    graph::drawLine(p, 2, 3, 12, 3);
    for (int x = 2; x <= 12; ++x) EXPECT_TRUE(at(p, x, 3)) << x;
    EXPECT_FALSE(at(p, 1, 3));
    EXPECT_FALSE(at(p, 13, 3));
    EXPECT_EQ(litCount(p), 11);

    // A shallow line from right to left: 9 steps along x, y rising by 2 in fixed point.
    p.clear(40, 20);
    graph::drawLine(p, 20, 5, 12, 7);
    EXPECT_EQ(litCount(p), 9);
    EXPECT_TRUE(at(p, 20, 5));
    EXPECT_TRUE(at(p, 12, 7));
    EXPECT_TRUE(at(p, 16, 6));

    // A single point.
    p.clear(40, 20);
    graph::drawLine(p, 7, 7, 7, 7);
    EXPECT_EQ(litCount(p), 1);
}

TEST(GraphSurface, WritesOutsideThePictureAreClipped) {
    console::Picture p;
    p.clear(30, 10);
    graph::drawLine(p, -50, -3, 80, 12);
    graph::drawText(p, 20, 5, "a long text past the right edge");
    graph::drawText(p, -100, -4, "left");
    graph::fillBar(p, -10, 100, -20, 40, 2);
    graph::drawToken(p, 29, 9, 6);
    EXPECT_EQ(p.bits.size(), size_t(4 * 10));
    // The solid bar covers everything it reaches inside the picture.
    EXPECT_TRUE(at(p, 0, 0));
    EXPECT_TRUE(at(p, 29, 9));
}

TEST(GraphSurface, TextIsXoredAndRecorded) {
    console::Picture p;
    p.clear(64, 16);
    graph::drawText(p, 3, 2, "A");
    // The glyph's top row is graph row y + 7, its leftmost bit the col x.
    const uint8_t* glyph = graph::FONT_8X8['A'];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(at(p, 3 + c, 2 + 7 - r), ((glyph[r] >> (7 - c)) & 1) != 0) << r << c;
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0].x, 3);
    EXPECT_EQ(p.texts[0].y, 2);
    EXPECT_EQ(p.texts[0].text, "A");
    // The same text again takes it away.
    graph::drawText(p, 3, 2, "A");
    EXPECT_EQ(litCount(p), 0);
}

TEST(GraphFont, CodePageCharactersHaveTheirShapes) {
    // Letters, digits, box drawing and the code page's own signs come from the console font.
    for (int ch : {int('A'), int('z'), int('0'), int('.'), 0x01, 0x7F, 0xB3, 0xC4, 0xDB, 0xE0, 0xF8}) {
        int bits = 0;
        for (int r = 0; r < 8; ++r) bits += graph::FONT_8X8[ch][r];
        EXPECT_GT(bits, 0) << ch;
    }
    EXPECT_EQ(graph::FONT_8X8[0xDB][0], 0xFF);  // the full block
    // The blanks, and the few signs the font does not have, are empty.
    for (int ch : {0x00, 0x20, 0xFF, 0x10, 0x11, 0x9E, 0xA9, 0xEC, 0xEF, 0xF0}) {
        int bits = 0;
        for (int r = 0; r < 8; ++r) bits += graph::FONT_8X8[ch][r];
        EXPECT_EQ(bits, 0) << ch;
    }
}

TEST(GraphSurface, BarsAreFilledWithTheCurvesPatternsInsideTwoPixelSides) {
    const uint8_t patterns[6][8] = {
        {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x00, 0x11, 0x00, 0x11, 0x00, 0x11, 0x00, 0x11}, {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55},
        {0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F}, {0xAA, 0x88, 0xAA, 0x88, 0xAA, 0x88, 0xAA, 0x88},
    };
    for (int curve = 1; curve <= 6; ++curve) {
        console::Picture p;
        p.clear(64, 40);
        // Corners given top first: the bar still spans rows 5 to 30.
        graph::fillBar(p, 10, 40, 30, 5, curve);
        for (int y = 5; y <= 30; ++y) {
            for (int x = 8; x <= 42; ++x) {
                bool outline = (x >= 10 && x <= 11) || (x >= 39 && x <= 40) ? true
                               : (y == 5 || y == 30) && x >= 10 && x <= 40;
                bool inside = x >= 10 && x <= 40 && y > 5 && y <= 30;
                int s = p.height - y - 1;
                bool expected = outline || (inside && ((patterns[curve - 1][s % 8] >> (7 - x % 8)) & 1));
                ASSERT_EQ(at(p, x, y), expected) << "curve " << curve << " at " << x << "," << y;
            }
        }
        EXPECT_FALSE(at(p, 20, 4));
        EXPECT_FALSE(at(p, 20, 31));
    }
}

TEST(GraphSurface, TheSixTokens) {
    const std::vector<std::vector<std::string>> expected = {
        {".........", "#########", "#.......#", "#.......#", "#.......#", "#########", "........."},
        {".........", "....#....", "...#.#...", "..#...#..", ".#.....#.", "#########", "........."},
        {".........", "..#####..", ".#.....#.", "#.......#", ".#.....#.", "..#####..", "........."},
        {".........", "#########", "#########", "#########", "#########", "#########", "........."},
        {".........", "....#....", "...###...", "..#####..", ".#######.", "#########", "........."},
        {".........", "..#####..", ".#######.", "#########", ".#######.", "..#####..", "........."},
    };
    for (int curve = 1; curve <= 6; ++curve) {
        console::Picture p;
        p.clear(20, 20);
        graph::drawToken(p, 10, 10, curve);
        EXPECT_EQ(art(p, 10, 10, 4, 3), expected[size_t(curve - 1)]) << "token " << curve;
    }
}

}  // namespace
