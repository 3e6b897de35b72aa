// Comma-separated values (.csv), as other programs read and write them: a block of the worksheet written
// as CSV, and a CSV file read into a block or into a new worksheet of its size. For the headless runs;
// the menus' comma-delimited text files (.cma) keep their own layout.
//
// Writing: one record per line of the block, each ended by CR LF, no end-of-file byte. A number cell
// (or a formula's number) is written as the shortest text that reads back to the same number; a cell
// with no number (undefined) and an empty cell as an empty field; a text in UTF-8, in double quotes (a
// quote doubled) when it holds a comma, a quote or a line break, when it is empty, or when it would
// otherwise read back as a number. Reading takes quoted fields with doubled quotes, commas and line
// breaks, line ends CR LF, LF or CR, a last line without one, and a UTF-8 byte order mark: a quoted field
// is a text, an unquoted one a number when the whole of it (blanks around it aside) is one, else a text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace interchange {

struct CsvField {
    std::string text;  // code page 437
    bool quoted = false;
};
using CsvRecord = std::vector<CsvField>;

// Splits a whole file's bytes into records of fields, the texts converted from UTF-8.
std::vector<CsvRecord> parseCsv(std::string_view bytes);
// One record's line, without its line end, from fields of code page 437 text.
std::string csvLine(const std::vector<CsvField>& fields);
// The shortest text that reads back to value; false for a value that is no number.
[[nodiscard]] bool csvNumberText(double value, std::string& out);
// A field's number, when the whole field (blanks around it aside) is a decimal number.
[[nodiscard]] bool csvNumber(std::string_view text, double& value);

// Writes lines l1..l2, cols c1..c2 to name.csv through the safe save (asking "update file" when it
// exists). True when the file now holds the block; failures were reported and leave any old file.
[[nodiscard]] bool saveCsv(std::string_view name, int l1, int c1, int l2, int c2);
// Reads name.csv into the worksheet with its first field at (l1, c1); fields beyond line l2 or col c2,
// or beyond the worksheet, are dropped. An empty unquoted field leaves its cell as it was. False when
// the file could not be read (reported).
[[nodiscard]] bool loadCsv(std::string_view name, int l1, int c1, int l2, int c2);
// Replaces the worksheet by one with the file's records as lines and its widest record's fields as cols
// (at least 1 each) and loads the file into it. A file larger than a worksheet may be shows "number of
// lins too big." or "number of cols too big." and changes nothing.
[[nodiscard]] bool loadCsvReform(std::string_view name);

}  // namespace interchange
