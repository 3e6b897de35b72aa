// Office workbooks read: what the .xlsx and .ods readers share (the zip archive, the sheet within its
// bounds, the calendar) and the choice between them.
#include <zip.h>

#include <algorithm>

#include "office/office_internal.h"

namespace office {

// Only ASCII letters are folded: bytes of a multi-byte UTF-8 letter must match exactly, so names
// that differ in the case of an accented letter count as different.
bool sameSheetName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Returns the cell's index in sheet_.cells, or -1 when it was not stored. The extent grows before
// the limits are tested, so it also covers cells that are then merely counted.
long SheetBuilder::put(BookCell&& cell) {
    if (cell.row < 0 || cell.col < 0) return -1;
    bool hasValue = !(cell.kind == BookValue::TEXT && cell.text.empty() && cell.formula.empty());
    if (hasValue) {
        sheet_.rows = std::max(sheet_.rows, cell.row + 1);
        sheet_.cols = std::max(sheet_.cols, cell.col + 1);
    }
    // Row in the high half, col in the low: (2, 3) gives 2 * 2^32 + 3 = 8589934595.
    int64_t key = int64_t(cell.row) << 32 | uint32_t(cell.col);
    auto it = places_.find(key);
    // A position given twice keeps its place in the list and takes the later cell. This comes
    // before the limit test, so a full sheet still accepts replacements.
    if (it != places_.end()) {
        sheet_.cells[it->second] = std::move(cell);
        return long(it->second);
    }
    if (cell.row >= POSITION_LIMIT || cell.col >= POSITION_LIMIT || sheet_.cells.size() >= CELL_LIMIT) {
        if (hasValue) ++sheet_.beyond;
        return -1;
    }
    if (!hasValue) return -1;
    places_.emplace(key, sheet_.cells.size());
    sheet_.cells.push_back(std::move(cell));
    return long(sheet_.cells.size() - 1);
}

void SheetBuilder::countBeyond(long n, const BookCell& cell, long lastRow, long lastCol) {
    bool hasValue = !(cell.kind == BookValue::TEXT && cell.text.empty() && cell.formula.empty());
    if (!hasValue || n <= 0) return;
    sheet_.beyond += n;
    // The cap leaves room for the + 1 within int32_t when repeats put the last position very far
    // out.
    constexpr long MOST = 1L << 30;
    sheet_.rows = int32_t(std::max<long>(sheet_.rows, std::min(lastRow, MOST) + 1));
    sheet_.cols = int32_t(std::max<long>(sheet_.cols, std::min(lastCol, MOST) + 1));
}

// Counts from 1 March of year 0. Years begin in March here, which puts the leap day last and gives
// the months a regular pattern of lengths. 1 January 1960 becomes y = 1959, era = 4, yoe = 359,
// doy = 306, doe = 131427, in all 715815.
long daysFromCivil(long y, long m, long d) {
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: -1 gives
    // era -1, not 0.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

// For 30 December 1899 this gives 21916, the default in Book.
double originToPlexo(long year, long month, long day) {
    return double(daysFromCivil(1960, 1, 1) - daysFromCivil(year, month, day));
}

ZipArchive::~ZipArchive() {
    if (archive_ != nullptr) zip_discard(archive_);
}

// The bytes are not copied (the 0 argument), so the caller's buffer must outlive the archive.
bool ZipArchive::open(std::string_view bytes, std::string& error) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
    if (source != nullptr) {
        archive_ = zip_open_from_source(source, ZIP_RDONLY, &ze);
        // The archive takes over the source only when it opens; otherwise it is still ours to
        // free.
        if (archive_ == nullptr) zip_source_free(source);
    }
    zip_error_fini(&ze);
    if (archive_ == nullptr) {
        error = "not a zip archive";
        return false;
    }
    zip_int64_t n = zip_get_num_entries(archive_, 0);
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total += st.size;
        if (total > UNPACKED_LIMIT) {
            error = "unpacks to more than 512 MB";
            return false;
        }
    }
    return true;
}

bool ZipArchive::has(std::string_view name) {
    std::string entry(name);
    return archive_ != nullptr && zip_name_locate(archive_, entry.c_str(), 0) >= 0;
}

bool ZipArchive::read(std::string_view name, std::string& out, std::string& error) {
    std::string entry(name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (archive_ == nullptr || zip_stat(archive_, entry.c_str(), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE)) {
        error = "no " + entry;
        return false;
    }
    if (st.size > UNPACKED_LIMIT) {
        error = "unpacks to more than 512 MB";
        return false;
    }
    zip_file_t* file = zip_fopen(archive_, entry.c_str(), 0);
    if (file == nullptr) {
        error = "damaged " + entry;
        return false;
    }
    // The buffer gets the size the archive states, and one read must fill it exactly; a shorter
    // result is reported as damage.
    out.assign(size_t(st.size), '\0');
    zip_int64_t got = st.size == 0 ? 0 : zip_fread(file, out.data(), st.size);
    zip_fclose(file);
    if (got < 0 || uint64_t(got) != st.size) {
        error = "damaged " + entry;
        return false;
    }
    return true;
}

// This is the mark of a first entry, so a zip archive without entries is refused too.
bool looksLikeZip(std::string_view bytes) { return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

// Letters in quotes, after an escape or in brackets don't count: "[Red]0.00" is no date although
// it holds a d, while "[h]:mm" is one because of its m.
bool isDateFormatCode(std::string_view code) {
    bool quoted = false;
    int bracket = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') quoted = true;
        else if (c == '\\' || c == '_' || c == '*') ++i;  // the next character is shown as it stands
        else if (c == '[') ++bracket;
        else if (c == ']' && bracket > 0) --bracket;
        else if (bracket == 0 && std::string_view("yYmMdDhHsS").find(c) != std::string_view::npos)
            return true;
    }
    return false;
}

// Success means that sheets were listed, not that the wanted one was found; sheetIndex tells that.
bool readBook(std::string_view bytes, BookFormat format, std::string_view wanted, Book& book,
              std::string& error) {
    book = Book{};
    ZipArchive zip;
    if (!looksLikeZip(bytes) || !zip.open(bytes, error)) {
        // The signature test sets no message of its own, unlike open.
        if (error.empty()) error = "not a zip archive";
        return false;
    }
    bool ok = format == BookFormat::XLSX ? readXlsxBook(zip, wanted, book, error)
                                         : readOdsBook(zip, wanted, book, error);
    if (!ok) {
        if (error.empty()) error = "damaged";
        book = Book{};
        return false;
    }
    if (book.sheetNames.empty()) {
        error = "no sheet";
        return false;
    }
    return true;
}

}  // namespace office
