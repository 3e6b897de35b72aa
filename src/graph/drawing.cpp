// Graph drawing (GR): scaling, axes, the data of the eight types, legend and titles on the picture.
#include "graph/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/values.h"
#include "graph/surface.h"
#include "sheet/cell_values.h"
#include "sheet/number_format.h"
#include "sheet/worksheet.h"

namespace graph {

namespace {

// A tick loop ends at the top of its axis; the bound only matters when adding the step no longer moves
// the value, which the loop also checks.
constexpr int MAX_TICKS = 4096;

// Lines and columns count from 1 and both bounds are inclusive. displayText, numberAt and
// titleText test here before they touch a cell, so a graph block that reaches past the worksheet
// yields empty texts and zeros instead of a bad access.
bool inWorksheet(int line, int col) {
    return line >= 1 && col >= 1 && line <= sheet::header().lineCount && col <= sheet::header().colCount;
}

std::string displayText(int line, int col) {
    if (!inWorksheet(line, col)) return std::string();
    return sheet::shownCell(line, col).text.str();
}

// A cell outside the worksheet or with an undefined value counts as 0. Such a point is still
// plotted, at zero, and on the XY types it can pull the axis range down or up to zero.
double numberAt(int line, int col) {
    if (!inWorksheet(line, col)) return 0.0;
    double v = sheet::cellValue(line, col).number;
    return values::isUndefined(v) ? 0.0 : v;
}

// Reads the title from the cell at drawing time, so a title follows later edits of its cell. Line
// -1 means no title and gives an empty string, for which no character is drawn.
std::string titleText(const sheet::CellRef& cell) {
    if (cell.line == -1 || !inWorksheet(cell.line, cell.col)) return std::string();
    return sheet::cellValue(cell.line, cell.col).text.str();
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// A negative n counts as 0, because the cast to size_t would otherwise turn it into a huge limit
// and leave the text uncut.
std::string cut(std::string s, int n) {
    if (n < 0) n = 0;
    if (s.size() > size_t(n)) s.resize(size_t(n));
    return s;
}

bool isXyType(unsigned type) { return type == XY || type == TOKXY || type == SCATTR; }

// The cells of one drawing, addressed by curve offset i and point offset j from the first corner.
struct Block {
    const GraphDefinition& d;
    int line(int i, int j) const { return d.blockCorner1.line + (d.curvesAsCols() ? j : i); }
    int col(int i, int j) const { return d.blockCorner1.col + (d.curvesAsCols() ? i : j); }
    // This is the last valid offset, not a count of lines or columns. It is 0 for a block that
    // holds just the names or labels, and negative when the corners are reversed; collectData then
    // finds nothing.
    int curveSpan() const {
        return d.curvesAsCols() ? d.blockCorner2.col - d.blockCorner1.col : d.blockCorner2.line - d.blockCorner1.line;
    }
    int pointSpan() const {
        return d.curvesAsCols() ? d.blockCorner2.line - d.blockCorner1.line : d.blockCorner2.col - d.blockCorner1.col;
    }
    std::string text(int i, int j) const { return displayText(line(i, j), col(i, j)); }
    double value(int i, int j) const { return numberAt(line(i, j), col(i, j)); }
};

// Working set of one drawPicture call. It holds references to the definition, geometry and
// picture, so it must not outlive them, and it is filled as an aggregate, so the member order must
// match the initialiser there.
struct Drawing {
    const GraphDefinition& d;
    const Geometry& g;
    console::Picture& p;
    Block block;
    DataSet data;
    unsigned type;

    // k and c index the collected lists, not the block. If the point at offset 3 has no label, the
    // list runs 1, 2, 4 and k = 2 reads offset 4.
    double pointValue(size_t k, size_t c) const { return block.value(data.curveOffsets[c], data.pointOffsets[k]); }
    // The XY types take x from the label cell itself, read as a number; a label that is undefined
    // as a number lands at x = 0.
    double pointX(size_t k) const { return block.value(0, data.pointOffsets[k]); }
    // Names and labels as written, without the blanks that place them in their cells.
    std::string curveName(size_t c) const { return trimmed(block.text(data.curveOffsets[c], 0)); }
    std::string pointLabel(size_t k) const { return trimmed(block.text(0, data.pointOffsets[k])); }
    size_t curveCount() const { return data.curveOffsets.size(); }
    size_t pointCount() const { return data.pointOffsets.size(); }
    // The width of one category of the category x axis.
    double categoryWidth() const { return double(g.plotRight() - g.plotLeft()) / double(pointCount()); }

    std::optional<AxisScale> yAxis();
    std::optional<AxisScale> xAxis();
    void categoryAxis();
    void drawData(const AxisScale& y, const std::optional<AxisScale>& x);
    void legend();
    void titles();
};

// Ticks from the scale's min while they lie on the axis; stops when the step no longer changes the value.
template <class Tick>
void forEachTick(const AxisScale& s, int pixHigh, Tick tick) {
    double v = s.min;
    for (int n = 0; n < MAX_TICKS && s.map(v) <= pixHigh; ++n) {
        tick(v, s.map(v));
        double next = v + s.step;
        // Written as a negated test so that a NaN ends the loop as well as a step too small to
        // change v.
        if (!(next > v)) break;
        v = next;
    }
}

std::optional<AxisScale> Drawing::yAxis() {
    bool xy = isXyType(type);
    // Category types start from 0..0, so zero is inside the scale and bars have a base line. XY
    // types start from an inverted range that the first values replace. With no curves or no
    // points either start leaves no positive range and computeScale refuses it, so code that runs
    // after a successful yAxis may divide by the curve and point counts.
    double yMin = xy ? 1e31 : 0.0;
    double yMax = xy ? -1e31 : 0.0;
    for (size_t k = 0; k < pointCount(); ++k) {
        if (type == SBAR) {
            // Stacks grow in both directions from zero, so the range needs the two sums. Values 3,
            // -2 and 4 give 7 upwards and -2 downwards, just as drawData piles them.
            double pos = 0, neg = 0;
            for (size_t c = 0; c < curveCount(); ++c) {
                double v = pointValue(k, c);
                if (v < 0) neg += v;
                else pos += v;
            }
            yMin = std::min(yMin, neg);
            yMax = std::max(yMax, pos);
        } else {
            for (size_t c = 0; c < curveCount(); ++c) {
                double v = pointValue(k, c);
                yMin = std::min(yMin, v);
                yMax = std::max(yMax, v);
            }
        }
    }
    std::optional<AxisScale> s = computeScale(g.plotBottom(), g.plotTop(), yMin, yMax);
    if (!s) return s;
    drawLine(p, g.plotLeft(), g.plotBottom(), g.plotLeft(), g.plotTop());
    drawLine(p, g.plotLeft() - 1, g.plotBottom(), g.plotLeft() - 1, g.plotTop());
    // The labels end a character left of the axis and must not start left of the picture.
    int right = g.plotLeft() - GLYPH_WIDTH;
    // The axis is at pixel 79, so labels end at 71 and have room for 8 characters.
    int room = right / GLYPH_WIDTH;
    forEachTick(*s, g.plotTop(), [&](double v, int py) {
        std::string label = fittedTickLabel(v, *s, room);
        drawText(p, right - int(label.size()) * GLYPH_WIDTH, py, label);
        drawLine(p, g.plotLeft() - 5, py, g.plotLeft(), py);
        // The tick at zero may carry a tiny rounding error from repeated adding, hence the
        // half-step tolerance instead of a comparison with 0. This line is the horizontal axis of
        // the category types, since categoryAxis draws ticks but no line.
        if (std::fabs(v) < s->step / 2) drawLine(p, g.plotLeft(), py, g.plotRight(), py);
    });
    std::string t = titleText(d.yTitleCell);
    int n = int(t.size());
    // Centres the vertical title in character rows, then moves it up 20 pixels. On the 200-pixel
    // screen 5 letters give (25 - 5) * 4 - 20 = 60, so the first letter has its bottom row at y =
    // 123 and the last at 91.
    int off = (g.screenHeight / GLYPH_HEIGHT - n) * 4 - 20;
    for (int i = 1; i <= n; ++i)
        drawText(p, 0, g.screenHeight - i * GLYPH_HEIGHT - GLYPH_HEIGHT - off - 1, t.substr(size_t(i - 1), 1));
    return s;
}

void Drawing::categoryAxis() {
    double w = categoryWidth();
    // Labels are cut to the width of their category so that neighbours do not overlap. With 101
    // points on the 600-pixel screen a category is about 5 pixels wide, which leaves 0 characters,
    // and just the ticks appear.
    int maxChars = values::toInt16(w) / GLYPH_WIDTH;
    // Bars fill a category from 1/5 to its end, so their middle is at 3/5. drawData places line
    // and token points at the same fraction, which keeps them above their labels.
    double a = w * 3 / 5;
    for (size_t k = 0; k < pointCount(); ++k, a += w) {
        int x = g.plotLeft() + values::toInt16(a);
        std::string t = cut(pointLabel(k), maxChars);
        drawText(p, x - 4 * int(t.size()), g.plotBottom() - GLYPH_HEIGHT / 2 - GLYPH_HEIGHT, t);
        drawLine(p, x, g.plotBottom() - 3, x, g.plotBottom());
    }
}

std::optional<AxisScale> Drawing::xAxis() {
    double xMin = pointCount() > 0 ? pointX(0) : 0.0;
    double xMax = xMin;
    for (size_t k = 1; k < pointCount(); ++k) {
        xMin = std::min(xMin, pointX(k));
        xMax = std::max(xMax, pointX(k));
    }
    // Points that all share one x value have no range, so they end in the scaling error.
    std::optional<AxisScale> s = computeScale(g.plotLeft(), g.plotRight(), xMin, xMax);
    if (!s) return s;
    drawLine(p, g.plotLeft(), g.plotBottom(), g.plotRight(), g.plotBottom());
    // Each label ends at its tick, after the previous tick and not left of the picture.
    int previous = -1;
    forEachTick(*s, g.plotRight(), [&](double v, int px) {
        // The first label may use the space from the picture's left edge; later ones get the
        // distance from the previous tick, which is why previous is updated after each label.
        int room = (previous < 0 ? px : px - previous) / GLYPH_WIDTH;
        std::string label = fittedTickLabel(v, *s, room);
        drawText(p, px - int(label.size()) * GLYPH_WIDTH, g.plotBottom() - GLYPH_HEIGHT / 2 - GLYPH_HEIGHT, label);
        drawLine(p, px, g.plotBottom() - 4, px, g.plotBottom());
        previous = px;
    });
    return s;
}

void Drawing::drawData(const AxisScale& y, const std::optional<AxisScale>& x) {
    int curves = int(curveCount());
    if (type == BAR || type == SBAR) {
        double w = categoryWidth();
        // Truncation keeps all bars within their 4/5 of the category. With 5 points and 3 curves
        // on the 600-pixel screen, a category is 102.6 pixels wide and each bar 27.
        int b = values::toInt16(std::trunc(type == BAR ? w * 4 / 5 / curves : w * 4 / 5));
        double a = w / 5;
        for (size_t k = 0; k < pointCount(); ++k, a += w) {
            int x0 = g.plotLeft() + values::toInt16(a);
            double pos = 0, neg = 0;
            for (int c = 0; c < curves; ++c) {
                double v = pointValue(k, size_t(c));
                // The pen marks the pixels that follow as belonging to this curve. It must be back
                // at 0 before other parts are drawn, or those would be marked too.
                p.pen = c + 1;
                if (type == BAR) {
                    fillBar(p, x0, x0 + b, y.map(0), y.map(v), c + 1);
                    // fillBar includes both edges, so neighbouring bars share one pixel column.
                    x0 += b;
                } else if (v < 0) {
                    // Negative values pile downwards from neg, the others upwards from pos. Values
                    // 3, -2 and 4 cover 0..3, -2..0 and 3..7.
                    fillBar(p, x0, x0 + b, y.map(neg + v), y.map(neg), c + 1);
                    neg += v;
                } else {
                    fillBar(p, x0, x0 + b, y.map(pos), y.map(pos + v), c + 1);
                    pos += v;
                }
            }
        }
        p.pen = 0;
        return;
    }
    if (type > SCATTR) return;
    bool xy = isXyType(type);
    bool tokens = type == TOKEN || type == TOKLIN || type == TOKXY || type == SCATTR;
    bool lines = type == LINE || type == TOKLIN || type == XY || type == TOKXY;
    double w = xy ? 0.0 : categoryWidth();
    for (int c = 0; c < curves; ++c) {
        double a = w * 3 / 5;
        int lastX = 0, lastY = 0;
        p.pen = c + 1;
        for (size_t k = 0; k < pointCount(); ++k, a += w) {
            // x must hold a scale for the XY types; drawPicture returns before this point if it
            // does not.
            int px = xy ? x->map(pointX(k)) : g.plotLeft() + values::toInt16(a);
            int py = y.map(pointValue(k, size_t(c)));
            // Types without tokens still get one at the last point, so that the curve can be
            // matched with its symbol in the legend.
            if (tokens || k + 1 == pointCount()) drawToken(p, px, py, c + 1);
            // Points are joined in worksheet order, not sorted by x, so an XY line may run
            // backwards.
            if (lines && k > 0) drawLine(p, lastX, lastY, px, py);
            lastX = px;
            lastY = py;
        }
    }
    p.pen = 0;
}

void Drawing::legend() {
    int curves = int(curveCount());
    // curves is at least 1 here because yAxis has succeeded. With 6 curves a slot is 100 pixels
    // and a name gets 9 characters; at width 720 the slot is 120 and the limit of 80 / 6 - 2 = 11
    // applies.
    int slot = g.screenWidth / curves;
    // A name ends before the next entry's symbol.
    int maxChars = std::min(80 / curves - 2, (slot - 3 * GLYPH_WIDTH) / GLYPH_WIDTH);
    int pos = 0;
    for (int c = 1; c <= curves; ++c, pos += slot) {
        p.pen = c;
        if (type == BAR || type == SBAR) fillBar(p, pos, pos + 16, 0, 8, c);
        else if (type <= SCATTR) drawToken(p, pos + 12, 4, c);
        p.pen = 0;
        drawText(p, pos + 3 * GLYPH_WIDTH, 0, cut(curveName(size_t(c - 1)), maxChars));
    }
}

void Drawing::titles() {
    std::string t = titleText(d.graphTitleCell);
    drawText(p, g.plotLeft() + (70 - int(t.size())) * 4, g.screenHeight - GLYPH_HEIGHT, t);
    t = titleText(d.xTitleCell);
    // The rows below the plot are stacked without overlap: legend names from y = 0, this title
    // from 11 and the axis labels from 19, each 8 pixels high.
    drawText(p, g.plotLeft() + (70 - int(t.size())) * 4, g.plotBottom() - GLYPH_HEIGHT / 2 - 2 * GLYPH_HEIGHT, t);
}

}  // namespace

Geometry geometryFor(bool hercules) {
    Geometry g;
    if (hercules) {
        g.screenHeight = 348;
        g.screenWidth = 720;
    }
    return g;
}

// Ticks, bars and points all convert through this function, so equal values meet on the same
// pixel.
int AxisScale::map(double v) const { return values::toInt16(v * scale + offset); }

std::optional<AxisScale> computeScale(int pixLow, int pixHigh, double min, double max) {
    double range = max - min;
    if (!(range > 0) || !std::isfinite(range)) return std::nullopt;
    AxisScale s;
    // The step is 1, 2, 5 or 10 times a power of ten. For 0..300, e is 1, p is 10 and r is 30, so
    // the factor is 5 and the step 50.
    int e = values::toInt16(std::log(range) / std::log(10.0)) - 1;
    double p = std::exp(e * std::log(10.0));
    double r = range / p;
    double factor = r < 10 ? 1 : r < 20 ? 2 : r < 50 ? 5 : 10;
    s.step = factor * p;
    // Moves the start to a multiple of the step at or below min, which makes zero a tick when it
    // is in range. trunc rounds towards zero, so a negative min needs one step more: -70 with step
    // 50 gives -50, then -100. The upper end stays at the data's max, so the last tick may lie
    // below it.
    double m = std::trunc(min / s.step) * s.step;
    s.min = m > min ? m - s.step : m;
    s.max = max;
    s.scale = double(pixHigh - pixLow) / (s.max - s.min);
    s.offset = pixLow - s.scale * s.min;
    // A finite range can still be so small that these divisions give infinity or NaN; such a scale
    // is refused too.
    if (!std::isfinite(s.scale) || !std::isfinite(s.offset) || !(s.scale > 0)) return std::nullopt;
    if (e >= 0) {
        s.labelWidth = e + 5;
        s.labelDecimals = 0;
    } else {
        // Fractional steps need their decimals. For a range of 3 the step is 0.5 and e is -1,
        // giving 1 decimal and a width of 6.
        s.labelWidth = 5 - e;
        s.labelDecimals = -e;
    }
    return s;
}

std::string tickLabel(double v, int width, int decimals) {
    std::string out;
    if (width < 0) width = 0;
    if (!sheet::convertFixed(v, width, decimals, out)) return std::string(size_t(width), '*');
    out.resize(size_t(width), ' ');
    return out;
}

namespace {

// v in as few characters as room allows: a mantissa with k decimals and the power of ten ("9E8",
// "1.5E-15"), the fewest decimals that still give v to a millionth of the step. Stars when none fits.
std::string shortTickLabel(double v, double step, int room) {
    if (room < 1) room = 1;
    if (std::fabs(v) < step / 2) return "0";
    for (int k = 0; k < room; ++k) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*E", k, v);
        std::string t(buf);
        size_t e = t.find('E');
        // snprintf cuts the text to the buffer; if that loses the E, the search stops.
        if (e == std::string::npos) break;
        int exponent = std::atoi(t.c_str() + e + 1);
        t = t.substr(0, e) + "E" + std::to_string(exponent);
        if (int(t.size()) > room) break;
        // For 2.5E9 with step 5E8, one digit is off by 5E8 and is rejected, while "2.5E9" is exact
        // and is returned if 5 characters are free.
        if (std::fabs(std::strtod(t.c_str(), nullptr) - v) <= std::fabs(step) * 1e-6) return t;
    }
    return std::string(size_t(room), '*');
}

}  // namespace

std::string fittedTickLabel(double v, const AxisScale& s, int room) {
    std::string full;
    if (sheet::convertFixed(v, 0, s.labelDecimals, full)) {
        int n = int(full.size());
        // The padded label may be longer than room, but the surplus is leading blanks. Width 0
        // above gives the unpadded length that this test needs.
        if (n <= s.labelWidth && n <= room) return tickLabel(v, s.labelWidth, s.labelDecimals);
        if (n <= room) return full;
    }
    return shortTickLabel(v, s.step, room);
}

DataSet collectData(const GraphDefinition& d) {
    Block block{d};
    DataSet data;
    for (int i = 1; i <= block.curveSpan(); ++i) {
        if (block.text(i, 0).empty()) continue;
        // Tested after the blank check, so unnamed curves do not use up a place; named curves
        // after the sixth are left out.
        if (data.curveOffsets.size() == size_t(MAX_CURVES)) break;
        data.curveOffsets.push_back(i);
    }
    for (int j = 1; j <= block.pointSpan(); ++j) {
        if (block.text(0, j).empty()) continue;
        if (data.pointOffsets.size() == size_t(MAX_POINTS)) break;
        data.pointOffsets.push_back(j);
    }
    return data;
}

DrawResult drawPicture(const GraphDefinition& d, const Geometry& g, console::Picture& picture) {
    picture.clear(g.screenWidth, g.screenHeight);
    picture.pixelAspect = g.pixelAspect();
    Drawing drawing{d, g, picture, Block{d}, collectData(d), d.graphType};
    // The Y axis comes first because its failure also catches a block without curves or points, on
    // which categoryAxis and legend would divide by zero.
    std::optional<AxisScale> y = drawing.yAxis();
    if (!y) return DrawResult::SCALING_ERROR;
    std::optional<AxisScale> x;
    if (isXyType(drawing.type)) {
        x = drawing.xAxis();
        if (!x) return DrawResult::SCALING_ERROR;
    } else {
        drawing.categoryAxis();
    }
    drawing.drawData(*y, x);
    drawing.legend();
    drawing.titles();
    return DrawResult::DRAWN;
}

}  // namespace graph
