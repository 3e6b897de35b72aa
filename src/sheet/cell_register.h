// The current-cell register (TB): the model's working record of one cell. Layers above the model read and
// store cells through cell_values.h; the model's own files work the register through
// cell_register_internal.h. What stays here is what the block walk and the cell functions of the formula
// layer still read, until they read the cell store through a block walk of the model's own: the register
// itself, moving it, and loading a cell or its display text into it.
#pragma once
#include <cstdint>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/pstring.h"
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

}  // namespace sheet
