// Function library (EV): element names and indexes of dimensions.
#include "base/values.h"
#include "formula/eval_stack.h"
#include "formula/function_table.h"
#include "store/dimensions.h"

namespace formula::functions {

// Names and indexes in definition order; a dimension that cannot be loaded gives an empty name and
// index 0 (its loading reported the reason once).
Outcome dimensions(uint8_t code, const StackSlot* a, StackSlot& r) {
    switch (code) {
        case FN_DFRST: {
            std::string name = ::dimensions::elementNameInNamed(a[0].text.view(), 1);
            r.text.assign(name);
            break;
        }
        case FN_DNEXT: {
            int i = ::dimensions::elementNumberInNamed(a[0].text.view(), a[1].text.view());
            std::string name = i > 0 ? ::dimensions::elementNameInNamed(a[0].text.view(), i + 1) : std::string();
            r.text.assign(name);
            break;
        }
        case FN_DIMIX: {
            int i = ::dimensions::elementNumberInNamed(a[0].text.view(), a[1].text.view());
            r.number = i;
            break;
        }
        case FN_DIMNM: {
            int k = values::toInt16(a[1].number);
            std::string name = ::dimensions::elementNameInNamed(a[0].text.view(), k);
            r.text.assign(name);
            break;
        }
        default: return Outcome::UNKNOWN;
    }
    return Outcome::DONE;
}

}  // namespace formula::functions
