// Dimension compiler commands (DB): the outcome of a compilation shown on the worksheet.
#include "commands/dimension_compile_commands.h"

#include "commands/display.h"
#include "console/messages.h"
#include "sheet/dimension_compiler.h"

namespace sheet {

bool compileDimensionCommand(std::string_view name) {
    CompileOutcome done = compileDimension(name);
    if (done.ok) return true;
    if (done.line != 0) goTo(done.line, 1);
    if (!done.message.empty()) console::showMessage(done.message);
    return false;
}

}  // namespace sheet
