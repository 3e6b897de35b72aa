// Cells as values (TB): how every layer above the model reads and stores cells. Each call names its cell
// (line, col), which the caller keeps in 1..lineCount, 1..colCount, and returns what it read or what
// became of the store: nothing is left behind for the caller to read afterwards. While a table view is
// active every call reads and writes the table's cell, as all cell access does (table_view.h); while
// the record preview is on, line 1 reads as the record (record_preview.h).
#pragma once
#include <cstdint>
#include <string_view>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/cell_ref.h"
#include "base/pstring.h"
#include "sheet/worksheet.h"

namespace sheet {

// A cell as read.
struct CellValue {
    // CellFlags (base/cell_flags.h): A000 for an empty cell; in a table view the read's kind.
    uint16_t flags = cell_flags::STRING_INPUT;
    bool stored = false;  // the worksheet holds something there (never in a table view)
    bool empty = true;    // nothing to show: an empty cell, or a text formula without a result
    double number = 0.0;  // a number's value, a number formula's result; 0 otherwise
    PString<72> text;     // a text, a text formula's result; empty otherwise

    bool isText() const { return (flags & cell_flags::STRING) != 0; }
    bool isFormula() const { return (flags & cell_flags::FORMULA) != 0; }
};

// What a cell is, without its contents (the cheap read): its flags and whether the worksheet holds it.
struct CellKind {
    uint16_t flags = cell_flags::STRING_INPUT;
    bool stored = false;
};

// What became of a store. REFUSED: the cell does not take it (a type that does not suit the cell, no
// INPUT, a table cell that takes no input, a formula key too long, a text equal to a formula's key);
// NO_MEMORY: the cell store or the dictionary had no room. Either way the cell keeps what it held, and
// nothing has been shown: telling the user is the caller's.
enum class StoreOutcome : uint8_t { STORED, REFUSED, NO_MEMORY };

// ---- Reading.

// The cell: an empty cell is empty with flags A000; a number gives its flags and value; a text its
// flags and the text; a formula its flags and its result (a text formula without a result is empty).
CellValue cellValue(int line, int col);
// Its flags and whether it is stored (A000 and not stored for an empty cell).
CellKind cellKind(int line, int col);
// The cell as the display shows it: cellValue with `text` the display text. A formula while formulas
// are shown (showValues off) gives its source cut to the col width, and its flags then read as STRING;
// a number its formatted text in the col width; a text itself.
CellValue shownCell(int line, int col);
// The source of the formula in the cell: its text with every reference printed against the cell's
// position. False (source empty) when the cell holds no formula.
[[nodiscard]] bool formulaSourceAt(int line, int col, PString<255>& source);

// ---- Storing. Each store sets what the header's change flags say it sets (worksheet_state.h).

// A number with the flags (STRING and FORMULA dropped) into the cell's number record, made when the cell
// is empty or holds a text or a formula. In a table view: into the table cell when it takes input.
[[nodiscard]] StoreOutcome storeNumberAt(int line, int col, double value, uint16_t flags = cell_flags::INPUT);
// A text (cut to 72 characters, trailing blanks dropped) with the flags (STRING set, FORMULA dropped);
// an empty text erases the cell. A text already in the dictionary keeps the flags it was first stored
// with. In a table view: into the table cell when it takes input.
[[nodiscard]] StoreOutcome storeTextAt(int line, int col, std::string_view text,
                                       uint16_t flags = cell_flags::STRING_INPUT);
// The general store, chosen by value.flags: STRING without FORMULA, storeTextAt; neither, storeNumberAt;
// FORMULA, the result of the formula already in the cell (its number or its text, as the formula
// decides; REFUSED when the cell holds no formula), which raises resultsStored. A value read with
// cellValue and changed stores back with the cell's own flags.
[[nodiscard]] StoreOutcome storeValueAt(int line, int col, const CellValue& value);
// Typed input, as cell entry stores it. Without autoFlag the cell's own flags apply; with it `flags` as
// prepared (the cell's flags at the start of editing, STRING cleared for an empty cell). A cell without
// INPUT refuses; a new cell with STRING clear under autoFlag becomes a number when the text reads as one
// (readNumber), else a text; a number cell refuses a text that is no number; a formula with INPUT keeps
// its formula and takes the typed value as its result (evaluating it is the caller's). Sets recalcNeeded
// whatever the outcome.
[[nodiscard]] StoreOutcome storeTypedText(int line, int col, std::string_view text, bool autoFlag,
                                          uint16_t flags = cell_flags::STRING_INPUT);
// The format bits (FORMAT_MASK) of a number or a number formula; an empty cell and any text cell refuse
// and keep their flags. Sets changed.
[[nodiscard]] StoreOutcome storeFormatAt(int line, int col, uint16_t format);
// A compiled formula with the flags (FORMULA set): its composed key interned with the code as data
// (REFUSED when the key would exceed 255 bytes or the code 400), then the formula record written, made
// when needed. While loading, a new formula cell gets the undefined value (or an empty text result);
// otherwise the record keeps its result. REFUSED in a table view, whose cells hold no formulas.
[[nodiscard]] StoreOutcome storeFormulaAt(int line, int col, uint16_t flags, std::string_view placeholderText,
                                          const CellRef* refs, int refCount, const uint8_t* code,
                                          int codeLength);
// The formula of a dictionary entry with other references (copies of a formula), as storeFormulaAt.
[[nodiscard]] StoreOutcome storeFormulaCopyAt(int line, int col, uint16_t flags, Handle entry,
                                              const CellRef* refs, int refCount);

// ---- The results of evaluation, into the record of the formula being evaluated (the evaluator holds
// it for the whole run; recalculation stores one result per formula cell).

// A number formula's result.
inline void storeNumberResult(FormulaRecord& record, double value) { record.result.value = value; }
// A text formula's result: the text interned, 0 for the empty text. NO_MEMORY, the record unchanged,
// when the dictionary cannot take it.
[[nodiscard]] StoreOutcome storeTextResult(FormulaRecord& record, std::string_view text);

}  // namespace sheet
