// Function library (EV): element names and indexes of dimensions.
#include "formula/eval_stack.h"
#include "formula/function_table.h"

namespace formula::functions {

// No dimension can be loaded from a formula yet, so each function gives its answer for a dimension that
// cannot be loaded: an empty name, index 0.
Outcome dimensions(uint8_t code, const StackSlot*, StackSlot& r) {
    switch (code) {
        case FN_DFRST:
        case FN_DNEXT:
        case FN_DIMNM: r.text.clear(); break;
        case FN_DIMIX: r.number = 0; break;
        default: return Outcome::UNKNOWN;
    }
    return Outcome::DONE;
}

}  // namespace formula::functions
