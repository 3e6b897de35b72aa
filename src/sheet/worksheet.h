// The worksheet (TB): its life, col settings, cells, formula cells, the cell walk and cell names. One
// worksheet exists at a time. Its header and the current-cell register (read through header() and reg())
// are in worksheet_state.h, the bits of the cell flags in base/cell_flags.h.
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

// The formula record of a cell word that holds a formula (curFlags has FORMULA).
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

// Fills the register for (curLine, curCol): curWidth; curValue 0 and curText empty by default; empty cell:
// curEmpty, curFlags A000; number: curFlags, curValue; string: curFlags, curText; formula: curFlags and
// curValue or curText from its result (an empty text result sets curEmpty).
void loadCell();
// Sets curWord and curFlags only (A000 for an empty cell).
void loadFlags();
// The number loadCell would put in curValue for the cell at (line, col), read without touching the
// register (a formula's number references).
double referencedNumber(int line, int col);
// The register moved to (line, col), then loadCell, loadFlags or cellText.
void loadCellAt(int line, int col);
void loadFlagsAt(int line, int col);
void cellTextAt(int line, int col);
// Writes curValue with curFlags into the cell's number record, making one when the cell is empty or
// holds a string (or a formula). False when memory ran out: the cell keeps its previous content.
[[nodiscard]] bool storeNumber();
// Removes trailing blanks from curText; an empty text erases the cell; otherwise interns the text with
// curFlags and stores the entry in the cell (an existing entry keeps its flags). False when memory ran out.
[[nodiscard]] bool storeString();
// The general store, chosen by curFlags: STRING without FORMULA, storeString; neither, storeNumber;
// FORMULA: the result goes into the formula record (curValue, or curText interned, 0 for empty text) and
// resultsStored is raised. False when nothing could be stored.
[[nodiscard]] bool storeCell();
// Writes curFlags into the cell's own record (number or formula record); a string cell or an empty cell
// is left alone (false). Used by the block format command.
[[nodiscard]] bool storeFlags();
// Writes 0 into the cell slot.
void eraseCell(int line, int col);

// ---- Formulas.

// Composes the dictionary key of a formula: the length of the placeholder text, the text, then each
// CellRef as three little-endian words. False when it would exceed 255 bytes.
[[nodiscard]] bool composeFormulaKey(std::string_view placeholderText, const CellRef* refs, int refCount,
                                     PString<255>& key);
// Stores a compiled formula at (curLine, curCol) with curFlags: composes its key (false when too long),
// interns it with the code as data, and writes the formula record, making one when needed. While
// `loading` is set a new formula cell gets an undefined value (or an empty text result); otherwise the
// record keeps its previous result. False, with the cell unchanged, when memory ran out.
[[nodiscard]] bool storeFormula(std::string_view placeholderText, const CellRef* refs, int refCount,
                                const uint8_t* code, int codeLength);
// The same with a key already composed (the file loader and the modify commands).
[[nodiscard]] bool storeFormulaKey(std::string_view composedKey, const uint8_t* code, int codeLength);
// The same with the formula entry already in the dictionary (the loader's further cells of one entry).
[[nodiscard]] bool storeFormulaEntry(Handle entry);
// Stores the formula of a dictionary entry, with other references, at (curLine, curCol) with curFlags
// (the moves and copies of the modify commands).
[[nodiscard]] bool storeFormulaWithRefs(Handle entry, const CellRef* refs, int refCount);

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

// Rebuilds the source of the formula cell at (curLine, curCol) into formulaText: the stored text with
// every "#" or "$" outside single-quoted text replaced by the printed form of the next reference,
// resolved against the cell's position. False (formulaText empty) when the cell holds no formula.
[[nodiscard]] bool formulaSource();

// loadCell, then the display text in curText: a formula while showValues is false gives its source cut
// to curWidth (curFlags then reads as STRING); a number-valued cell its formatted number; a string itself.
void cellText();

// Reads a whole text as a number: blanks around it are dropped; only "-", ".", digits and, from the
// second character on, "e" or "E" may appear, and the conversion must take all of it. "+5" does not read.
[[nodiscard]] bool readNumber(std::string_view text, double& value);

// Stores typed text from curText into (curLine, curCol). Without autoFlag the cell's own flags are used;
// with it the caller's curFlags as prepared. A new cell with STRING clear under autoFlag becomes a number
// when the text reads as one, else a string; a number cell refuses text that is not a number; a cell
// without INPUT refuses. A formula that has INPUT keeps its formula and takes the value as its result
// (storeCell); evaluating it is the caller's. Sets recalcNeeded. False when refused or not stored.
[[nodiscard]] bool acceptText(bool autoFlag);

// ---- Walking the cells in row-major order (col fastest).

// Sets the iterator to line 1, col 0.
void resetIterator();
// Advances to the next non-empty cell, sets curLine, curCol, curWord and curFlags; false at the end.
bool nextCell();
// The next non-empty cell after (line, col), moved into line and col; false at the end. Touches neither the
// register nor the nextCell walk, so it may run inside one.
bool nextNonEmptyCell(int& line, int& col);

// Renders cols a..b of the line as text of at most n characters into out: each col sits at its offset
// ColumnStart(col) - ColumnStart(a), stopping at the first col whose offset reaches n; non-empty cells
// give their display text, cut at n; the result ends after the last non-empty cell's text. With
// lineEndsAsBlanks, each line end inside a text counts as one blank (for a line of a text file). Uses the
// register.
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
