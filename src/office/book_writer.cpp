// Office workbooks written: a sheet of cells as .xlsx through libxlsxwriter, or as .ods (its XML ours,
// its zip archive libzip's).
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>

#include "office/cell_names.h"
#include "office/office_internal.h"

namespace office {

namespace {

// The shortest text that reads back to the number.
std::string numberText(double v) {
    // Without a format argument to_chars picks the shortest exact form and ignores the locale, so
    // the decimal sign is a point, as XML needs.
    char buf[40];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

// A zip archive built in memory: entries added, then its bytes.
class ZipWriter {
  public:
    ZipWriter() {
        zip_error_t ze;
        zip_error_init(&ze);
        source_ = zip_source_buffer_create(nullptr, 0, 0, &ze);
        if (source_ != nullptr) {
            // The archive owns one reference to the source and gives it up when it closes. This
            // second one keeps the buffer alive for finish to read.
            zip_source_keep(source_);
            archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &ze);
        }
        zip_error_fini(&ze);
    }
    ~ZipWriter() {
        // archive_ is null after a successful finish; otherwise the unfinished archive is dropped
        // without being written.
        if (archive_ != nullptr) zip_discard(archive_);
        if (source_ != nullptr) zip_source_free(source_);
    }
    bool ok() const { return archive_ != nullptr; }
    // Adds an entry; stored (not compressed) when asked, as an ODF package's first entry must be.
    bool add(const char* name, std::string data, bool stored = false) {
        if (archive_ == nullptr) return false;
        // libzip takes the entry's bytes when the archive is closed, not here. A list doesn't move
        // its elements as it grows, so the pointers handed out stay valid; a vector could move
        // short strings.
        kept_.push_back(std::move(data));
        const std::string& d = kept_.back();
        zip_source_t* s = zip_source_buffer(archive_, d.data(), d.size(), 0);
        if (s == nullptr) return false;
        zip_int64_t index = zip_file_add(archive_, name, s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // Once added, the source belongs to the archive; only after a failure is it freed
            // here.
            zip_source_free(s);
            return false;
        }
        if (stored) zip_set_file_compression(archive_, zip_uint64_t(index), ZIP_CM_STORE, 0);
        return true;
    }
    // Closes the archive and gives its bytes.
    bool finish(std::string& bytes) {
        // Compression and writing happen in zip_close. When it succeeds it frees the archive,
        // hence the null below; when it fails the archive is still open and the destructor
        // discards it.
        if (archive_ == nullptr || zip_close(archive_) != 0) return false;
        archive_ = nullptr;
        if (zip_source_open(source_) != 0) return false;
        zip_source_seek(source_, 0, SEEK_END);
        zip_int64_t size = zip_source_tell(source_);
        zip_source_seek(source_, 0, SEEK_SET);
        bytes.assign(size_t(size < 0 ? 0 : size), '\0');
        zip_int64_t got = size > 0 ? zip_source_read(source_, bytes.data(), zip_uint64_t(size)) : 0;
        zip_source_close(source_);
        // A failed tell gives size -1 and got 0, so it ends as false too.
        return got == size;
    }

  private:
    zip_source_t* source_ = nullptr;
    zip_t* archive_ = nullptr;
    std::list<std::string> kept_;  // the entries' bytes, alive until the archive is closed
};

// Serves element text and double-quoted attribute values alike, so an apostrophe can stay. The
// formula A1&"x" becomes A1&amp;&quot;x&quot;.
void xmlEscape(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
                break;
        }
    }
}

// A cell text as the paragraphs of an ODF cell: one per line, runs of blanks and tabs as their elements.
void odsParagraph(std::string& out, std::string_view s) {
    out += "<text:p>";
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == ' ') {
            size_t n = 0;
            while (i + n < s.size() && s[i + n] == ' ') ++n;
            // XML readers of this format collapse runs of blanks, so the extra ones need an
            // element. "a   b" with three blanks gives one plain blank and a text:s with count 2;
            // at the very start of the text all blanks go into the element.
            size_t spelled = i == 0 ? 0 : 1;  // one blank after text stands as it is
            if (spelled) out += ' ';
            if (n > spelled) out += "<text:s text:c=\"" + std::to_string(n - spelled) + "\"/>";
            i += n;
            continue;
        }
        if (c == '\n') out += "</text:p><text:p>";  // a line of its own, as the office programs write them
        else if (c == '\t') out += "<text:tab/>";
        else if (c != '\r') xmlEscape(out, std::string_view(&s[i], 1));
        ++i;
    }
    out += "</text:p>";
}

// The media type of "/" has to agree with the content of the mimetype entry that writeOds adds.
constexpr const char* ODS_MANIFEST =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

// The start tag is left open while attributes are added; each case of the switch below adds the
// value type and closes it.
void odsCell(std::string& xml, const BookCell& c) {
    xml += "<table:table-cell";
    if (!c.formula.empty()) {
        xml += " table:formula=\"of:=";
        xmlEscape(xml, c.formula);
        xml += "\"";
    } else if (c.kind == BookValue::ERROR) {
        xml += " table:formula=\"of:=NA()\"";
    }
    switch (c.kind) {
        case BookValue::NUMBER:
        // A boolean goes out as the number 1 or 0, and the date flag is not looked at: a date is
        // written as its plain serial.
        case BookValue::BOOLEAN: {
            std::string v = numberText(c.number);
            xml += " office:value-type=\"float\" office:value=\"" + v + "\"><text:p>" + v + "</text:p>";
            break;
        }
        case BookValue::TEXT:
            xml += " office:value-type=\"string\">";
            odsParagraph(xml, c.text);
            break;
        case BookValue::ERROR:
            // The result is a string, yet it comes back as ERROR: a formula is present, and the
            // reader takes an error text beside a formula for an error.
            xml += " office:value-type=\"string\" office:string-value=\"#N/A\"><text:p>#N/A</text:p>";
            break;
    }
    xml += "</table:table-cell>";
}

// The cells must be sorted by row, then by col, with one cell per position and rows from 0 to rows
// - 1. The index k only moves forward, so a cell out of order would hold it back and the cells
// after it would not be written.
bool writeOds(int32_t rows, int32_t cols, const std::vector<BookCell>& cells, std::string& bytes) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\">"
        "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">";
    xml += "<table:table-column table:number-columns-repeated=\"" + std::to_string(cols) + "\"/>";
    size_t k = 0;
    for (int32_t row = 0; row < rows; ++row) {
        xml += "<table:table-row>";
        // The empty cells before a cell as one repeated cell; those after the last cell of a row not at all.
        int32_t next = 0;
        for (; k < cells.size() && cells[k].row == row; ++k) {
            const BookCell& c = cells[k];
            // With cells at cols 1 and 4, one empty cell is written before the first and a repeat
            // of 2 (cols 2 and 3) before the second.
            if (c.col > next)
                xml += "<table:table-cell table:number-columns-repeated=\"" + std::to_string(c.col - next) +
                       "\"/>";
            odsCell(xml, c);
            next = c.col + 1;
        }
        xml += "</table:table-row>";
    }
    xml += "</table:table></office:spreadsheet></office:body></office:document-content>\n";
    ZipWriter zip;
    // The order matters: an ODF package starts with the uncompressed mimetype entry, by which
    // programs recognise the file. The chain stops at the first step that fails.
    return zip.ok() && zip.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", true) &&
           zip.add("META-INF/manifest.xml", ODS_MANIFEST) && zip.add("content.xml", std::move(xml)) &&
           zip.finish(bytes);
}

// libxlsxwriter writes a number with 16 significant digits, which does not always read back the same:
// each number's text in the sheet is put right, cell by cell, from the texts of exact.
bool exactNumbers(std::string& bytes, const std::map<std::string, std::string>& exact) {
    // Without numbers there is nothing to correct, and the archive isn't unpacked and rebuilt.
    if (exact.empty()) return true;
    std::string sheet;
    {
        zip_error_t ze;
        zip_error_init(&ze);
        // The archive reads straight from bytes without a copy, which is why bytes stays unchanged
        // until the very end of the function.
        zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
        zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
        zip_error_fini(&ze);
        if (za == nullptr) {
            if (src) zip_source_free(src);
            return false;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        zip_file_t* f = zip_stat(za, "xl/worksheets/sheet1.xml", 0, &st) == 0
                            ? zip_fopen(za, "xl/worksheets/sheet1.xml", 0)
                            : nullptr;
        bool ok = f != nullptr;
        if (ok) {
            sheet.assign(size_t(st.size), '\0');
            ok = zip_fread(f, sheet.data(), st.size) == zip_int64_t(st.size);
            zip_fclose(f);
        }
        zip_discard(za);
        if (!ok) return false;
    }
    // Each cell is written as <c r="REF" ...><f>...</f><v>TEXT</v></c> or <c r="REF"><v>TEXT</v></c>.
    std::string out;
    // An estimate of the growth; a longer result merely costs a reallocation.
    out.reserve(sheet.size() + exact.size() * 4);
    size_t at = 0;
    // Each turn copies what lies before a cell, then the cell up to its end tag. That end tag is
    // where the next turn starts, so no byte is lost or doubled.
    for (;;) {
        size_t c = sheet.find("<c r=\"", at);
        if (c == std::string::npos) break;
        // 6 is the length of the search text, so c + 6 is the first character of the cell's name.
        size_t refEnd = sheet.find('"', c + 6);
        size_t close = sheet.find("</c>", c);
        if (refEnd == std::string::npos || close == std::string::npos) break;
        std::string ref = sheet.substr(c + 6, refEnd - c - 6);
        auto it = exact.find(ref);
        size_t v = sheet.find("<v>", c);
        size_t vEnd = v == std::string::npos ? v : sheet.find("</v>", v);
        out.append(sheet, at, c - at);
        // The value must end before this cell does; otherwise the one found belongs to a later
        // cell. Cells missing from exact pass unchanged, which matters for texts, whose value is
        // an index into the shared strings.
        if (it != exact.end() && v != std::string::npos && vEnd != std::string::npos && vEnd < close) {
            // The 3 takes in the opening tag of the value. A sum of 0.1 and 0.2, written as 0.3
            // with 16 digits, becomes 0.30000000000000004, and a formula before it is copied as it
            // was.
            out.append(sheet, c, v + 3 - c);
            out += it->second;
            out.append(sheet, vEnd, close - vEnd);
        } else {
            out.append(sheet, c, close - c);
        }
        at = close;
    }
    // Also copies the rest unchanged when the loop stopped early at a cell it could not delimit.
    out.append(sheet, at, std::string::npos);
    // The sheet replaced in the archive as it stands: libzip copies the other entries without packing
    // them again.
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
    zip_t* za = src ? zip_open_from_source(src, 0, &ze) : nullptr;
    zip_error_fini(&ze);
    if (za == nullptr) {
        if (src) zip_source_free(src);
        return false;
    }
    // A reference of our own, so that the rebuilt archive can be read from src after zip_close has
    // released the other; it is given back by the zip_source_free near the end.
    zip_source_keep(src);
    // The part points into out, which must stay untouched until zip_close has packed it.
    zip_source_t* part = zip_source_buffer(za, out.data(), out.size(), 0);
    zip_int64_t index = zip_name_locate(za, "xl/worksheets/sheet1.xml", 0);
    bool ok = part != nullptr && index >= 0 && zip_file_replace(za, zip_uint64_t(index), part, 0) == 0;
    // The archive owns the part only after a successful replace.
    if (!ok && part != nullptr) zip_source_free(part);
    // Level 1, the fastest, for the one entry that is packed a second time.
    if (ok) zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    ok = ok && zip_close(za) == 0;
    // A failed zip_close leaves the archive open, so it has to be discarded here as well.
    if (!ok) zip_discard(za);
    std::string rebuilt;
    if (ok && zip_source_open(src) == 0) {
        zip_source_seek(src, 0, SEEK_END);
        zip_int64_t size = zip_source_tell(src);
        zip_source_seek(src, 0, SEEK_SET);
        rebuilt.assign(size_t(size < 0 ? 0 : size), '\0');
        ok = size >= 0 && (size == 0 || zip_source_read(src, rebuilt.data(), zip_uint64_t(size)) == size);
        zip_source_close(src);
    } else {
        ok = false;
    }
    zip_source_free(src);
    // The caller's bytes are replaced only by a complete archive; after a failure they are as they
    // were.
    if (ok) bytes = std::move(rebuilt);
    return ok;
}

// The file's bytes are appended, so bytes must come in empty; writeBook clears it.
bool writeXlsx(const std::vector<BookCell>& cells, std::string& bytes, std::string& error) {
    // libxlsxwriter writes to a path: a private file first, whose bytes are then handed back.
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/plexo-xlsx-XXXXXX";
    // mkstemp creates the file for this user alone and writes the real name over the six X in
    // path, so path is right for every later use.
    int fd = mkstemp(path.data());
    if (fd < 0) {
        error = "no temporary file";
        return false;
    }
    // Creating the file was enough: libxlsxwriter opens it by its path.
    close(fd);
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* ws = wb != nullptr ? workbook_add_worksheet(wb, "Sheet1") : nullptr;
    bool ok = ws != nullptr;
    std::map<std::string, std::string> exact;
    for (size_t k = 0; ok && k < cells.size(); ++k) {
        const BookCell& c = cells[k];
        lxw_row_t r = lxw_row_t(c.row);
        lxw_col_t cc = lxw_col_t(c.col);
        lxw_error e = LXW_NO_ERROR;
        std::string f = "=" + c.formula;
        switch (c.kind) {
            case BookValue::NUMBER:
            case BookValue::BOOLEAN:
                // libxlsxwriter calculates nothing, so a formula is stored together with its
                // value; a program that doesn't recalculate on loading shows that value.
                e = c.formula.empty() ? worksheet_write_number(ws, r, cc, c.number, nullptr)
                                      : worksheet_write_formula_num(ws, r, cc, f.c_str(), nullptr, c.number);
                // The key must be spelled like the cell's name in the sheet's XML, without "$",
                // for exactNumbers to find it.
                exact[cellNameText({c.row, c.col, false, false})] = numberText(c.number);
                break;
            case BookValue::TEXT:
                e = c.formula.empty()
                        ? worksheet_write_string(ws, r, cc, c.text.c_str(), nullptr)
                        : worksheet_write_formula_str(ws, r, cc, f.c_str(), nullptr, c.text.c_str());
                break;
            case BookValue::ERROR:
                e = worksheet_write_formula_str(ws, r, cc, c.formula.empty() ? "=NA()" : f.c_str(), nullptr,
                                                "#N/A");
                break;
        }
        ok = e == LXW_NO_ERROR;
    }
    // Called even after a cell failed, since closing is also what frees the workbook. The file is
    // complete only after this.
    lxw_error closed = wb != nullptr ? workbook_close(wb) : LXW_ERROR_MEMORY_MALLOC_FAILED;
    ok = ok && closed == LXW_NO_ERROR;
    if (ok) {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        ok = in != nullptr;
        char buf[65536];
        size_t n = 0;
        while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.append(buf, n);
        if (in != nullptr) {
            // fread returns 0 at the end and on an error alike; ferror tells them apart.
            ok = ok && !std::ferror(in);
            std::fclose(in);
        }
    }
    // Removed on success and failure alike, once its bytes are in memory.
    std::remove(path.c_str());
    ok = ok && exactNumbers(bytes, exact);
    if (!ok) error = "libxlsxwriter failed";
    return ok;
}

}  // namespace

// rows and cols shape only the .ods table; the .xlsx takes its extent from the cells.
bool writeBook(BookFormat format, int32_t rows, int32_t cols, const std::vector<BookCell>& cells,
               std::string& bytes, std::string& error) {
    bytes.clear();
    if (format == BookFormat::XLSX) return writeXlsx(cells, bytes, error);
    if (writeOds(rows, cols, cells, bytes)) return true;
    error = "libzip failed";
    return false;
}

}  // namespace office
