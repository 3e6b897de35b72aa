// Office workbooks (.xlsx, .ods) as the office module reads and writes them: the sheets' names and the
// cells of one sheet as the file holds them, before anything is stored in the worksheet, and the cells of
// a sheet to write. Plain data, on both sides of the module's C interface (office/plexo_office.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace office {

enum class BookFormat : uint8_t { XLSX, ODS };

// What a cell holds. A cell written as ERROR is the value that is not there: the formula NA(), or its
// own formula with that value.
enum class BookValue : uint8_t { NUMBER, TEXT, BOOLEAN, ERROR };

struct BookCell {
    int32_t row = 0;  // from 0
    int32_t col = 0;  // from 0
    BookValue kind = BookValue::NUMBER;
    bool date = false;  // the number is a date or time (a serial day count from the book's origin)
    double number = 0;  // NUMBER and BOOLEAN (1 or 0)
    std::string text;   // TEXT: UTF-8 as the file holds it
    // The formula as the file writes it ("SUM(A1:A3)", "of:=SUM([.A1:.A3])"); to write, its text without
    // "=" or "of:=" ("SUM(A1:A3)", "SUM([.A1:.A3])"). Empty: none.
    std::string formula;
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

}  // namespace office
