// Fuzz target of the .xlsx reader: a zip archive as the whole file, any other bytes as the sheet's XML
// in a workbook whose other parts are fixed (see office_fuzz_support.h).
#include "fuzz/office_fuzz_support.h"

namespace {

// The one sheet's r:id, rId1, has to match an Id in RELS, which leads on to worksheets/sheet1.xml,
// the part that holds the input.
const char* const WORKBOOK =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr/>"
    "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// Targets are relative to xl/, so they must agree with the part names given to zipOf below.
const char* const RELS =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"t/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"t/sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"t/styles\" Target=\"styles.xml\"/></Relationships>";
// Shared strings are picked by index from 0: 0 is plain text, 1 is split into the runs "t" and
// "wo" with a phonetic part beside them, 2 starts with the escape for a carriage return.
const char* const STRINGS =
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>one</t></si>"
    "<si><r><t>t</t></r><r><t>wo</t></r><rPh><t>x</t></rPh></si><si><t>_x000D_three</t></si></sst>";
// A cell's s attribute indexes cellXfs from 0: s="1" gives the custom date format 164, s="2" the
// built-in date format 14.
const char* const STYLES =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>"
    "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts><cellXfs><xf numFmtId=\"0\"/>"
    "<xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string bytes(input);
    // Two bytes decide, so a damaged archive still goes in unwrapped; empty or one-byte input
    // compares unequal and becomes the sheet part.
    if (input.substr(0, 2) != "PK") {
        bytes = fuzz::zipOf({{"xl/workbook.xml", WORKBOOK},
                             {"xl/_rels/workbook.xml.rels", RELS},
                             {"xl/sharedStrings.xml", STRINGS},
                             {"xl/styles.xml", STYLES},
                             {"xl/worksheets/sheet1.xml", std::string(input)}});
    }
    fuzz::runWorkbook(input, file_kinds::XLSX, bytes);
    return 0;
}
