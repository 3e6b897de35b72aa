// Sort (SO): the SORT FUNCTIONS menu, its block and key prompts, and the sort with its question.
#include "commands/sort_commands.h"

#include <algorithm>

#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "sheet/history.h"
#include "sheet/sort.h"
#include "sheet/worksheet.h"

namespace sort {

void blockCommand() {
    const Settings& s = settings();
    console::PromptFields f;
    // A last line below 1 means no block has been set yet; doitCommand refuses to sort on the same
    // test.
    bool given = s.lastLine >= 1;
    console::presetBlock(f, given, 1, sheet::CellRef{0, int16_t(s.firstLine), int16_t(s.firstCol)},
                         sheet::CellRef{0, int16_t(s.lastLine), int16_t(s.lastCol)});
    if (!console::runPrompt("sort block \"c1:\"c2", f)) return;
    // The corners may be typed in either order, so they are sorted before setBlock stores them as
    // first and last.
    console::orderCorners(f, 1, 2);
    setBlock(f.ref[1].line, f.ref[1].col, f.ref[2].line, f.ref[2].col);
}

void keysCommand() {
    console::PromptFields f;
    int line = sheet::cursorLine();
    for (int k = 0; k < MAX_KEYS; ++k) {
        // A stored key col can lie beyond the worksheet's present cols, so it is capped at
        // colCount; 0, no key, stays 0.
        int col = std::min(settings().keyCol[k], sheet::header().colCount);
        // Key k owns two prompt fields, the col in 2k + 1 and the order in 2k + 2: k = 1 uses
        // fields 3 and 4.
        f.ref[2 * k + 1] = sheet::CellRef{0, int16_t(line), int16_t(col)};
        f.ref[2 * k + 2] = sheet::CellRef{0, 0, 0};
        console::setFieldText(f, 2 * k + 2, "A");
    }
    if (!console::runPrompt("key column/order: \"1 /\"FO; \"1 /\"FO; \"1 /\"FO; \"1 /\"FO", f)) return;
    for (int k = 0; k < MAX_KEYS; ++k) {
        // Only d or D sorts descending; an emptied field or any other letter counts as ascending.
        char c = f.text[2 * k + 2].empty() ? ' ' : char(f.text[2 * k + 2].at(1));
        setKey(k, f.ref[2 * k + 1].col, c != 'd' && c != 'D');
    }
}

void doitCommand() {
    const Settings& s = settings();
    // Without a first key or a block it returns silently, before the question.
    if (s.keyCol[0] == 0 || s.lastLine < 1) return;
    if (!console::askYesNo("perform sort")) return;
    console::showPleaseWait();
    sheet::nameStep(sheet::rangeStepName("sort lines", s.firstLine, s.lastLine));
    // The arena has shown its own message when the work space did not fit; a full cell store beeps.
    if (sortBlock(s).outcome == SortOutcome::NO_ROOM) console::beep();
    // Reached whatever the outcome, so the screen is also redrawn after a failed sort.
    sheet::redisplayWorksheet();
}

void sortMenu() {
    console::chooseAndRun(
        "..block ..keys  ..doit  ", "SORT FUNCTIONS", [](void*) { blockCommand(); },
        [](void*) { keysCommand(); }, [](void*) { doitCommand(); });
}

}  // namespace sort
