// The worksheet (TB): its life, col settings, cells, formula cells, the cell walk and cell names. One
// worksheet exists at a time. Its header is in worksheet_state.h, the bits of the cell flags in
// base/cell_flags.h; cells are read and stored as values through cell_values.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/arena.h"
#include "base/cell_ref.h"
#include "base/pstring.h"
#include "sheet/cell_store.h"
#include "sheet/worksheet_state.h"

namespace sheet {

constexpr int DEFAULT_LINES = 40;
constexpr int DEFAULT_COLS = 20;
constexpr int DEFAULT_WIDTH = 9;
constexpr int MAX_WIDTH = 72;
constexpr int MAX_FORMULA_KEY = 255;
constexpr int MAX_FORMULA_CODE = 400;

// ---- Formula cell record (one per formula cell, on the arena). The first word of every cell word's
// target is the cell's flags: number record, formula record and string dictionary entry alike.
struct FormulaRecord {
    uint16_t flags;       // CellFlags, FORMULA set
    uint16_t reserved;
    Handle formula;       // the formula's dictionary entry (composed key, compiled code as data)
    uint32_t saveLink;    // the file writer's chain to the next cell of the same formula; recalculation's chainLink
    uint32_t saveNumber;  // the cell number while the file is written; recalculation's visitCount
    // Number-valued formula: the last computed value. String-valued (STRING set): the low 32 bits hold
    // the dictionary handle of the result text, 0 = empty result.
    union {
        double value;
        Handle text;
    } result;
};
static_assert(sizeof(FormulaRecord) == 24, "a formula record takes two arena units");

// The formula record of a cell word that holds a formula (its flags have FORMULA).
FormulaRecord* formulaRecord(Handle cellWord);

// ---- Worksheet life.

// The model as at start-up, with no worksheet: header and register at their first values, no cell store,
// the cell walk at its start. For the program-state reset, after the arena has been emptied.
void resetWorksheet();

// Makes an empty worksheet of the given size: new cell store (the old cells are abandoned), every width 9,
// no col formats, the global default back to fixed with 0 decimals, a new string dictionary, showValues
// set, fileName cleared, orderDirty set; changed, recalcNeeded, namesDirty and resultsStored cleared.
// False only when the arena cannot hold the empty worksheet; it then has only the cols that got their
// widths (at least one), so that no col is ever without one.
[[nodiscard]] bool createWorksheet(int lines, int cols);
// Counts the worksheets createWorksheet made (loads too), never reset: a macro tells by it that the
// worksheet it runs in was replaced.
uint32_t worksheetGeneration();
// A new worksheet for the current work mode: 40 lines and 20 cols; in the dimension-definition mode
// 40 lines and 3 cols of widths 2, 32 and 12, col 3 fixed with 4 decimals.
[[nodiscard]] bool createNewWorksheet();
// The new dimension worksheet, whatever the work mode.
[[nodiscard]] bool createDimensionWorksheet();

// Largest line and col counts a worksheet of the current shape may grow to: min(65535 div colCount, 9999)
// and min(65535 div lineCount, 9999).
int maxLines();
int maxCols();

// Cell numbers: (line - 1) * colCount + col, from 1.
int32_t cellNumber(int line, int col);
void cellPosition(int32_t number, int& line, int& col);

// ---- Columns. Callers keep cols in 1..colCount (+1 for columnStart); a write outside is checked in
// test builds, a read beyond finds what a deletion left there.
int columnWidth(int col);
int columnStart(int col);
uint16_t columnFormat(int col);
// The raw setters below change no flag: the loader uses them on a worksheet it has just made. setWidths
// is the command's form and sets changed.
// Sets one col's width without recomputing the starts (for the file loader, which recomputes once).
[[nodiscard]] bool setColumnWidth(int col, int width);
[[nodiscard]] bool setColumnFormat(int col, uint16_t format);
// ColumnStart(1) = 0, ColumnStart(c) = ColumnStart(c - 1) + ColumnWidth(c - 1) for c = 2..colCount + 1.
void recomputeColumnStarts();
// Sets the width of cols c1..c2 and recomputes the starts.
void setWidths(int c1, int c2, int width);

// ---- Cells. Callers keep positions in 1..lineCount, 1..colCount (a write outside is checked in test
// builds; a read beyond the last line or col finds what a shrinking command left there: nothing).

// The raw cell word at a position (the worksheet-file writer threads its chains through these).
Handle cellWord(int line, int col);
[[nodiscard]] bool setCellWord(int line, int col, Handle word);

// The number cellValue gives for the cell at (line, col), read without a copy of its text (a formula's
// number references: recalculation reads one for every reference).
double referencedNumber(int line, int col);
// Writes 0 into the cell slot.
void eraseCell(int line, int col);

// ---- Formulas.

// Composes the dictionary key of a formula: the length of the placeholder text, the text, then each
// CellRef as three little-endian words. False when it would exceed 255 bytes.
[[nodiscard]] bool composeFormulaKey(std::string_view placeholderText, const CellRef* refs, int refCount,
                                     PString<255>& key);
// What a formula dictionary entry holds.
std::string_view formulaPlaceholderText(Handle entry);
int formulaRefCount(Handle entry);
CellRef formulaRef(Handle entry, int index);  // index from 0
// Every reference of the entry, at most `max`, decoded in one pass into `out`; returns how many.
int formulaRefs(Handle entry, CellRef* out, int max);
struct FormulaCode {
    const uint8_t* bytes;
    int length;
};
FormulaCode formulaCode(Handle entry);

// Reads a whole text as a number: blanks around it are dropped; only "-", ".", digits and, from the
// second character on, "e" or "E" may appear, and the conversion must take all of it. "+5" does not read.
[[nodiscard]] bool readNumber(std::string_view text, double& value);

// ---- Walking the cells in row-major order (col fastest).

// The next non-empty cell after (line, col), moved into line and col; false at the end. Touches neither the
// register nor the model's own walk, so it may run inside one.
bool nextNonEmptyCell(int& line, int& col);

// Renders cols a..b of the line as text of at most n characters into out: each col sits at its offset
// ColumnStart(col) - ColumnStart(a), stopping at the first col whose offset reaches n; non-empty cells
// give their display text, cut at n; the result ends after the last non-empty cell's text. With
// lineEndsAsBlanks, each line end inside a text counts as one blank (for a line of a text file).
void lineText(int line, int a, int b, int n, std::string& out, bool lineEndsAsBlanks = false);

// ---- Cell names: the texts of constant string cells.

// Rebuilds the names index now (the file writer does after every save) and clears namesDirty.
void rebuildNamesIndex();
// Rebuilds it when namesDirty is set and no macro is being replayed (the replay hook says).
void refreshNamesIndex();

enum class NameOutcome : uint8_t { NOT_FOUND, DUPLICATE, FOUND };
struct NameResult {
    NameOutcome outcome = NameOutcome::NOT_FOUND;
    int line = 0;  // the named cell, when found
    int col = 0;
    bool found() const { return outcome == NameOutcome::FOUND; }
};
// Finds the one constant string cell holding the name (its trailing blanks dropped), after
// refreshNamesIndex. Moves neither the register nor the cursor; a failure is the caller's to show
// (nameMessage).
[[nodiscard]] NameResult findName(std::string_view name);
// The message of a failed look-up: name: "NAME" not found / name: "NAME" duplicate exists.
std::string nameMessage(std::string_view name, NameOutcome outcome);
// findName for callers below the console (the cell functions of formulas): a failure's message is shown
// at once through the message hook.
[[nodiscard]] NameResult findNameShowing(std::string_view name);
// True when the name without its trailing blanks is a key of the string dictionary.
bool nameExists(std::string_view name);


// ---- The model's way up, installed by the shell at start-up; without them no macro counts as running
// and findNameShowing stays silent.
struct ModelHooks {
    bool (*macroRunning)() = nullptr;  // a macro is being replayed
    void (*showMessage)(std::string_view text) = nullptr;
};
void setModelHooks(const ModelHooks& hooks);

}  // namespace sheet
