// Table view commands (TB): opening and closing totals, leaves and totals only, and spreading onto a
// total, on a table view's screens.
#include "commands/table_view_commands.h"

#include <algorithm>
#include <vector>

#include "base/cell_flags.h"
#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/number_format.h"
#include "sheet/table_view.h"
#include "sheet/view_outline.h"
#include "sheet/worksheet.h"
#include "store/table_spread.h"
#include "store/tables.h"

namespace tableview {

namespace {

// The decimals the view shows its numbers with (the worksheet's default format), to which spread
// members are rounded; -1 for the scientific format, which shows no fixed decimals.
int shownDecimals() {
    const sheet::Header& h = sheet::header();
    switch (h.defaultFormatKind) {
        case sheet::FORMAT_SCIENT: return -1;
        case sheet::FORMAT_PERCNT: return h.defaultDecimals + 2;
        default: return h.defaultDecimals;
    }
}

// Asks for the value and spreads it onto the total under the cursor.
void spreadCommand() {
    int line = sheet::cursorLine(), col = sheet::cursorCol();
    const sheet::CellValue cell = sheet::cellValue(line, col);
    if (line < 2 || col < 2 || cell.empty || cell.flags != cell_flags::COMPUTED_NUMBER) {
        console::beep();  // plain cells take the value typed into them
        return;
    }
    console::PromptFields fields;
    double value = 0;
    for (;;) {
        if (!console::runPrompt("spread \"s  over the members of this total", fields)) return;
        if (sheet::readNumber(fields.text[1].view(), value)) break;
        console::beep();
    }
    sheet::nameStep(sheet::cellStepName("spread", line, col));
    // The table's current elements are the cell's again: the prompt may have read other cells, and
    // reading a view's cell selects its elements.
    (void)sheet::cellValue(line, col);
    switch (tables::spreadCurrent(value, shownDecimals())) {
        case tables::SpreadOutcome::SPREAD: break;
        case tables::SpreadOutcome::NO_WEIGHTS:
            console::showMessage("cannot spread: the members' weights add up to 0");
            break;
        case tables::SpreadOutcome::TOO_LARGE:
            console::showMessage("cannot spread: the members' values would be too large");
            break;
        default: console::beep(); break;
    }
    sheet::goTo(line, col);
}

// The data screen again after its dimensions' places changed, the cursor kept where it can stay.
void reshapeData() {
    int line = sheet::cursorLine(), col = sheet::cursorCol();
    if (!reshapeDataScreen()) console::beep();
    sheet::goTo(std::min(line, sheet::header().lineCount), std::min(col, sheet::header().colCount));
}

void reshapePosition() {
    int line = sheet::cursorLine(), col = sheet::cursorCol();
    if (!buildPositionScreen()) console::beep();
    sheet::goTo(std::min(line, sheet::header().lineCount), col);
}

}  // namespace

bool dataScreenKey(uint8_t key) {
    if (!active() || state().positionScreen) return false;
    const int lineDim = state().lineDim, colDim = state().colDim;
    switch (key) {
        case K_OPEN_LINE:
            if (!toggleMembers(lineDim, sheet::cursorLine() - 1)) console::beep();
            reshapeData();
            break;
        case K_OPEN_COL:
            if (!toggleMembers(colDim, sheet::cursorCol() - 1)) console::beep();
            reshapeData();
            break;
        case K_LEAVES:
        case K_TOTALS: {
            Listing which = key == K_LEAVES ? Listing::LEAVES : Listing::TOTALS;
            // Each of the two dimensions that has such elements takes the listing, or, when each has it
            // already, they go back to all.
            std::vector<int> dims;
            for (int d : {lineDim, colDim})
                if (listsAny(d, which)) dims.push_back(d);
            if (dims.empty()) {
                console::beep();
                break;
            }
            bool all = std::all_of(dims.begin(), dims.end(), [&](int d) { return listing(d) == which; });
            for (int d : dims)
                if (all || listing(d) != which) listOnly(d, which);
            reshapeData();
            break;
        }
        case K_SPREAD: spreadCommand(); break;
        default: return false;
    }
    sheet::redisplayWorksheet();
    return true;
}

bool positionScreenKey(uint8_t key) {
    if (!active() || !state().positionScreen) return false;
    int col = sheet::cursorCol();
    switch (key) {
        case K_OPEN_LINE:
            if (!toggleMembers(col, sheet::cursorLine() - 2)) console::beep();
            break;
        case K_LEAVES:
        case K_TOTALS: {
            Listing which = key == K_LEAVES ? Listing::LEAVES : Listing::TOTALS;
            if (listsAny(col, which)) listOnly(col, which);
            else console::beep();
            break;
        }
        default: return false;
    }
    reshapePosition();
    sheet::redisplayWorksheet();
    return true;
}

}  // namespace tableview
