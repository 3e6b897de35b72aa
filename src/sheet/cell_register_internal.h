// The current-cell register (TB): the model's working record of one cell, and its operations for the
// model's own files: setting its fields, the reads that fill it, the stores that take what it holds, and
// the cell walk. cell_values.h is built on them; layers above the model read and store cells through
// cell_values.h alone.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/cell_ref.h"
#include "base/pstring.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet_state.h"

namespace sheet {

struct CellRegister {
    int curLine = 1;
    int curCol = 1;
    Handle curWord = 0;           // the cell word at (curLine, curCol): record or dictionary entry, 0 = empty
    uint16_t curFlags = cell_flags::STRING_INPUT;  // the cell's flags (base/cell_flags.h)
    bool curEmpty = true;         // empty cell, or a string formula without a result
    double curValue = 0.0;
    PString<72> curText;          // text value, or the display text after cellText
    int curWidth = 0;             // width of curCol
    PString<255> formulaText;     // formula source: rebuilt by formulaSource, or given to the compiler
};

const CellRegister& reg();

// Positions are the caller's to keep in 1..lineCount, 1..colCount before a cell operation uses them.
void moveTo(int line, int col);

// Fills the register for (curLine, curCol): curWidth; curValue 0 and curText empty by default; empty cell:
// curEmpty, curFlags A000; number: curFlags, curValue; string: curFlags, curText; formula: curFlags and
// curValue or curText from its result (an empty text result sets curEmpty).
void loadCell();
// The register moved to (line, col), then loadCell.
void loadCellAt(int line, int col);
// loadCell, then the display text in curText: a formula while showValues is false gives its source cut
// to curWidth (curFlags then reads as STRING); a number-valued cell its formatted number; a string itself.
void cellText();

void setCurFlags(uint16_t flags);
void setCurValue(double value);
void setCurText(std::string_view text);      // cut to 72 characters
void setFormulaText(std::string_view text);  // cut to 255 characters
template <int C>
void setCurText(const PString<C>& text) { setCurText(text.view()); }
template <int C>
void setFormulaText(const PString<C>& text) { setFormulaText(text.view()); }

// Sets curWord and curFlags only (A000 for an empty cell); in a table view the whole cell, as loadCell.
void loadFlags();
// The register moved to (line, col), then loadFlags or cellText.
void loadFlagsAt(int line, int col);
void cellTextAt(int line, int col);

// Writes curValue with curFlags into the cell's number record, making one when the cell is empty or
// holds a string (or a formula). NO_MEMORY leaves the cell with its previous content.
[[nodiscard]] StoreOutcome storeNumber();
// Removes trailing blanks from curText; an empty text erases the cell; otherwise interns the text with
// curFlags and stores the entry in the cell (an existing entry keeps its flags). REFUSED for a text whose
// bytes are a formula's key.
[[nodiscard]] StoreOutcome storeString();
// The general store, chosen by curFlags: STRING without FORMULA, storeString; neither, storeNumber;
// FORMULA: the result goes into the formula record (curValue, or curText interned, 0 for empty text) and
// resultsStored is raised; REFUSED when the cell holds no formula.
[[nodiscard]] StoreOutcome storeCell();
// Stores typed text from curText into (curLine, curCol), as storeTypedText; without autoFlag curFlags
// becomes the cell's own flags.
[[nodiscard]] StoreOutcome acceptText(bool autoFlag);

// Stores a compiled formula at (curLine, curCol) with curFlags, as storeFormulaAt.
[[nodiscard]] StoreOutcome storeFormula(std::string_view placeholderText, const CellRef* refs, int refCount,
                                        const uint8_t* code, int codeLength);
// The same with a key already composed (the file loader).
[[nodiscard]] StoreOutcome storeFormulaKey(std::string_view composedKey, const uint8_t* code, int codeLength);
// The same with the formula entry already in the dictionary (the loader's further cells of one entry).
[[nodiscard]] StoreOutcome storeFormulaEntry(Handle entry);
// Stores the formula of a dictionary entry, with other references, at (curLine, curCol) with curFlags
// (the moves and copies of the modify commands).
[[nodiscard]] StoreOutcome storeFormulaWithRefs(Handle entry, const CellRef* refs, int refCount);

// Rebuilds the source of the formula cell at (curLine, curCol) into formulaText (see formulaSourceAt).
[[nodiscard]] bool formulaSource();
// The same for the cell at (line, col), into source; the register is not touched.
[[nodiscard]] bool formulaSourceOf(int line, int col, PString<255>& source);

// ---- The pieces of a read, shared by the register's reads and the value reads of cell_values.h (the
// records' layout and flagsOf are in worksheet_internal.h).

// What the stored word with its flags holds: a number's value into number, a text into text, a formula's
// result into one of them (a text formula without a result sets empty). The other fields are left alone.
void readContents(Handle word, uint16_t flags, double& number, PString<72>& text, bool& empty);
// The display text of the contents read at (line, col), in the col's width (looked up when width is
// below 0): a formula while formulas are shown gives its source (and flags gain STRING), a number its
// formatted text, a text itself.
void showContents(int line, int col, int width, uint16_t& flags, double number, PString<72>& text);

// ---- Walking the cells in row-major order (col fastest).

// Sets the iterator to line 1, col 0.
void resetIterator();
// Advances to the next non-empty cell, sets curLine, curCol, curWord and curFlags; false at the end.
bool nextCell();

}  // namespace sheet
