// Recalculation commands (EV): the recalc item, and the message of a cell that closes a cycle.
#include "commands/recalc_commands.h"

#include "base/work_mode.h"
#include "commands/cell_entry.h"
#include "commands/display.h"
#include "console/messages.h"
#include "formula/evaluator.h"
#include "formula/recalculation.h"
#include "sheet/worksheet.h"

namespace formula {

namespace {
const char* const CIRCULAR_REFERENCE = "circular reference";
}  // namespace

void showCircularReference(int line, int col) {
    sheet::goTo(line, col);
    console::showMessage(CIRCULAR_REFERENCE);
}

void recalcCommand() {
    if (shell::workMode() == shell::TABLE_VIEW) {
        sheet::setRecalcNeeded(false);
        sheet::redisplayWorksheet();
        return;
    }
    // A value still being typed belongs to the worksheet being recalculated.
    if (!sheet::commitEdit()) return;
    console::showPleaseWait();
    setTableWrites(true);
    // Esc stops it, as it stops a load, after the continue question: RECALC then stays on the title
    // line, as after a stop by low memory (the arena has shown its message). Keys typed ahead of the
    // recalculation stay for after it.
    (void)recalculate(console::checkEscape);
    sheet::redisplayWorksheet();
}

void autoRecalculate() {
    setTableWrites(true);
    // Stopped by low memory: as for the recalc item, RECALC stays on the title line.
    (void)recalculate();
    sheet::redisplayWorksheet();
}

}  // namespace formula
