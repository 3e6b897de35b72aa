// Function library (EV): block statistics and lookups, which read other cells.
#include <cmath>

#include "base/values.h"
#include "formula/eval_stack.h"
#include "formula/function_table.h"
#include "sheet/worksheet.h"

namespace formula::functions {

namespace {

constexpr double START_MAX = -1E306;
constexpr double START_MIN = 1E306;

struct Statistics {
    double sum = 0;
    // The sums behind var, held with the 64-bit mantissa of intermediate results.
    long double sumWide = 0, squares = 0;
    double count = 0;  // cells that are not text cells
    double max = START_MAX, min = START_MIN;
};

Statistics statistics(const Block& b) {
    Statistics s;
    visitBlock(b, [&](double v, bool isText) {
        s.sum += v;
        s.sumWide += v;
        s.squares += static_cast<long double>(v) * v;
        if (!isText) {
            s.count += 1;
            if (values::compare(v, s.max, values::Relation::GT)) s.max = v;
            if (values::compare(v, s.min, values::Relation::LT)) s.min = v;
        }
        return true;
    });
    return s;
}

double blockFunction(uint8_t code, const Block& b) {
    if (b.invalid) return values::UNDEFINED;
    Statistics s = statistics(b);
    long double n = s.count;
    double var = double((n * s.squares - s.sumWide * s.sumWide) / (n * n));
    // (n S2 - S S) / n^2 is never negative for real numbers; rounding can take it just below 0 when
    // the numbers are all alike, and stddv would then be a not-a-number instead of 0.
    if (var < 0) var = 0;
    switch (code) {
        case FN_SUM: return s.sum;
        case FN_CNT: return s.count;
        case FN_AVG: return s.sum / s.count;
        case FN_MAX: return s.max;
        case FN_MIN: return s.min;
        case FN_VAR: return var;
        default: return std::sqrt(var);  // stddv
    }
}

// The first cell of the block's only line (or else of its first col) whose number is at least x; its
// absolute col (or line) number.
double look(double x, const Block& b) {
    if (b.invalid) return values::UNDEFINED;
    Block scan = b;
    bool acrossLine = b.line1 == b.line2;
    if (!acrossLine) scan.col2 = scan.col1;
    double found = values::UNDEFINED;
    visitBlock(scan, [&](double v, bool) {
        if (!values::compare(v, x, values::Relation::GE)) return true;
        found = acrossLine ? sheet::reg().curCol : sheet::reg().curLine;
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
            sheet::moveTo(line, col);
            if (code == FN_NCELL) {
                sheet::loadCell();
                r.number = sheet::reg().curValue;
            } else {
                sheet::cellText();
                r.text = sheet::reg().curText;
            }
            break;
        }
        default: return Outcome::UNKNOWN;
    }
    return Outcome::DONE;
}

}  // namespace formula::functions
