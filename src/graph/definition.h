// The graph definition (GR): which block a graph is drawn from, how its curves run, its title cells and
// its type, and the 64-byte graph file that holds it. One definition lives from start-up to exit.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/cell_ref.h"

namespace graph {

constexpr int GRAPH_FILE_SIZE = 64;
// A file of this many words or more is the older layout.
constexpr int OLD_LAYOUT_WORDS = 127;

enum GraphType : uint8_t { BAR = 0, SBAR, LINE, TOKEN, TOKLIN, XY, TOKXY, SCATTR };

// 32 words, in the order of the graph file.
struct GraphDefinition {
    sheet::CellRef blockCorner1;
    sheet::CellRef blockCorner2;
    uint16_t curveOrientation = 0;  // bit 0: 1 curves occur as cols, 0 as lines
    sheet::CellRef graphTitleCell;  // line -1: no title
    sheet::CellRef xTitleCell;
    sheet::CellRef yTitleCell;
    uint16_t graphType = 0;         // 0..7; a larger value draws axes, legend and titles only
    std::array<uint16_t, 15> reserved{};

    bool curvesAsCols() const { return (curveOrientation & 1) != 0; }
    bool operator==(const GraphDefinition&) const = default;
};

// The definition a first visit of the graph menu starts from: curves as cols, no titles, a bar graph.
GraphDefinition initialDefinition();

// The 64 bytes of the graph file.
std::array<uint8_t, GRAPH_FILE_SIZE> encodeDefinition(const GraphDefinition& d);

// What reading a graph file's words gives: the whole definition (64 bytes or more, shorter than the
// older layout), only the block, orientation and type (the older layout of 254 bytes or more), or
// nothing (a file shorter than 64 bytes, refused with the definition unchanged).
enum class GraphFileKind { CURRENT, OLDER, TOO_SHORT };
// Applies the words read from a graph file (up to OLD_LAYOUT_WORDS of them, little-endian pairs; a last
// odd byte ignored) to d as the file's layout says.
GraphFileKind applyFileWords(GraphDefinition& d, const std::vector<int16_t>& words);

// The module's state: the one definition and the menu's flags.
struct GraphState {
    GraphDefinition definition;
    bool graphInitialised = false;
    bool curvesBlockChosen = false;
    void reset() { *this = GraphState{}; }
};
const GraphState& state();
void resetGraphState();
// The first entry into the graph menu: the initial definition, once per run.
void initialiseOnce();
void setDefinition(const GraphDefinition& d);
void setCurvesBlockChosen();

}  // namespace graph
