// The graph definition (GR) and its graph file layout.
#include "graph/definition.h"

namespace graph {

namespace {

// Holds the one graph definition with its menu flags, and converts definitions to and from the
// words of a graph file. The file carries no field names, so encodeDefinition and applyFileWords
// must agree on the position of each word. Callers read the state through a const reference and
// change it through the functions at the end.
GraphState current;

void putWord(std::array<uint8_t, GRAPH_FILE_SIZE>& out, int& at, uint16_t w) {
    // Low byte first whatever the machine's own order: 0x0102 is written as 02, 01.
    out[size_t(at)] = uint8_t(w & 0xFF);
    out[size_t(at) + 1] = uint8_t(w >> 8);
    at += 2;
}

void putRef(std::array<uint8_t, GRAPH_FILE_SIZE>& out, int& at, const sheet::CellRef& r) {
    putWord(out, at, r.refFlags);
    putWord(out, at, uint16_t(r.line));
    putWord(out, at, uint16_t(r.col));
}

sheet::CellRef refAt(const std::vector<int16_t>& w, size_t k) {
    sheet::CellRef r;
    r.refFlags = uint16_t(w[k]);
    r.line = w[k + 1];
    r.col = w[k + 2];
    return r;
}

}  // namespace

GraphDefinition initialDefinition() {
    GraphDefinition d;
    d.curveOrientation = 1;
    d.graphTitleCell.line = -1;
    d.xTitleCell.line = -1;
    d.yTitleCell.line = -1;
    d.graphType = BAR;
    return d;
}

std::array<uint8_t, GRAPH_FILE_SIZE> encodeDefinition(const GraphDefinition& d) {
    std::array<uint8_t, GRAPH_FILE_SIZE> out{};
    int at = 0;
    putRef(out, at, d.blockCorner1);
    putRef(out, at, d.blockCorner2);
    putWord(out, at, d.curveOrientation);
    putRef(out, at, d.graphTitleCell);
    putRef(out, at, d.xTitleCell);
    putRef(out, at, d.yTitleCell);
    putWord(out, at, d.graphType);
    // The words add up to 3 + 3 + 1 + 9 + 1 + 15 = 32, exactly 64 bytes. A new field has to take
    // its room from reserved, or putWord would write past the array.
    for (uint16_t w : d.reserved) putWord(out, at, w);
    return out;
}

GraphFileKind applyFileWords(GraphDefinition& d, const std::vector<int16_t>& w) {
    // Tested first because such a file would also pass the length test of the current layout.
    // Title cells and reserved words of d keep their values here.
    if (w.size() >= size_t(OLD_LAYOUT_WORDS)) {
        d.blockCorner1 = refAt(w, 0);
        d.blockCorner2 = refAt(w, 3);
        d.curveOrientation = uint16_t(w[6] & 0xFF);
        d.graphType = uint16_t(w[118] & 0xFF);
        return GraphFileKind::OLDER;
    }
    // With 32 words present, the highest index read below, 17 + 14 = 31, is in range.
    if (w.size() < size_t(GRAPH_FILE_SIZE / 2)) return GraphFileKind::TOO_SHORT;
    d.blockCorner1 = refAt(w, 0);
    d.blockCorner2 = refAt(w, 3);
    d.curveOrientation = uint16_t(w[6]);
    d.graphTitleCell = refAt(w, 7);
    d.xTitleCell = refAt(w, 10);
    d.yTitleCell = refAt(w, 13);
    d.graphType = uint16_t(w[16]);
    for (size_t k = 0; k < d.reserved.size(); ++k) d.reserved[k] = uint16_t(w[17 + k]);
    return GraphFileKind::CURRENT;
}

const GraphState& state() { return current; }
void resetGraphState() { current.reset(); }

void initialiseOnce() {
    // Later entries keep what setDefinition stored; after resetGraphState the next call fills in
    // the initial definition again.
    if (current.graphInitialised) return;
    current.definition = initialDefinition();
    current.graphInitialised = true;
}

// Leaves graphInitialised alone, so a definition set before the first initialiseOnce is
// overwritten by it.
void setDefinition(const GraphDefinition& d) { current.definition = d; }
void setCurvesBlockChosen() { current.curvesBlockChosen = true; }

}  // namespace graph
