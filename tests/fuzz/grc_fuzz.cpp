// Fuzz target of the graph-file reader: any bytes, read as the words of a .grc file and applied to the
// graph definition, which is then drawn over a small worksheet in both picture sizes.
#include "backend/picture.h"
#include "base/cell_flags.h"
#include "fuzz/fuzz_support.h"
#include "graph/definition.h"
#include "graph/drawing.h"

namespace {
void putCells() {
    for (int line = 1; line <= 6; ++line) {
        for (int col = 1; col <= 4; ++col) {
            if (line == 1 || col == 1) (void)sheet::storeTextAt(line, col, line == 1 ? "title" : "x");
            else (void)sheet::storeNumberAt(line, col, (line - 3) * 37.5 + col);
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    // The words as the graph command reads them: little-endian pairs, an odd last byte dropped.
    std::vector<int16_t> words;
    for (size_t i = 0; i + 1 < size && words.size() < size_t(graph::OLD_LAYOUT_WORDS); i += 2)
        words.push_back(int16_t(data[i] | data[i + 1] << 8));
    arena::markLow();
    if (sheet::createNewWorksheet()) {
        putCells();
        graph::GraphDefinition d = graph::initialDefinition();
        if (graph::applyFileWords(d, words) != graph::GraphFileKind::TOO_SHORT) {
            for (bool hercules : {false, true}) {
                console::Picture picture;
                (void)graph::drawPicture(d, graph::geometryFor(hercules), picture);
            }
        }
    }
    arena::releaseLow();
    return 0;
}
