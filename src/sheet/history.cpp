// The worksheet's history (TB): the model's entries of the journal, exchanged by undo and redo.
#include "sheet/history.h"

#include <cstring>
#include <type_traits>

#include "base/cell_flags.h"
#include "base/check.h"
#include "base/options.h"
#include "sheet/cell_register_internal.h"
#include "sheet/cell_store.h"
#include "sheet/history_internal.h"
#include "sheet/table_view.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_internal.h"
#include "store/dictionary.h"
#include "store/journal.h"

namespace sheet {

namespace {

Header& hd = internal::headerState();

using journal::Kind;

// Two fields of the header that change together: the line and col counts, the default format's kind
// and decimals.
struct Pair {
    int32_t first;
    int32_t second;
};
// A whole worksheet, as a reformatting load replaces it: its header, its cell store, its dictionary.
struct WorksheetImage {
    Header header;
    CellStoreImage store;
    dictionary::Image dictionary;
};
static_assert(std::is_trivially_copyable_v<WorksheetImage> && sizeof(WorksheetImage) <= journal::MAX_PAYLOAD,
              "a worksheet's image is one entry");

// Entries are taken for the worksheet only outside a table view, whose worksheet frames the table's
// cells, and not once the step has replaced the worksheet: undoing it brings the old one back whole.
bool noting() { return journal::recording() && !tableview::active() && !journal::worksheetWasReplaced(); }

template <typename T>
void note(Kind kind, uint32_t key, const T& value) {
    journal::note(kind, key, &value, int(sizeof value));
}

// value takes the entry's bytes, the entry value's old bytes.
template <typename T>
void exchangeValue(T& value, uint8_t* bytes) {
    T other;
    std::memcpy(&other, bytes, sizeof other);
    std::memcpy(bytes, &value, sizeof value);
    value = other;
}

void exchangePair(int& first, int& second, uint8_t* bytes) {
    Pair pair{first, second};
    exchangeValue(pair, bytes);
    first = pair.first;
    second = pair.second;
}

void exchangeWord(uint32_t key, uint8_t* bytes) {
    const int plane = int(key >> 16), index = int(key & 0xFFFF);
    uint32_t word = cellStoreRead(plane, index);
    exchangeValue(word, bytes);
    // The word's place had its nodes when the change was made, and nodes stay.
    bool written = cellStoreWrite(plane, index, word);
    PLEXO_ASSERT(written);
    (void)written;
}

void exchangeRecord(Handle record, uint8_t* bytes, int length) {
    uint8_t now[sizeof(FormulaRecord)];
    PLEXO_ASSERT(length > 0 && size_t(length) <= sizeof now);
    uint8_t* at = arena::ptr(record);
    std::memcpy(now, at, size_t(length));
    std::memcpy(at, bytes, size_t(length));
    std::memcpy(bytes, now, size_t(length));
}

void exchangeWorksheet(uint8_t* bytes) {
    WorksheetImage image{hd, cellStoreImage(), dictionary::image()};
    exchangeValue(image, bytes);
    hd = image.header;
    cellStoreRestore(image.store);
    dictionary::restore(image.dictionary);
}

void exchange(Kind kind, uint32_t key, uint8_t* bytes, int length) {
    switch (kind) {
        case Kind::CELL_WORD:
            exchangeWord(key, bytes);
            return;
        case Kind::RECORD:
            exchangeRecord(key, bytes, length);
            return;
        case Kind::SHAPE:
            exchangePair(hd.lineCount, hd.colCount, bytes);
            return;
        case Kind::DEFAULT_FORMAT:
            exchangePair(hd.defaultFormatKind, hd.defaultDecimals, bytes);
            return;
        case Kind::WORKSHEET:
            exchangeWorksheet(bytes);
            return;
        default:
            PLEXO_ASSERT(false);
            return;
    }
}

// The worksheet as the history left it: what it derives from its cells is made again.
HistoryStep afterwards(const journal::StepInfo& info) {
    const bool view = tableview::active();
    if (info.worksheet) {
        recomputeColumnStarts();
        resetIterator();
        hd.orderDirty = true;
        hd.namesDirty = true;
        if (!view) hd.changed = journal::worksheetChanged();
    }
    // Formulas may read what changed: a recalculation is due, but not in a view, which has none.
    if (!view && info.values) hd.recalcNeeded = true;
    if (view) (void)tableview::setDataWidths();  // a width that cannot be kept keeps its old one
    return HistoryStep{std::string(info.label), info.line, info.col};
}

}  // namespace

namespace history {

void noteWord(int plane, int index, uint32_t old) {
    // Col starts are worked out from the widths again after every undo and redo.
    if (plane == START_PLANE || !noting()) return;
    note(Kind::CELL_WORD, uint32_t(plane) << 16 | uint32_t(index), old);
    if (plane >= FIRST_CELL_PLANE) journal::touchWorksheet(index, plane - 2, true);
    else journal::touchWorksheet(0, 0, false);  // a col's width or format
}

void noteRecord(Handle word, int bytes, int line, int col) {
    if (word == 0 || !noting()) return;
    journal::note(Kind::RECORD, word, arena::ptr(word), bytes);
    // The flags alone, the record's first word, are a block format.
    journal::touchWorksheet(line, col, bytes > int(sizeof(uint16_t)));
}

void noteShape() {
    if (!noting()) return;
    note(Kind::SHAPE, 0, Pair{hd.lineCount, hd.colCount});
    journal::touchWorksheet(0, 0, false);
}

void noteDefaultFormat() {
    // A table view shows its numbers in the worksheet's default format: its change is undone there too.
    if (!journal::recording() || journal::worksheetWasReplaced()) return;
    note(Kind::DEFAULT_FORMAT, 0, Pair{hd.defaultFormatKind, hd.defaultDecimals});
    journal::touchWorksheet(0, 0, false);
}

void noteNewWorksheet() {
    if (!noting()) return;
    note(Kind::WORKSHEET, 0, WorksheetImage{hd, cellStoreImage(), dictionary::image()});
    journal::touchWorksheet(0, 0, true);
    journal::worksheetReplaced();
}

}  // namespace history

void startHistory() { journal::start(!tableview::active() && hd.changed, options::get().undoSteps); }

void endHistory() { journal::stop(); }

void openStep(int line, int col) { journal::openStep(line, col); }
void closeStep() { journal::closeStep(); }
void nameStep(std::string_view label) { journal::nameStep(label); }

void noteFormulaResult(int line, int col, const void* record, const void* before, int bytes) {
    if (!noting()) return;
    const Handle word = cellWord(line, col);
    if (word == 0 || arena::ptr(word) != record) return;
    journal::note(Kind::RECORD, word, before, bytes);
    // The worksheet changed, though no cell the user would look for: the step keeps its place.
    journal::touchWorksheet(0, 0, true);
}

bool canUndoStep() { return journal::canUndo(); }
bool canRedoStep() { return journal::canRedo(); }

// What is made again afterwards is made from the state the history brought back: no change of a step.
HistoryStep undoStep() {
    journal::StepInfo info = journal::undo(exchange);
    journal::Pause unrecorded;
    return afterwards(info);
}

HistoryStep redoStep() {
    journal::StepInfo info = journal::redo(exchange);
    journal::Pause unrecorded;
    return afterwards(info);
}

}  // namespace sheet
