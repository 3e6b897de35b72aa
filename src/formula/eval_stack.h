// Evaluation stack and context (EV): what the evaluator shares with the function library.
#pragma once
#include <cstdint>

#include "base/pstring.h"
#include "sheet/block_walk.h"

namespace formula {

constexpr int STACK_SLOTS = 30;
constexpr int TEXT_CAPACITY = 72;
using ValueText = PString<TEXT_CAPACITY>;

// One slot; an operation uses the field of the kind of value it pushed.
struct StackSlot {
    double number = 0;
    ValueText text;
    bool truth = false;
};

// The cells of a block argument, corners sorted; an invalid block visits no cell.
struct Block {
    int line1 = 0, col1 = 0, line2 = 0, col2 = 0;
    bool invalid = false;
};

// The formula cell being evaluated: base of relative references, of lin/col with an empty name and
// of the col width centr/right use.
int evalLine();
int evalCol();

// Takes the next block argument from the reference list (one record, or two when the first is a block
// corner). False when the list is exhausted: the code does not match its references.
[[nodiscard]] bool takeBlock(Block& b);

// x to the power y as "^" computes it: exp(y * ln x) with the extended intermediate precision of the
// arithmetic, so 2^3^2 is exactly 64 (0^0 is a not-a-number, an undefined base gives the undefined value).
// A negative x with a whole y takes its sign from the parity of y ((-2)^2 is 4); with any other y it
// gives a not-a-number. The results of recent arguments are kept: asked again, a power costs a look-up.
double power(double x, double y);

// Outcome of one function routine.
enum class Outcome { DONE, ERROR, UNKNOWN };

// The routines of each family. `a` points at the first argument slot (a[0] is a1); `r` is the slot that
// receives the result, which is a[0] whenever there are arguments on the stack, so a routine reads
// all its arguments before it writes `r`. UNKNOWN: the code is not of this family.
namespace functions {
Outcome mathematics(uint8_t code, const StackSlot* a, StackSlot& r);
Outcome text(uint8_t code, const StackSlot* a, StackSlot& r);
Outcome finance(uint8_t code, const StackSlot* a, StackSlot& r);
Outcome dates(uint8_t code, const StackSlot* a, StackSlot& r);
Outcome cells(uint8_t code, const StackSlot* a, StackSlot& r);
Outcome dimensions(uint8_t code, const StackSlot* a, StackSlot& r);

// The seed of rand, 7 when the program starts (resetRandom puts it back).
void seedRandom(uint16_t seed);
void resetRandom();
}  // namespace functions

// Calls visit(number, isText) for the cells of the block, line by line and col by col within a line;
// text and empty cells give 0 with isText set. Stops early when visit returns false. The cells are read
// straight from the worksheet's cell store (a table view's from the table).
template <typename Visit>
void visitBlock(const Block& b, Visit visit) {
    if (b.invalid) return;
    sheet::forEachBlockCell(b.line1, b.col1, b.line2, b.col2, visit);
}

// Calls step(cells, n) for the cells of the block in the same order, in runs of up to sheet::BLOCK_RUN:
// the form of the walk for a function's own tight loop.
template <typename Step>
void visitBlockRuns(const Block& b, Step step) {
    if (b.invalid) return;
    sheet::BlockWalk w;
    sheet::startBlockWalk(w, b.line1, b.col1, b.line2, b.col2);
    for (int n; (n = sheet::nextBlockCells(w)) > 0;) step(w.cells, n);
}

}  // namespace formula
