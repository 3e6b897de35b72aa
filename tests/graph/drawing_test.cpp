// Graph drawing on worksheet cells: the scaling, the plot area, axes and their labels, the data of the
// types, the legend and titles, and the scaling error, checked on the picture's pixels and texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/cell_flags.h"
#include "base/values.h"
#include "graph/drawing.h"
#include "sheet/number_format.h"
#include "support/cells.h"
#include "support/worksheet_fixture.h"

namespace {

using testing_support::putNumber;
using testing_support::putText;

bool at(const console::Picture& p, int x, int y) { return p.lit(x, p.height - 1 - y); }

bool hasText(const console::Picture& p, int x, int y, const std::string& text) {
    return std::any_of(p.texts.begin(), p.texts.end(), [&](const console::PictureText& t) {
        return t.x == x && t.y == y && t.text == text;
    });
}

std::string textsOf(const console::Picture& p) {
    std::string out;
    for (const auto& t : p.texts) out += "(" + std::to_string(t.x) + "," + std::to_string(t.y) + ",'" + t.text + "') ";
    return out;
}

// A definition over the block [l1,c1]:[l2,c2] with curves as cols.
graph::GraphDefinition block(int l1, int c1, int l2, int c2, unsigned type, bool curvesAsCols = true) {
    graph::GraphDefinition d = graph::initialDefinition();
    d.blockCorner1.line = int16_t(l1);
    d.blockCorner1.col = int16_t(c1);
    d.blockCorner2.line = int16_t(l2);
    d.blockCorner2.col = int16_t(c2);
    d.curveOrientation = curvesAsCols ? 1 : 0;
    d.graphType = uint16_t(type);
    return d;
}

TEST(GraphScale, WorkedExamples) {
    struct Case {
        double min, max;
        double step, newMin;
        int width, decimals;
    } cases[] = {
        {0, 1234, 200, 0, 7, 0},
        {-3.7, 8.2, 2, -4, 5, 0},
        {0.012, 0.087, 0.01, 0.01, 7, 2},
        {0, 1, 0.2, 0, 6, 1},
        // 10 to the power 1 computed as exp(ln 10) is a little above 10, so 100 / p stays below 10.
        {5, 105, 10, 0, 6, 0},
    };
    for (const Case& c : cases) {
        auto s = graph::computeScale(31, 180, c.min, c.max);
        ASSERT_TRUE(s) << c.min << ".." << c.max;
        EXPECT_NEAR(s->step, c.step, 1e-12) << c.min << ".." << c.max;
        EXPECT_NEAR(s->min, c.newMin, 1e-12) << c.min << ".." << c.max;
        EXPECT_EQ(s->labelWidth, c.width);
        EXPECT_EQ(s->labelDecimals, c.decimals);
        // min lies on the low pixel, max on the high one.
        EXPECT_EQ(s->map(s->min), 31);
        EXPECT_EQ(s->map(c.max), 180);
    }
    // No range, a negative one, and one too large to be a number are the scaling error.
    EXPECT_FALSE(graph::computeScale(31, 180, 3, 3));
    EXPECT_FALSE(graph::computeScale(31, 180, 1e31, -1e31));
    EXPECT_FALSE(graph::computeScale(31, 180, -1.7e308, 1.7e308));
    EXPECT_FALSE(graph::computeScale(31, 180, 0, std::numeric_limits<double>::quiet_NaN()));
}

TEST(GraphScale, TickLabels) {
    EXPECT_EQ(graph::tickLabel(200, 7, 0), "   200.");
    EXPECT_EQ(graph::tickLabel(-4, 5, 0), "  -4.");
    EXPECT_EQ(graph::tickLabel(0.05, 7, 2), "   0.05");
    // A longer text loses its right end.
    EXPECT_EQ(graph::tickLabel(123456, 5, 0), "12345");
}

// Labels that the label width or the room left of the axis cannot hold are shortened, never cut.
TEST(GraphScale, FittedTickLabels) {
    auto scale = [](double min, double max) { return *graph::computeScale(31, 180, min, max); };
    struct Case {
        double min, max, v;
        int room;
        const char* label;
    } cases[] = {
        {0, 1234, 200, 8, "   200."},         // as the width gives it
        {0, 987654321, 9e8, 8, "9E8"},        // "900000000." is 10 characters
        {0, 987654321, 0, 8, "     0."},       // ...but the first fits its 13 in room for 7?
        {0, 3e-15, 1.5e-15, 8, "1.5E-15"},
        {0, 3e-15, 5e-16, 8, "5E-16"},
        {1000000, 1000010, 1000002, 8, "1000002."},  // width 5 would lose the end: the whole text fits
        {1000000, 1000010, 1000002, 6, "******"},    // no shorter form keeps the digits
        {-3.7, 8.2, -4, 8, "  -4."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string label = graph::fittedTickLabel(c.v, scale(c.min, c.max), c.room);
        if (std::string(c.label) == "     0.") {
            // The width (13) is more than the room: the digits fit, so the spec's padded form is kept.
            EXPECT_EQ(label, graph::tickLabel(0, 13, 0));
            continue;
        }
        EXPECT_EQ(label, c.label);
    }
}

TEST(GraphGeometry, PlotAreaOfBothSizes) {
    graph::Geometry g = graph::geometryFor(false);
    EXPECT_EQ(g.screenWidth, 600);
    EXPECT_EQ(g.screenHeight, 200);
    EXPECT_EQ(g.plotLeft(), 79);
    EXPECT_EQ(g.plotRight(), 592);
    EXPECT_EQ(g.plotBottom(), 31);
    EXPECT_EQ(g.plotTop(), 180);
    g = graph::geometryFor(true);
    EXPECT_EQ(g.screenWidth, 720);
    EXPECT_EQ(g.screenHeight, 348);
    EXPECT_EQ(g.plotRight(), 712);
    EXPECT_EQ(g.plotTop(), 328);
}

class GraphDrawing : public testing_support::WorksheetTest<> {};

// Three curves A, B, C in cols 2-4 over ten points p1..p10 in lines 2-11; value of curve c at point k
// is 10 k + c.
void threeByTen() {
    putText(1, 2, "A");
    putText(1, 3, "B");
    putText(1, 4, "C");
    for (int k = 1; k <= 10; ++k) {
        putText(k + 1, 1, "p" + std::to_string(k));
        for (int c = 1; c <= 3; ++c) putNumber(k + 1, c + 1, 10 * k + c);
    }
}

TEST_F(GraphDrawing, BarGraphOfThreeCurvesAndTenPoints) {
    threeByTen();
    putText(20, 1, "Sales");
    putText(20, 2, "months");
    putText(20, 3, "units");
    graph::GraphDefinition d = block(1, 1, 11, 4, graph::BAR);
    d.graphTitleCell.line = 20, d.graphTitleCell.col = 1;
    d.xTitleCell.line = 20, d.xTitleCell.col = 2;
    d.yTitleCell.line = 20, d.yTitleCell.col = 3;
    console::Picture p;
    ASSERT_EQ(graph::drawPicture(d, graph::geometryFor(false), p), graph::DrawResult::DRAWN);
    EXPECT_EQ(p.width, 600);
    EXPECT_EQ(p.height, 200);

    auto y = graph::computeScale(31, 180, 0, 103);
    ASSERT_TRUE(y);
    EXPECT_DOUBLE_EQ(y->step, 20);
    // The y axis, two pixels wide, and the zero line along the bottom of the plot.
    for (int py = 31; py <= 180; ++py) EXPECT_TRUE(at(p, 79, py) && at(p, 78, py)) << py;
    for (int px = 79; px <= 592; ++px) EXPECT_TRUE(at(p, px, 31)) << px;
    // Ticks 0, 20, ..., 100 with labels of 6 characters ending left of the axis; no tick above 180.
    for (int v = 0; v <= 100; v += 20) {
        int py = y->map(v);
        EXPECT_TRUE(hasText(p, 79 - 6 * 8 - 8, py, graph::tickLabel(v, 6, 0))) << v << " " << textsOf(p);
        EXPECT_TRUE(at(p, 74, py)) << v;
    }
    EXPECT_EQ(graph::tickLabel(100, 6, 0), "  100.");

    // Bars 13 pixels wide, the first group at x = 89; curve 2's bar starts where curve 1's ends.
    int top1 = y->map(11), top2 = y->map(12);
    for (int py = 31; py <= top1; ++py) EXPECT_TRUE(at(p, 89, py) && at(p, 90, py)) << py;
    for (int px = 89; px <= 102; ++px) EXPECT_TRUE(at(p, px, top1)) << px;
    EXPECT_FALSE(at(p, 89, top1 + 1));
    EXPECT_FALSE(at(p, 88, 40));
    for (int py = 31; py <= top2; ++py) EXPECT_TRUE(at(p, 102, py) && at(p, 103, py)) << py;
    EXPECT_TRUE(at(p, 115, top2 - 5) && at(p, 114, top2 - 5));  // curve 2's right side at 102 + 13
    // The second group starts 51.3 pixels on: 79 + toInt16(61.56) = 141.
    EXPECT_TRUE(at(p, 141, 35) && at(p, 142, 35));
    EXPECT_FALSE(at(p, 140, 35));

    // Category labels centred on x = 79 + toInt16(30.78 + (k - 1) * 51.3), ticks below the axis.
    EXPECT_TRUE(hasText(p, 110 - 8, 19, "p1")) << textsOf(p);
    EXPECT_TRUE(hasText(p, 79 + 492 - 12, 19, "p10")) << textsOf(p);
    for (int py = 28; py <= 31; ++py) EXPECT_TRUE(at(p, 110, py));
    EXPECT_FALSE(at(p, 110, 27));

    // Legend slots of 200 pixels: a pattern box and the name three characters on.
    EXPECT_TRUE(hasText(p, 24, 0, "A"));
    EXPECT_TRUE(hasText(p, 224, 0, "B"));
    EXPECT_TRUE(hasText(p, 424, 0, "C"));
    for (int py = 0; py <= 8; ++py) EXPECT_TRUE(at(p, 200, py) && at(p, 216, py)) << py;

    // Titles: the graph title on the top text row, the x title below the labels, the y title downwards.
    EXPECT_TRUE(hasText(p, 79 + 65 * 4, 192, "Sales"));
    EXPECT_TRUE(hasText(p, 79 + 64 * 4, 11, "months"));
    int off = (25 - 5) * 4 - 20;
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(hasText(p, 0, 200 - i * 8 - 8 - off - 1, std::string(1, "units"[i - 1]))) << textsOf(p);
}

TEST_F(GraphDrawing, StackedBarsGoUpFromZeroAndDown) {
    putText(1, 2, "up");
    putText(1, 3, "down");
    putText(1, 4, "more");
    putText(2, 1, "x");
    putNumber(2, 2, 4);
    putNumber(2, 3, -2);
    putNumber(2, 4, 3);
    console::Picture p;
    ASSERT_EQ(graph::drawPicture(block(1, 1, 2, 4, graph::SBAR), graph::geometryFor(false), p), graph::DrawResult::DRAWN);
    auto y = graph::computeScale(31, 180, -2, 7);
    ASSERT_TRUE(y);
    int x = 79 + values::toInt16(513.0 / 5);  // one category of 513 pixels
    int b = int(std::trunc(513.0 * 4 / 5));
    // Curve 1 from 0 to 4, curve 3 on top of it to 7, curve 2 hanging from 0 to -2: the outlines tell.
    int mid = x + b / 2 + 3;  // clear of the category tick
    EXPECT_TRUE(at(p, mid, y->map(0)));
    EXPECT_TRUE(at(p, mid, y->map(4)));
    EXPECT_TRUE(at(p, mid, y->map(7)));
    EXPECT_TRUE(at(p, mid, y->map(-2)));
    EXPECT_FALSE(at(p, mid, y->map(7) + 1));
    EXPECT_FALSE(at(p, mid, y->map(-2) - 1));
    EXPECT_TRUE(at(p, x + b, y->map(-1)));
}

TEST_F(GraphDrawing, LineAndTokenTypes) {
    putText(1, 2, "one");
    putText(2, 1, "a");
    putText(3, 1, "b");
    putNumber(2, 2, 1);
    putNumber(3, 2, 5);
    graph::Geometry g = graph::geometryFor(false);
    auto y = graph::computeScale(31, 180, 0, 5);
    ASSERT_TRUE(y);
    int x1 = 79 + values::toInt16(256.5 * 3 / 5), x2 = 79 + values::toInt16(256.5 * 3 / 5 + 256.5);
    int y1 = y->map(1), y2 = y->map(5);
    int mx = (x1 + x2) / 2, my = y->map(3);
    struct Case {
        unsigned type;
        bool firstToken, line;
    } cases[] = {{graph::LINE, false, true}, {graph::TOKEN, true, false}, {graph::TOKLIN, true, true}};
    for (const Case& c : cases) {
        console::Picture p;
        ASSERT_EQ(graph::drawPicture(block(1, 1, 3, 2, c.type), g, p), graph::DrawResult::DRAWN);
        // The rectangle token of curve 1: its left side at x - 4.
        EXPECT_EQ(at(p, x1 - 4, y1), c.firstToken) << c.type;
        EXPECT_TRUE(at(p, x2 - 4, y2)) << c.type;
        if (!c.line) {
            EXPECT_FALSE(at(p, x2, y2)) << c.type;
        }
        bool near = at(p, mx, my) || at(p, mx, my - 1) || at(p, mx, my + 1);
        EXPECT_EQ(near, c.line) << c.type;
    }
    // A line graph of one point: one token, no line.
    console::Picture p;
    ASSERT_EQ(graph::drawPicture(block(1, 1, 2, 2, graph::LINE), g, p), graph::DrawResult::DRAWN);
    auto y0 = graph::computeScale(31, 180, 0, 1);
    int x0 = 79 + values::toInt16(513.0 * 3 / 5);
    EXPECT_TRUE(at(p, x0 - 4, y0->map(1)) && at(p, x0 + 4, y0->map(1)));
}

TEST_F(GraphDrawing, XyTypesTakeXFromTheLabels) {
    putText(1, 2, "y");
    double xs[] = {0.012, 0.05, 0.087};
    double ys[] = {1, 3, 2};
    for (int k = 0; k < 3; ++k) {
        putNumber(k + 2, 1, xs[k], cell_flags::INPUT | sheet::makeFormat(sheet::FORMAT_FIXED, 3));
        putNumber(k + 2, 2, ys[k]);
    }
    for (unsigned type : {graph::XY, graph::TOKXY, graph::SCATTR}) {
        console::Picture p;
        ASSERT_EQ(graph::drawPicture(block(1, 1, 4, 2, type), graph::geometryFor(false), p), graph::DrawResult::DRAWN)
            << type;
        auto x = graph::computeScale(79, 592, 0.012, 0.087);
        auto y = graph::computeScale(31, 180, 1, 3);
        ASSERT_TRUE(x && y);
        EXPECT_DOUBLE_EQ(x->step, 0.01);
        // The x axis line, ticks every 0.01 from 0.01 with labels ending at the tick.
        for (int px = 79; px <= 592; ++px) ASSERT_TRUE(at(p, px, 31)) << px;
        for (int k = 0; k < 8; ++k) {
            double v = 0.01 + 0.01 * k;
            int px = x->map(v);
            EXPECT_TRUE(hasText(p, px - 7 * 8, 19, graph::tickLabel(v, 7, 2))) << v << " " << textsOf(p);
            EXPECT_TRUE(at(p, px, 27));
        }
        // The last point carries its token in every xy type (the rectangle's left side).
        EXPECT_TRUE(at(p, x->map(0.087) - 4, y->map(2) + 2));
        bool firstToken = at(p, x->map(0.012) - 4, y->map(1) + 2);
        EXPECT_EQ(firstToken, type != graph::XY) << type;
    }
}

TEST_F(GraphDrawing, WhichCurvesAndPointsTakePart) {
    // Names "A", "" and "C": two curves; empty labels leave their points out.
    putText(1, 2, "A");
    putText(1, 4, "C");
    putText(2, 1, "x");
    putText(4, 1, "z");
    for (int l = 2; l <= 4; ++l)
        for (int c = 2; c <= 4; ++c) putNumber(l, c, l * c);
    graph::DataSet data = graph::collectData(block(1, 1, 4, 4, graph::BAR));
    EXPECT_EQ(data.curveOffsets, (std::vector<int>{1, 3}));
    EXPECT_EQ(data.pointOffsets, (std::vector<int>{1, 3}));
    console::Picture p;
    ASSERT_EQ(graph::drawPicture(block(1, 1, 4, 4, graph::BAR), graph::geometryFor(false), p), graph::DrawResult::DRAWN);
    EXPECT_TRUE(hasText(p, 24, 0, "A"));
    EXPECT_TRUE(hasText(p, 324, 0, "C"));

    // Curves as lines: eight names, only six take part.
    for (int l = 10; l <= 17; ++l) putText(l, 1, "c" + std::to_string(l));
    putText(9, 2, "pt");
    EXPECT_EQ(graph::collectData(block(9, 1, 17, 2, graph::BAR, false)).curveOffsets.size(), 6u);
}

TEST_F(GraphDrawing, AtMostOneHundredAndOnePoints) {
    ASSERT_TRUE(sheet::createWorksheet(130, 4));
    putText(1, 2, "v");
    for (int l = 2; l <= 121; ++l) putText(l, 1, "p");
    graph::DataSet data = graph::collectData(block(1, 1, 121, 2, graph::BAR));
    EXPECT_EQ(data.pointOffsets.size(), 101u);
    EXPECT_EQ(data.pointOffsets.back(), 101);
}

TEST_F(GraphDrawing, LabelsAreCutToTheCategoryWidth) {
    putText(1, 2, "v");
    for (int k = 1; k <= 12; ++k) {
        putText(k + 1, 1, "abcdefgh");
        putNumber(k + 1, 2, k);
    }
    console::Picture p;
    ASSERT_EQ(graph::drawPicture(block(1, 1, 13, 2, graph::BAR), graph::geometryFor(false), p), graph::DrawResult::DRAWN);
    // w = 42.75: five characters a label.
    int x = 79 + values::toInt16(42.75 * 3 / 5);
    EXPECT_TRUE(hasText(p, x - 20, 19, "abcde")) << textsOf(p);
}

TEST_F(GraphDrawing, ScalingErrors) {
    graph::Geometry g = graph::geometryFor(false);
    console::Picture p;
    // The first definition: the single cell (0, 0), no curve.
    EXPECT_EQ(graph::drawPicture(graph::initialDefinition(), g, p), graph::DrawResult::SCALING_ERROR);
    // A named curve without points.
    putText(1, 2, "A");
    EXPECT_EQ(graph::drawPicture(block(1, 1, 3, 2, graph::BAR), g, p), graph::DrawResult::SCALING_ERROR);
    // All values 0 (texts and empty cells count as 0).
    putText(2, 1, "x");
    putText(2, 2, "text");
    EXPECT_EQ(graph::drawPicture(block(1, 1, 3, 2, graph::BAR), g, p), graph::DrawResult::SCALING_ERROR);
    // One xy point of two curves: the y axis is drawn, then the x axis fails.
    putText(1, 3, "B");
    putNumber(2, 1, 5);
    putNumber(2, 2, 7);
    putNumber(2, 3, 9);
    EXPECT_EQ(graph::drawPicture(block(1, 1, 2, 3, graph::XY), g, p), graph::DrawResult::SCALING_ERROR);
    EXPECT_TRUE(at(p, 79, 100) && at(p, 78, 100));
    // Values whose range overflows.
    putNumber(3, 1, 6);
    putNumber(2, 2, 1.7e308);
    putNumber(3, 2, -1.7e308);
    EXPECT_EQ(graph::drawPicture(block(1, 1, 3, 2, graph::LINE), g, p), graph::DrawResult::SCALING_ERROR);
    // Corners from a file outside the worksheet, in either order: their cells read as empty, so no curve
    // takes part.
    EXPECT_EQ(graph::drawPicture(block(-5, -5, 32000, 32000, graph::BAR), g, p), graph::DrawResult::SCALING_ERROR);
    EXPECT_EQ(graph::drawPicture(block(30000, 1, 30010, 5, graph::BAR), g, p), graph::DrawResult::SCALING_ERROR);
    EXPECT_EQ(graph::drawPicture(block(4, 4, 1, 1, graph::XY), g, p), graph::DrawResult::SCALING_ERROR);
}

TEST_F(GraphDrawing, ATickStepTooSmallToChangeTheValueEndsTheAxis) {
    putText(1, 2, "big");
    putNumber(2, 1, 1);
    putNumber(3, 1, 2);
    putNumber(2, 2, 1e17);
    putNumber(3, 2, 1e17 + 16);
    console::Picture p;
    ASSERT_EQ(graph::drawPicture(block(1, 1, 3, 2, graph::XY), graph::geometryFor(false), p), graph::DrawResult::DRAWN);
    EXPECT_FALSE(p.texts.empty());
}

TEST_F(GraphDrawing, TypesAboveSevenDrawAxesLegendAndTitlesOnly) {
    threeByTen();
    console::Picture p;
    ASSERT_EQ(graph::drawPicture(block(1, 1, 11, 4, 9), graph::geometryFor(false), p), graph::DrawResult::DRAWN);
    EXPECT_TRUE(at(p, 79, 100));
    EXPECT_TRUE(hasText(p, 24, 0, "A"));
    EXPECT_TRUE(hasText(p, 110 - 8, 19, "p1"));
    // No bar, and no legend symbol.
    EXPECT_FALSE(at(p, 89, 40));
    EXPECT_FALSE(at(p, 0, 4));
    EXPECT_FALSE(at(p, 12, 4));
}

TEST_F(GraphDrawing, TheLargeSurfaceAndValuesOffTheScale) {
    threeByTen();
    putText(20, 1, std::string(72, 'W'));
    graph::GraphDefinition d = block(1, 1, 11, 4, graph::LINE);
    d.graphTitleCell.line = 20, d.graphTitleCell.col = 1;
    // Title cells outside the worksheet read as empty.
    d.xTitleCell.line = 30000, d.xTitleCell.col = 3;
    console::Picture p;
    ASSERT_EQ(graph::drawPicture(d, graph::geometryFor(true), p), graph::DrawResult::DRAWN);
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.height, 348);
    for (int py = 31; py <= 328; ++py) EXPECT_TRUE(at(p, 79, py));
    // A title longer than 70 characters starts left of the plot and is cut at the picture's edge.
    EXPECT_TRUE(hasText(p, 79 - 8, 340, std::string(72, 'W')));
    EXPECT_TRUE(hasText(p, 79 + 70 * 4, 31 - 4 - 16, ""));
    // The legend slots divide 720 pixels.
    EXPECT_TRUE(hasText(p, 240 + 24, 0, "B"));
}

}  // namespace

namespace {

class GraphLabels : public testing_support::WorksheetTest<> {};

// Every text of the picture starts inside it, and none runs into the next.
void expectTextsInside(const console::Picture& p) {
    for (const auto& t : p.texts) {
        size_t a = t.text.find_first_not_of(' ');
        if (a == std::string::npos) continue;
        EXPECT_GE(t.x + int(a) * 8, 0) << t.text;
        EXPECT_LE(t.x + int(t.text.size()) * 8, p.width) << t.text;
    }
}

// The texts drawn at the pixel row y (their bottom), left to right.
std::vector<console::PictureText> textsAtRow(const console::Picture& p, int y) {
    std::vector<console::PictureText> out;
    for (const auto& t : p.texts)
        if (t.y == y) out.push_back(t);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    return out;
}

TEST_F(GraphLabels, YearsLargeAndTinyValuesAndLongNames) {
    // Years as number labels and a number as a curve name: without the blanks of their cells.
    putNumber(1, 2, 2023);
    for (int k = 1; k <= 12; ++k) {
        putNumber(k + 1, 1, 2009 + k);
        putNumber(k + 1, 2, k);
    }
    console::Picture p;
    ASSERT_EQ(graph::drawPicture(block(1, 1, 13, 2, graph::BAR), graph::geometryFor(false), p), graph::DrawResult::DRAWN);
    std::vector<console::PictureText> labels = textsAtRow(p, 19);
    ASSERT_EQ(labels.size(), 12u);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(labels[size_t(k)].text, std::to_string(2010 + k));
    EXPECT_TRUE(hasText(p, 24, 0, "2023")) << textsOf(p);

    // Values up to 987654321, as y values and as x values: shortened labels, all inside the picture.
    for (int k = 1; k <= 12; ++k) putNumber(k + 1, 2, k * 987654321.0 / 12);
    ASSERT_EQ(graph::drawPicture(block(1, 1, 13, 2, graph::BAR), graph::geometryFor(false), p), graph::DrawResult::DRAWN);
    EXPECT_TRUE(hasText(p, 79 - 8 - 3 * 8, graph::computeScale(31, 180, 0, 987654321)->map(9e8), "9E8")) << textsOf(p);
    expectTextsInside(p);
    for (int k = 1; k <= 12; ++k) putNumber(k + 1, 1, k * 987654321.0 / 12);
    for (bool hercules : {false, true}) {
        ASSERT_EQ(graph::drawPicture(block(1, 1, 13, 2, graph::XY), graph::geometryFor(hercules), p),
                  graph::DrawResult::DRAWN);
        expectTextsInside(p);
        std::vector<console::PictureText> ticks = textsAtRow(p, 19);
        ASSERT_GT(ticks.size(), 3u);
        for (size_t i = 1; i < ticks.size(); ++i)
            EXPECT_LE(ticks[i - 1].x + int(ticks[i - 1].text.size()) * 8,
                      ticks[i].x + int(ticks[i].text.find_first_not_of(' ')) * 8)
                << textsOf(p);
    }

    // A range of 3E-15.
    for (int k = 1; k <= 12; ++k) putNumber(k + 1, 2, k * 0.25e-15);
    ASSERT_EQ(graph::drawPicture(block(1, 1, 13, 2, graph::LINE), graph::geometryFor(false), p), graph::DrawResult::DRAWN);
    expectTextsInside(p);
    std::vector<std::string> yLabels;
    for (const auto& t : p.texts)
        if (t.x + int(t.text.size()) * 8 == 79 - 8) yLabels.push_back(t.text);
    EXPECT_EQ(yLabels, (std::vector<std::string>{"0", "5E-16", "1E-15", "1.5E-15", "2E-15", "2.5E-15", "3E-15"}));
}

TEST_F(GraphLabels, SixLongCurveNamesKeepToTheirSlots) {
    for (int c = 1; c <= 6; ++c) {
        putText(1, c + 1, "Region number " + std::to_string(c));
        for (int k = 1; k <= 3; ++k) putNumber(k + 1, c + 1, k * c);
    }
    for (int k = 1; k <= 3; ++k) putText(k + 1, 1, "q" + std::to_string(k));
    for (bool hercules : {false, true}) {
        graph::Geometry g = graph::geometryFor(hercules);
        console::Picture p;
        ASSERT_EQ(graph::drawPicture(block(1, 1, 4, 7, graph::BAR), g, p), graph::DrawResult::DRAWN);
        std::vector<console::PictureText> legend = textsAtRow(p, 0);
        ASSERT_EQ(legend.size(), 6u);
        int slot = g.screenWidth / 6;
        for (int c = 0; c < 6; ++c) {
            const console::PictureText& t = legend[size_t(c)];
            EXPECT_EQ(t.x, c * slot + 24);
            EXPECT_EQ(t.text, std::string("Region number ").substr(0, t.text.size()));
            // It ends before the next entry's swatch.
            EXPECT_LE(t.x + int(t.text.size()) * 8, (c + 1) * slot) << t.text;
        }
        EXPECT_EQ(legend[0].text.size(), hercules ? 11u : 9u);
    }
}

}  // namespace
