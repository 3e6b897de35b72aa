// Cells as values (TB): the reads straight from the cell words, the stores through the register.
#include "sheet/cell_values.h"

#include <cstring>

#include "sheet/cell_register_internal.h"
#include "sheet/history_internal.h"
#include "sheet/record_preview.h"
#include "sheet/table_view.h"
#include "sheet/worksheet_internal.h"

namespace sheet {
namespace {

Header& hd = internal::headerState();
CellRegister& cur = internal::regState();

// What the register's read left there.
void fromRegister(CellValue& v) {
    v.flags = cur.curFlags;
    v.stored = cur.curWord != 0;
    v.empty = cur.curEmpty;
    v.number = cur.curValue;
    v.text = cur.curText;
}

// A table view's cells and the record preview's line are what the register's reads make of them.
bool readThroughRegister(int line) {
    return tableview::active() || (recordPreview().rawRecordPreview && line == 1);
}

// The register at the cell with what a store takes.
void prepare(int line, int col, uint16_t flags) {
    moveTo(line, col);
    cur.curFlags = flags;
}

// A worksheet's own cell read straight from its word into v (as made by CellValue's defaults): the
// display reads every cell it draws.
void readStored(int line, int col, CellValue& v) {
    const Handle word = cellWord(line, col);
    if (word == 0) return;
    v.flags = flagsOf(word);
    v.stored = true;
    v.empty = false;
    readContents(word, v.flags, v.number, v.text, v.empty);
}

// The cell read, and with shown its display text made. Every path returns the one value, so that it is
// built in the caller's place.
CellValue readCell(int line, int col, bool shown) {
    CellValue v;
    if (readThroughRegister(line)) {
        if (shown) cellTextAt(line, col);
        else loadCellAt(line, col);
        fromRegister(v);
        return v;
    }
    readStored(line, col, v);
    if (shown) showContents(line, col, -1, v.flags, v.number, v.text);
    return v;
}

}  // namespace

CellValue cellValue(int line, int col) { return readCell(line, col, false); }

CellKind cellKind(int line, int col) {
    // The record preview leaves a cell's flags as they are; only a table view reads them elsewhere.
    if (tableview::active()) {
        loadFlagsAt(line, col);
        return CellKind{cur.curFlags, cur.curWord != 0};
    }
    const Handle word = cellWord(line, col);
    return word == 0 ? CellKind{} : CellKind{flagsOf(word), true};
}

CellValue shownCell(int line, int col) { return readCell(line, col, true); }

bool formulaSourceAt(int line, int col, PString<255>& source) {
    // The cells of a table view are the table's, which holds no formulas.
    if (tableview::active()) {
        source.clear();
        return false;
    }
    return formulaSourceOf(line, col, source);
}

StoreOutcome storeNumberAt(int line, int col, double value, uint16_t flags) {
    prepare(line, col, flags);
    cur.curValue = value;
    return storeNumber();
}

StoreOutcome storeTextAt(int line, int col, std::string_view text, uint16_t flags) {
    prepare(line, col, flags);
    cur.curText = text;
    return storeString();
}

StoreOutcome storeValueAt(int line, int col, const CellValue& value) {
    prepare(line, col, value.flags);
    cur.curValue = value.number;
    cur.curText = value.text;
    return storeCell();
}

StoreOutcome storeTypedText(int line, int col, std::string_view text, bool autoFlag, uint16_t flags) {
    prepare(line, col, flags);
    cur.curText = text;
    return acceptText(autoFlag);
}

StoreOutcome storeFormatAt(int line, int col, uint16_t format) {
    // The cells of a table view are the table's, which keeps no formats of its cells.
    if (tableview::active()) return StoreOutcome::REFUSED;
    const Handle word = cellWord(line, col);
    if (word == 0) return StoreOutcome::REFUSED;
    // A text's flags are its dictionary entry's, shared with every cell of the same text.
    uint16_t flags = flagsOf(word);
    if (flags & cell_flags::STRING) return StoreOutcome::REFUSED;
    // The flags are the first word of the record of a number or a formula.
    flags = uint16_t((flags & ~cell_flags::FORMAT_MASK) | (format & cell_flags::FORMAT_MASK));
    history::noteRecord(word, sizeof flags, line, col);
    std::memcpy(arena::ptr(word), &flags, sizeof flags);
    hd.changed = true;
    return StoreOutcome::STORED;
}

StoreOutcome storeFormulaAt(int line, int col, uint16_t flags, std::string_view placeholderText,
                            const CellRef* refs, int refCount, const uint8_t* code, int codeLength) {
    // The cells of a table view are the table's, and no table cell holds a formula.
    if (tableview::active()) return StoreOutcome::REFUSED;
    prepare(line, col, flags);
    return storeFormula(placeholderText, refs, refCount, code, codeLength);
}

StoreOutcome storeFormulaCopyAt(int line, int col, uint16_t flags, Handle entry, const CellRef* refs,
                                int refCount) {
    if (tableview::active()) return StoreOutcome::REFUSED;
    prepare(line, col, flags);
    return storeFormulaWithRefs(entry, refs, refCount);
}

}  // namespace sheet
