// Office workbooks (.xlsx, .ods) as read: the sheets' names and the cells of one sheet, as the file
// holds them, before anything is stored in the worksheet. The parsing is liborcus's; this module only
// collects what it hands over, within the bounds a worksheet can ever hold.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace office {

enum class BookFormat : uint8_t { XLSX, ODS };

enum class BookValue : uint8_t { NUMBER, TEXT, BOOLEAN, ERROR };

struct BookCell {
    int32_t row = 0;  // from 0
    int32_t col = 0;  // from 0
    BookValue kind = BookValue::NUMBER;
    bool date = false;  // the number is a date or time (a serial day count from the book's origin)
    double number = 0;  // NUMBER and BOOLEAN (1 or 0)
    std::string text;   // TEXT: UTF-8 as the file holds it
    std::string
        formula;  // the formula as the file writes it ("SUM(A1:A3)", "of:=SUM([.A1:.A3])"); empty: none
    int32_t formulaRow = 0;  // where the formula was written (a shared formula's first cell)
    int32_t formulaCol = 0;
};

struct BookSheet {
    std::string name;             // UTF-8
    std::vector<BookCell> cells;  // in the order the file gives them
    // The extent of the cells with a value, stored or not: rows and cols up to the last one used.
    int32_t rows = 0;
    int32_t cols = 0;
    // Cells beyond what any worksheet can hold (a row or col past 9,999, or more than 65,535 cells),
    // counted and not kept.
    long beyond = 0;
};

struct Book {
    std::vector<std::string> sheetNames;  // every sheet, in the book's order, UTF-8
    BookSheet sheet;                      // the one asked for
    int sheetIndex = -1;                  // its place in sheetNames; -1: no such sheet
    // Days from the book's day 0 to 1 January 1960: a date's serial less this is its day number here.
    double originToPlexo = 21916;
};

// What the format a file's first bytes announce: true when they are a zip archive (both formats are).
bool looksLikeZip(std::string_view bytes);

// Reads a whole file's bytes as a workbook of the format: every sheet's name, and the cells of the sheet
// named wanted (any letter case), or of the first sheet when wanted is empty. False, with the reason in
// error (our own words), when the bytes are no such workbook; a book whose wanted sheet is missing reads
// true with sheetIndex -1.
[[nodiscard]] bool readBook(std::string_view bytes, BookFormat format, std::string_view wanted, Book& book,
                            std::string& error);

// Whether a number format code shows dates or times (y, m, d, h or s outside quotes and brackets).
bool isDateFormatCode(std::string_view code);

}  // namespace office
