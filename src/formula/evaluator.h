// Evaluator (EV): runs the code of one formula cell on a value stack and stores its result.
#pragma once
#include <cstdint>

namespace sheet {
struct FormulaRecord;
}

namespace formula {

// Puts the evaluator back as the program starts: no formula cell loaded, table writes off, the seed of
// rand 7.
void resetEvaluator();

// Whether the table stores of ">>" formulas happen. The recalculate command and the record import turn
// them on; formula entry, formula copies and the recalculation after a load turn them off.
void setTableWrites(bool enabled);
bool tableWritesEnabled();

// Whether every run since startRepeatCheck read nothing but its code, its references and the cells of
// its blocks (no table, no function that is not repeatable): run again on the same cells, each would
// give the same result.
void startRepeatCheck();
bool runsRepeatable();

// Makes the formula cell at (line, col) the one to evaluate: its record, code and references, reference
// index 0. False when the cell holds no formula.
[[nodiscard]] bool loadFormulaContext(int line, int col);
// The same for a formula record the caller has already found at (line, col).
void loadFormulaRecord(int line, int col, sheet::FormulaRecord* record);

// Runs the code of the cell set by loadFormulaContext and stores the result in its record, the table
// references' once-per-cell messages let show again first. With
// pushOwnValue the cell's current value is on the stack first (the value just typed into a table-linked
// cell). Failures become the error result (the undefined number or "*ERR*"); nothing is shown.
void evaluateFormula(bool pushOwnValue);

// True while a formula cell is being evaluated: a message shown then is that formula's.
bool evaluating();

// Loads the formula cell at (line, col), lets the table messages show again and evaluates it, pushing its
// own value when allowStoreOfOwnValue is set and the cell has INPUT. Does nothing for a cell without a
// formula.
void evaluateCell(int line, int col, bool allowStoreOfOwnValue);

}  // namespace formula
