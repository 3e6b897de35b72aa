// Dimension extension (DB): plain elements added at the end of a dimension, as the user would add them
// in its dimension worksheet: NAME.diw loaded (or a new dimension worksheet begun), a line of type "n"
// and the element's name for each after the worksheet's last line in use, NAME.diw saved (the caller
// has asked whether the dimension may change) and compiled into NAME.dix. Nothing that was there changes: the new
// elements take the storage units after the old ones, so the old cells of the dimension's tables keep
// their places. The worksheet is left holding the dimension worksheet.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "sheet/dimension_compiler.h"

namespace sheet {

// Adds the elements (names of at most 72 characters, none an element already) to the dimension name;
// with fresh, the dimension is made (its NAME.diw is not read). On a fault, the outcome's message is the
// text to show (empty when the user has been told: a file that would not load or save).
[[nodiscard]] CompileOutcome addDimensionElements(std::string_view name,
                                                  const std::vector<std::string>& elements, bool fresh);

}  // namespace sheet
