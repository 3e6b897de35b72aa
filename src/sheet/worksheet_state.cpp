// The worksheet's header and current-cell register (TB), and the operations that change them.
#include "sheet/worksheet_state.h"

#include "sheet/cell_register_internal.h"
#include "sheet/history_internal.h"
#include "sheet/worksheet_internal.h"

namespace sheet {
namespace {
// Both objects are assigned in place and never replaced, so a reference taken through header(),
// reg() or the internal accessors stays good across a reset.
Header head;
CellRegister cur;
}  // namespace

namespace internal {
Header& headerState() { return head; }
CellRegister& regState() { return cur; }
}  // namespace internal

const Header& header() { return head; }
const CellRegister& reg() { return cur; }

void resetWorksheetState() {
    head = Header{};
    cur = CellRegister{};
}

void setLineCount(int lines) {
    // The history is told before the store, while head still holds the old count, and only when
    // the count really changes: setting 40 lines over 40 notes nothing.
    if (lines != head.lineCount) history::noteShape();
    head.lineCount = lines;
}
void setColCount(int cols) {
    if (cols != head.colCount) history::noteShape();
    head.colCount = cols;
}
void setDefaultFormat(int kind, int decimals) {
    // One note covers both values, so it comes before either is overwritten.
    if (kind != head.defaultFormatKind || decimals != head.defaultDecimals) history::noteDefaultFormat();
    head.defaultFormatKind = kind;
    head.defaultDecimals = decimals;
}
void setValuesShown(bool shown) { head.showValues = shown; }
void setFileName(std::string_view name) { head.fileName = name; }

void setChanged(bool on) { head.changed = on; }
void setRecalcNeeded(bool on) { head.recalcNeeded = on; }
void setNamesDirty(bool on) { head.namesDirty = on; }
void setOrderDirty(bool on) { head.orderDirty = on; }
void setResultsStored(bool on) { head.resultsStored = on; }
void setLoading(bool on) { head.loading = on; }
// Leaves resultsStored and loading as they are.
void markCellsMoved() {
    head.changed = true;
    head.orderDirty = true;
    head.recalcNeeded = true;
    head.namesDirty = true;
}

// Moves the position only: no range check is made, and curFlags, curValue and curText keep what
// they held until they are set.
void moveTo(int line, int col) {
    cur.curLine = line;
    cur.curCol = col;
}
void setCurFlags(uint16_t flags) { cur.curFlags = flags; }
void setCurValue(double value) { cur.curValue = value; }
void setCurText(std::string_view text) { cur.curText = text; }
void setFormulaText(std::string_view text) { cur.formulaText = text; }

}  // namespace sheet
