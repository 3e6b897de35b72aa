// Fuzz target of the .ods reader: a zip archive as the whole file, any other bytes as content.xml of a
// package (see office_fuzz_support.h).
#include "fuzz/office_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string bytes(input);
    if (input.substr(0, 2) != "PK") {
        bytes = fuzz::zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                             {"content.xml", std::string(input)}});
    }
    fuzz::runWorkbook(input, file_kinds::ODS, bytes);
    return 0;
}
