// Function library (EV): finance. Rates are per period, as fractions.
#include <cmath>

#include "base/values.h"
#include "formula/eval_stack.h"
#include "formula/function_table.h"

namespace formula::functions {

namespace {

double npv(double rate, const Block& b) {
    double sum = 0;
    int i = 0;
    visitBlock(b, [&](double v, bool) {
        ++i;
        sum += v / power(1 + rate, i);
        return true;
    });
    return sum;
}

bool negative(double v) { return values::compare(v, 0, values::Relation::LT); }

// The rate between 0 and the guess at which the net present value is 0, by bisection. It stops when
// the interval is relatively small. A root at 0 (flows adding up to 0, the guess giving a negative
// value) never gets the interval relatively small: hi only halves towards 0. The rate enters every
// discount factor as 1 + r, so once the midpoint leaves 1 + mid at 1 the interval holds nothing
// distinguishable from 0 and the answer is 0. Halving that no longer moves an end stops it too (an
// undefined or infinite guess never starts).
double irr(double guess, const Block& b) {
    if (values::isUndefined(guess)) return values::UNDEFINED;
    double hi = guess, lo = 0;
    double fLo = npv(lo, b);
    if (negative(npv(hi, b)) == negative(fLo)) return values::UNDEFINED;
    for (;;) {
        double mid = (hi + lo) / 2;
        if (1 + mid == 1) return 0.0;
        if (mid == lo || mid == hi) return hi;
        double fMid = npv(mid, b);
        if (negative(fLo) == negative(fMid)) {
            lo = mid;
            fLo = fMid;
        } else {
            hi = mid;
        }
        if (values::compare((hi - lo) / hi, 1E-7, values::Relation::LT)) return hi;
    }
}

}  // namespace

Outcome finance(uint8_t code, const StackSlot* a, StackSlot& r) {
    switch (code) {
        case FN_FV: {
            double p = a[0].number, rate = a[1].number, n = a[2].number;
            r.number = p * (power(1 + rate, n) - 1) / rate;
            break;
        }
        case FN_PV: {
            double p = a[0].number, rate = a[1].number, n = a[2].number;
            r.number = p * (1 - power(1 + rate, -n)) / rate;
            break;
        }
        case FN_PAYMT: {
            double p = a[0].number, rate = a[1].number, n = a[2].number;
            r.number = p * rate / (1 - power(1 + rate, -n));
            break;
        }
        case FN_NPV:
        case FN_IRR: {
            double x = a[0].number;
            Block b;
            if (!takeBlock(b)) return Outcome::ERROR;
            if (b.invalid)
                r.number = values::UNDEFINED;
            else
                r.number = code == FN_NPV ? npv(x, b) : irr(x, b);
            break;
        }
        default: return Outcome::UNKNOWN;
    }
    return Outcome::DONE;
}

}  // namespace formula::functions
