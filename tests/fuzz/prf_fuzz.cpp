// Fuzz target of the preferences reader: any bytes as plx.prf in the start-up directory, read as at
// start-up, from the program's start state each time.
#include "fuzz/fuzz_support.h"
#include "shell/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    fuzz::writeFile("plx.prf", std::string_view(reinterpret_cast<const char*>(data), size));
    shell::resetProgramState(size_t(1) << 20);
    options::readPreferences();
    // An "od" line may have made another directory current.
    fuzz::backToScratch();
    return 0;
}
