// Comma-separated values (.csv), as other programs read and write them, and tab-separated values (.tsv),
// the same with a tab between the fields: a block of the worksheet written as CSV or TSV, and a file read
// into a block or into a new worksheet of its size; also the text a paste brings and the text of a block
// copied out. The comma-delimited text files (.cma) of the text menus keep their own layout.
//
// Writing: one record per line of the block, each ended by CR LF, no end-of-file byte. A number cell
// (or a formula's number) is written as the shortest text that reads back to the same number; a cell
// with no number (undefined) and an empty cell as an empty field; a text in UTF-8, in double quotes (a
// quote doubled) when it holds a comma, a quote or a line break, when it is empty, when it would
// otherwise read back as a number, or when it begins with "=", "+", "-" or "@" (which other spreadsheets
// would take for a formula). Reading takes quoted fields with doubled quotes, commas and line
// breaks, line ends CR LF, LF or CR, a last line without one, and a UTF-8 byte order mark: a quoted field
// is a text, an unquoted one a number when the whole of it (blanks around it aside) is one, else a text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/file_kinds.h"
#include "interchange/load_report.h"

namespace interchange {

// The field separator of a delimited kind (file_kinds::CSV or TSV): a tab for TSV, a comma for CSV.
char separatorOf(const file_kinds::FileKind& kind);

struct CsvField {
    std::string text;  // code page 437
    bool quoted = false;
};
using CsvRecord = std::vector<CsvField>;

// Splits a whole file's bytes into records of fields, the texts converted from UTF-8.
// unmapped, when given, counts the characters without a code page 437 form.
std::vector<CsvRecord> parseCsv(std::string_view bytes, char separator = ',', size_t* unmapped = nullptr);
// One record's line, without its line end, from fields of code page 437 text.
std::string csvLine(const std::vector<CsvField>& fields, char separator = ',');
// One field of such a line appended: a text in UTF-8, quoted when it holds the separator, a quote or a
// line break, when it is empty, when it starts or ends with a blank, or when it would read back as a
// number; a field that is no text (quoted false, a number's text) as it stands.
void appendCsvField(std::string& line, const CsvField& field, char separator);
// The fields of cols c1..c2 of a line as a file holds them: a number's shortest text, a text quoted
// where it could be read as something else, an empty field for an empty cell or a missing number.
void lineFields(int line, int c1, int c2, std::vector<CsvField>& fields);
// Stores the records into the worksheet with the first field at (l1, c1); fields beyond line l2 or col
// c2, or beyond the worksheet, are dropped, and an empty unquoted field leaves its cell as it was. A
// quoted field is a text, an unquoted one a number when it reads as one. A field the worksheet finds no
// room for stops it with "out of memory, save and reload" (false); the fields stored before stay.
// losses, when given, counts texts cut and fields beyond the block for the report after the load.
bool storeRecords(const std::vector<CsvRecord>& records, int l1, int c1, int l2, int c2,
                  LoadLosses* losses = nullptr);
// The shortest text that reads back to value; false for a value that is no number.
[[nodiscard]] bool csvNumberText(double value, std::string& out);
// A field's number, when the whole field (blanks around it aside) is a decimal number.
[[nodiscard]] bool csvNumber(std::string_view text, double& value);

// Writes lines l1..l2, cols c1..c2 to name.csv (name.tsv for TSV) through the safe save
// (asking "update file" when it exists). True when the file now holds the block; failures were reported
// and leave any old file.
[[nodiscard]] bool saveCsv(std::string_view name, int l1, int c1, int l2, int c2,
                           const file_kinds::FileKind& kind = file_kinds::CSV);
// Reads name.csv (or .tsv) into the worksheet with its first field at (l1, c1), as storeRecords does,
// as the file is read (fact_reader.h), and no further than the block's last line. A line over 2 MB ends
// the reading with "csv file too big: a line over 2 MB"; a field the worksheet finds no room for ends it
// with "out of memory, save and reload". What was stored before stays. False when the file could not be
// read (reported) or memory ran out.
[[nodiscard]] bool loadCsv(std::string_view name, int l1, int c1, int l2, int c2,
                           const file_kinds::FileKind& kind = file_kinds::CSV);
// Replaces the worksheet by one with the file's records as lines and its widest record's fields as cols
// (at least 1 each) and loads the file into it. The file is measured first, and read no further once it
// passes what a worksheet holds: "csv file too big: over 9999 lines", "csv file too big: N fields, over
// 65535 cells" or "csv file too big: a line over 2 MB" ("tsv" for a .tsv file) then says so, and nothing
// changes. A worksheet of that size that cannot be made, or a field without room, says "out of memory,
// save and reload" (false), keeping what was stored.
[[nodiscard]] bool loadCsvReform(std::string_view name, const file_kinds::FileKind& kind = file_kinds::CSV);

// The LOAD and SAVE menus' csv and tsv items (file_kinds::CSV or TSV): block loads into a block, reform
// (after "ignore changes to worksheet" when there are changes) makes a worksheet of the file's size;
// save writes a block. Each asks with the file prompt as the other kinds do and redraws the worksheet.
void loadCsvBlockCommand(const file_kinds::FileKind& kind);
void loadCsvReformCommand(const file_kinds::FileKind& kind);
void saveCsvCommand(const file_kinds::FileKind& kind);

}  // namespace interchange
