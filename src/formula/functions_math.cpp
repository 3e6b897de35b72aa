// Function library (EV): mathematics, trigonometry and the functions without a family.
#include <cmath>

#include "base/arena.h"
#include "base/values.h"
#include "formula/eval_stack.h"
#include "formula/function_table.h"

namespace formula::functions {

namespace {

constexpr double INT_LIMIT = 16000000.0;

// The generator of rand: a linear congruence on 16 bits, started from the same seed in every run.
struct RandomState {
    uint16_t randomSeed = 7;
    void reset() { *this = RandomState(); }
};

RandomState generator;

bool greater(double a, double b) { return values::compare(a, b, values::Relation::GT); }
bool less(double a, double b) { return values::compare(a, b, values::Relation::LT); }

}  // namespace

void seedRandom(uint16_t seed) { generator.randomSeed = seed; }
void resetRandom() { generator.reset(); }

Outcome mathematics(uint8_t code, const StackSlot* a, StackSlot& r) {
    const double x = a[0].number;
    switch (code) {
        case FN_ABS: r.number = std::fabs(x); break;
        case FN_EXP: r.number = std::exp(x); break;
        case FN_LN: r.number = std::log(x); break;
        case FN_SQRT: r.number = std::sqrt(x); break;
        // The base-10 logarithm of the library, exact at powers of ten: ln(x) / ln(10) gives log(1000)
        // as 2.9999999999999996, and int(log(1000)) as 2.
        case FN_LOG:
            r.number = std::log10(x);
            break;
        case FN_INT: r.number = greater(x, INT_LIMIT) ? values::UNDEFINED : std::trunc(x); break;
        case FN_ROUND:
            r.number = greater(x, INT_LIMIT) ? values::UNDEFINED : double(values::toInt32(x));
            break;
        case FN_MOD: {
            int32_t n = values::toInt32(x);
            int32_t d = values::toInt32(a[1].number);
            // The remainder takes the sign of the dividend; a zero divisor has no remainder.
            if (d == 0)
                r.number = values::UNDEFINED;
            else
                r.number = d == -1 ? 0.0 : double(n % d);
            break;
        }
        case FN_SIGN: r.number = greater(x, 0) ? 1.0 : less(x, 0) ? -1.0 : x; break;
        case FN_SIN: r.number = std::sin(x); break;
        case FN_COS: r.number = std::cos(x); break;
        case FN_ATAN: r.number = std::atan(x); break;
        case FN_TAN: r.number = std::sin(x) / std::cos(x); break;
        // Both come from atan of a square root, so neither is ever negative.
        case FN_ASIN: r.number = std::atan(std::sqrt(x * x / (1 - x * x))); break;
        case FN_ACOS: r.number = std::atan(std::sqrt((1 - x * x) / (x * x))); break;
        case FN_ISUND: r.number = values::isUndefined(x) ? 1.0 : 0.0; break;
        case FN_UNDEF: r.number = values::UNDEFINED; break;
        case FN_RAND:
            generator.randomSeed = uint16_t(generator.randomSeed * 26133u + 17u);
            r.number = generator.randomSeed * 1.5259E-5;
            break;
        case FN_MEM: r.number = double(arena::freeKB()); break;
        case FN_IF: r.number = a[0].truth ? a[1].number : a[2].number; break;
        case FN_IF_TEXT: {
            ValueText t = a[0].truth ? a[1].text : a[2].text;
            r.text = t;
            break;
        }
        default: return Outcome::UNKNOWN;
    }
    return Outcome::DONE;
}

}  // namespace formula::functions
