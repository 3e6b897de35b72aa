// Fuzz target of the dimension reader: any bytes, loaded as a .dix file, every element read by number
// and by name, every consolidation list walked.
#include "fuzz/fuzz_support.h"
#include "store/dimensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    fuzz::writeFile("FZ.dix", std::string_view(reinterpret_cast<const char*>(data), size));
    shell::resetForTurn();
    arena::markLow();
    dimensions::Dimension d;
    if (dimensions::loadDimension("FZ", d)) {
        int n = dimensions::elementCount(d);
        for (int e = 1; e <= n; ++e) {
            const dimensions::ElementAttributes& a = dimensions::attributes(d, e);
            std::string name(dimensions::elementName(d, e));
            (void)dimensions::elementNumber(d, name);
            uint16_t kind = 0;
            (void)dimensions::elementNameOf(d, e, &kind);
            if (a.type == 'c')
                for (int j = 0; j < a.units; ++j) (void)dimensions::consolidation(d, e, j);
        }
        (void)dimensions::elementNameOf(d, n + 1);
        (void)dimensions::elementNumber(d, "absent");
    }
    shell::resetForTurn();
    arena::releaseLow();
    return 0;
}
