// Graph drawing (GR): the curves, points and values read from the worksheet, the axis scaling, and the
// whole picture of a graph (axes, data of the eight types, legend, titles).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "backend/picture.h"
#include "graph/definition.h"

namespace graph {

constexpr int MAX_CURVES = 6;
constexpr int MAX_POINTS = 101;

// The picture's size: 720 x 348 with the Hercules preference, else 600 x 200 (of the 640 pixel cols of
// the two-colour mode, the last 40 are not used).
struct Geometry {
    int screenHeight = 200;
    int screenWidth = 600;
    int plotLeft() const { return 10 * 8 - 1; }
    int plotRight() const { return screenWidth - 8; }
    int plotBottom() const { return 4 * 8 - 1; }
    int plotTop() const { return screenHeight - 8 / 2 - 2 * 8; }
    // Both screens were 4 : 3, the two-colour mode's 640 x 200 pixels and Hercules' 720 x 348: the
    // height of a pixel over its width.
    double pixelAspect() const { return screenWidth == 720 ? (3.0 / 348) / (4.0 / 720) : (3.0 / 200) / (4.0 / 640); }
};
Geometry geometryFor(bool hercules);

// One axis: a value v lies on pixel mapValue(v); ticks from min in steps of step.
struct AxisScale {
    double min = 0, max = 0, step = 0, scale = 0, offset = 0;
    int labelWidth = 0, labelDecimals = 0;
    int map(double v) const;
};
// Round steps for the values min..max spread over the pixels pixLow..pixHigh; nothing when the range is
// not a positive finite number (the scaling error).
std::optional<AxisScale> computeScale(int pixLow, int pixHigh, double min, double max);
// The label of a tick: fixed-point with the decimals, right-aligned in width characters and cut to them
// (no decimals: the text ends with its decimal point). Stars when the number has no such form.
std::string tickLabel(double v, int width, int decimals);
// The label drawn for the tick v of the scale where room characters are free for it: tickLabel when
// its digits fit the label width and the room; else the whole fixed-point text when it fits the room;
// else a shortened form ("9E8", "1.5E-15"); else stars. A tick within half a step of 0 shortens to "0".
std::string fittedTickLabel(double v, const AxisScale& s, int room);

// The cells a graph reads, from the current worksheet. Cells outside the worksheet read as empty.
struct DataSet {
    std::vector<int> curveOffsets;  // ascending, at most MAX_CURVES
    std::vector<int> pointOffsets;  // ascending, at most MAX_POINTS
};
DataSet collectData(const GraphDefinition& d);

enum class DrawResult { DRAWN, SCALING_ERROR };
// Draws the graph of the definition on the worksheet's current cells into the picture (cleared to the
// geometry's size first). On the scaling error the picture holds what was drawn before it.
DrawResult drawPicture(const GraphDefinition& d, const Geometry& g, console::Picture& picture);

}  // namespace graph
