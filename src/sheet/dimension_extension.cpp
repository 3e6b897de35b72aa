// Dimension extension (DB): the new element lines written into the dimension worksheet, saved and
// compiled.
#include "sheet/dimension_extension.h"

#include "base/file_kinds.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"

namespace sheet {

CompileOutcome addDimensionElements(std::string_view name, const std::vector<std::string>& elements,
                                    bool fresh) {
    if (fresh) {
        if (!createDimensionWorksheet()) return {false, 0, "out of memory"};
    } else {
        LoadResult loaded = readWorksheet(name, file_kinds::DIMENSION_WORKSHEET.ext);
        if (loaded.outcome == LoadOutcome::NOT_OPENED) return {false, 0, {}};
        if (!loaded)
            return {false, 0, loaded.outcome == LoadOutcome::NO_MEMORY ? "out of memory" : "error loading"};
    }
    int last = 0;
    int line = 1, col = 0;
    while (nextNonEmptyCell(line, col)) last = line;
    int needed = last + int(elements.size());
    if (needed > maxLines() || header().colCount < 2)
        return {false, 0,
                "dimension " + std::string(name) + " would need more than " + std::to_string(maxLines()) +
                    " lines"};
    if (needed > header().lineCount) setLineCount(needed);
    for (const std::string& element : elements) {
        ++last;
        // Without room the arena has said it is full.
        if (storeTextAt(last, 1, "n") != StoreOutcome::STORED) return {false, 0, {}};
        if (storeTextAt(last, 2, element) != StoreOutcome::STORED) return {false, 0, {}};
    }
    setChanged(true);
    // The caller has asked whether the dimension may take the elements.
    if (!saveWorksheet(name, file_kinds::DIMENSION_WORKSHEET.ext, false)) return {false, 0, {}};
    return compileDimension(name);
}

}  // namespace sheet
