// The office module's own: the readers and writers behind its C interface, the sheet being collected
// within the bounds a worksheet can ever hold, the zip archive's limits, and the calendar. The parsing is
// liborcus's; the readers only collect what it hands over.
#pragma once
#include <orcus/sax_ns_parser.hpp>
#include <orcus/xml_namespace.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "office/book.h"

struct zip;  // libzip's archive

namespace office {

// Reads a whole file's bytes as a workbook of the format: every sheet's name, and the cells of the sheet
// named wanted (any letter case), or of the first sheet when wanted is empty. False, with the reason in
// error (our own words), when the bytes are no such workbook; a book whose wanted sheet is missing reads
// true with sheetIndex -1.
[[nodiscard]] bool readBook(std::string_view bytes, BookFormat format, std::string_view wanted, Book& book,
                            std::string& error);

// The bytes of a workbook of one sheet, "Sheet1", of rows x cols cells (at least 1 each) holding cells
// (row by row, left to right; kinds NUMBER, TEXT and ERROR). False, with the reason in error, when the
// library failed.
[[nodiscard]] bool writeBook(BookFormat format, int32_t rows, int32_t cols, const std::vector<BookCell>& cells,
                             std::string& bytes, std::string& error);

// What the format a file's first bytes announce: true when they are a zip archive (both formats are).
bool looksLikeZip(std::string_view bytes);

// Whether a number format code shows dates or times (y, m, d, h or s outside quotes and brackets).
bool isDateFormatCode(std::string_view code);

// No worksheet has more lines or cols than this, nor more cells than CELL_LIMIT.
constexpr int32_t POSITION_LIMIT = 9999;
constexpr size_t CELL_LIMIT = 65535;

// The cells of the sheet wanted, as they arrive: a later value for a position replaces the earlier one,
// cells beyond any worksheet are only counted, and the extent covers every cell that holds something.
class SheetBuilder {
  public:
    explicit SheetBuilder(BookSheet& sheet) : sheet_(sheet) {}
    // The index of the cell in sheet.cells, or -1 when it was only counted.
    long put(BookCell&& cell);
    // Counts n cells like cell that lie beyond the bounds (ods repeats), the last of them at (lastRow,
    // lastCol), without storing them.
    void countBeyond(long n, const BookCell& cell, long lastRow, long lastCol);
    // No further cell can be kept.
    bool full() const { return sheet_.cells.size() >= CELL_LIMIT; }

  private:
    BookSheet& sheet_;
    std::unordered_map<int64_t, size_t> places_;
};

// Days from 1 March of year 0 of the civil calendar (proleptic Gregorian) to the date.
long daysFromCivil(long year, long month, long day);
// "2024-02-29" or "2024-02-29T13:45:00.5": the days (and the day's fraction) from 1 January 1960.
[[nodiscard]] bool isoDateValue(std::string_view text, double& days);
// The days from the book's origin to 1 January 1960, for an origin date.
double originToPlexo(long year, long month, long day);

// A zip archive held in memory (the caller keeps the bytes), read through libzip. Everything it
// unpacks stays below UNPACKED_LIMIT, whatever the archive claims: a small archive may unpack to
// gigabytes.
constexpr uint64_t UNPACKED_LIMIT = uint64_t(512) << 20;
class ZipArchive {
  public:
    ZipArchive() = default;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();
    // False with the reason in error when the bytes are no zip archive or unpack to too much.
    [[nodiscard]] bool open(std::string_view bytes, std::string& error);
    // One entry, unpacked; false with the reason in error when it is missing or damaged.
    [[nodiscard]] bool read(std::string_view name, std::string& out, std::string& error);
    bool has(std::string_view name);

  private:
    ::zip* archive_ = nullptr;
};

// The readers of the two formats (ods_reader.cpp, xlsx_reader.cpp).
[[nodiscard]] bool readOdsBook(ZipArchive& zip, std::string_view wanted, Book& book, std::string& error);
[[nodiscard]] bool readXlsxBook(ZipArchive& zip, std::string_view wanted, Book& book, std::string& error);

bool sameSheetName(std::string_view a, std::string_view b);

// An XML part walked by a SAX handler of liborcus's namespace-aware parser. False, with the parser's
// reason in error, for XML it refuses. The parser of liborcus 0.17 scans past the end of a part that ends
// inside a tag or a text (it skips control bytes and reads text up to the next "<" without looking at
// the end): the part is handed over with "<" beyond its end, where every such scan stops and then fails.
template <typename Handler>
[[nodiscard]] bool parseXml(std::string_view part, Handler& handler, std::string& error) {
    std::vector<char> padded(part.size() + 64, '<');
    std::copy(part.begin(), part.end(), padded.begin());
    try {
        orcus::xmlns_repository repo;
        orcus::xmlns_context context = repo.create_context();
        orcus::sax_ns_parser<Handler> parser(padded.data(), part.size(), context, handler);
        parser.parse();
    } catch (const std::exception& e) {  // liborcus's parse and namespace errors derive from it
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace office
