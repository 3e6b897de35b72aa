// Function library (EV): block statistics and lookups, which read other cells.
//
// Each block statistic has its own loop over the block's cells in visiting order: sum and avg add in
// double, cnt counts, max and min compare, and only var and stddv carry the wide sums they need.
#include <cmath>

#include "base/values.h"
#include "formula/eval_stack.h"
#include "formula/function_table.h"
#include "sheet/block_walk.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"

namespace formula::functions {

namespace {

constexpr double START_MAX = -1E306;
constexpr double START_MIN = 1E306;

// The numbers of all cells added in visiting order (text and empty cells add 0).
double sum(const Block& b) {
    double s = 0;
    visitBlockRuns(b, [&](const sheet::BlockCell* c, int n) {
        for (int i = 0; i < n; ++i) s += c[i].number;
    });
    return s;
}

// The cells that are not text cells.
double count(const Block& b) {
    int64_t k = 0;
    visitBlockRuns(b, [&](const sheet::BlockCell* c, int n) {
        for (int i = 0; i < n; ++i) k += c[i].text ? 0 : 1;
    });
    return double(k);
}

double average(const Block& b) {
    double s = 0;
    int64_t k = 0;
    visitBlockRuns(b, [&](const sheet::BlockCell* c, int n) {
        for (int i = 0; i < n; ++i) {
            s += c[i].number;
            k += c[i].text ? 0 : 1;
        }
    });
    return s / double(k);
}

// From `start`, the number that wins every comparison by `rel` among the non-text cells; a number
// takes the place only when the comparison rule says so, so undefined cells never do.
double extreme(const Block& b, double start, values::Relation rel) {
    double best = start;
    visitBlockRuns(b, [&](const sheet::BlockCell* c, int n) {
        for (int i = 0; i < n; ++i)
            if (!c[i].text && values::compare(c[i].number, best, rel)) best = c[i].number;
    });
    return best;
}

// (n S2 - S S) / n^2, the sums held with the 64-bit mantissa of intermediate results.
double variance(const Block& b) {
    long double s = 0, squares = 0;
    int64_t k = 0;
    visitBlockRuns(b, [&](const sheet::BlockCell* c, int n) {
        for (int i = 0; i < n; ++i) {
            const long double v = c[i].number;
            s += v;
            squares += v * v;
            k += c[i].text ? 0 : 1;
        }
    });
    const long double count = double(k);
    double var = double((count * squares - s * s) / (count * count));
    // (n S2 - S S) / n^2 is never negative for real numbers; rounding can take it just below 0 when
    // the numbers are all alike, and stddv would then be a not-a-number instead of 0.
    return var < 0 ? 0 : var;
}

double blockFunction(uint8_t code, const Block& b) {
    if (b.invalid) return values::UNDEFINED;
    switch (code) {
        case FN_SUM:
            return sum(b);
        case FN_CNT:
            return count(b);
        case FN_AVG:
            return average(b);
        case FN_MAX:
            return extreme(b, START_MAX, values::Relation::GT);
        case FN_MIN:
            return extreme(b, START_MIN, values::Relation::LT);
        case FN_VAR:
            return variance(b);
        default:
            return std::sqrt(variance(b));  // stddv
    }
}

// The first cell of the block's only line (or else of its first col) whose number is at least x; its
// absolute col (or line) number.
double look(double x, const Block& b) {
    if (b.invalid) return values::UNDEFINED;
    Block scan = b;
    const bool acrossLine = b.line1 == b.line2;
    if (!acrossLine) scan.col2 = scan.col1;
    double found = values::UNDEFINED;
    int k = 0;
    visitBlock(scan, [&](double v, bool) {
        if (!values::compare(v, x, values::Relation::GE)) {
            ++k;
            return true;
        }
        found = acrossLine ? b.col1 + k : b.line1 + k;
        return false;
    });
    return found;
}

bool insideWorksheet(int line, int col) {
    return line >= 1 && line <= sheet::header().lineCount && col >= 1 && col <= sheet::header().colCount;
}

}  // namespace

Outcome cells(uint8_t code, const StackSlot* a, StackSlot& r) {
    switch (code) {
        case FN_SUM:
        case FN_CNT:
        case FN_AVG:
        case FN_MAX:
        case FN_MIN:
        case FN_VAR:
        case FN_STDDV: {
            Block b;
            if (!takeBlock(b)) return Outcome::ERROR;
            r.number = blockFunction(code, b);
            break;
        }
        case FN_LOOK: {
            double x = a[0].number;
            Block b;
            if (!takeBlock(b)) return Outcome::ERROR;
            r.number = look(x, b);
            break;
        }
        case FN_COL:
        case FN_LIN: {
            // An empty name is the formula cell itself; findName reports a missing or doubled name.
            if (a[0].text.empty()) {
                r.number = code == FN_COL ? evalCol() : evalLine();
                break;
            }
            sheet::NameResult named = sheet::findNameShowing(a[0].text.view());
            if (!named.found()) return Outcome::ERROR;
            r.number = code == FN_COL ? named.col : named.line;
            break;
        }
        case FN_NCELL:
        case FN_SCELL: {
            int line = values::toInt16(a[0].number);
            int col = values::toInt16(a[1].number);
            if (!insideWorksheet(line, col)) return Outcome::ERROR;
            if (code == FN_NCELL) r.number = sheet::referencedNumber(line, col);
            else r.text = sheet::shownCell(line, col).text;
            break;
        }
        default: return Outcome::UNKNOWN;
    }
    return Outcome::DONE;
}

}  // namespace formula::functions
