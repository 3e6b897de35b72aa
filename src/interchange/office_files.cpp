// Office workbooks on the worksheet: the loads, the writers (libxlsxwriter for .xlsx, libzip for .ods)
// and the menu items.
#include "interchange/office_files.h"

#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <optional>

#include "backend/keys.h"
#include "base/cell_flags.h"
#include "base/cp437.h"
#include "base/pstring.h"
#include "base/values.h"
#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/pick_list.h"
#include "console/prompt.h"
#include "files/file_rec.h"
#include "formula/compiler.h"
#include "interchange/load_report.h"
#include "interchange/office_book.h"
#include "interchange/office_formula.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/worksheet.h"

namespace interchange {

namespace {

// No workbook that a worksheet's cells come from is larger than this.
constexpr size_t FILE_LIMIT = size_t(256) << 20;

bool isXlsx(const file_kinds::FileKind& kind) { return &kind == &file_kinds::XLSX; }
office::BookFormat formatOf(const file_kinds::FileKind& kind) {
    return isXlsx(kind) ? office::BookFormat::XLSX : office::BookFormat::ODS;
}
office::Grammar grammarOf(const file_kinds::FileKind& kind) {
    return isXlsx(kind) ? office::Grammar::XLSX : office::Grammar::ODS;
}
std::string errorReading(const file_kinds::FileKind& kind) {
    return std::string("error reading ") + std::string(kind.ext.substr(1)) + " file";
}

// ---- Reading.

// The whole file; false when it could not be opened (reported) or is larger than any workbook a
// worksheet can take ("error reading ... file").
bool readFile(std::string_view name, const file_kinds::FileKind& kind, std::string& bytes) {
    files::FileRec rec;
    if (!files::openRead(rec, name, kind.ext, true)) return false;
    bool tooLarge = false;
    for (;;) {
        bytes.append(reinterpret_cast<const char*>(rec.buffer) + rec.bufPos,
                     size_t(rec.bufFill - rec.bufPos));
        if (bytes.size() > FILE_LIMIT) {
            tooLarge = true;
            break;
        }
        int n = files::readBlock(rec);
        if (n <= 0) break;
        rec.bufPos = 0;
        rec.bufFill = uint16_t(n);
    }
    bool failed = rec.failed;
    files::closeRead(rec);
    if (tooLarge || failed) {
        if (tooLarge) console::showMessage(errorReading(kind));
        return false;
    }
    return true;
}

bool readSheet(std::string_view name, const file_kinds::FileKind& kind, std::string_view sheet,
               office::Book& book) {
    std::string bytes;
    if (!readFile(name, kind, bytes)) return false;
    console::showPleaseWait();
    std::string error;
    if (!office::readBook(bytes, formatOf(kind), sheet, book, error)) {
        console::showMessage(errorReading(kind));
        return false;
    }
    if (book.sheetIndex < 0) {
        std::string shown = text::utf8TextToCp437(sheet);
        console::showMessage("no sheet " + shown + " in the file");
        return false;
    }
    return true;
}

// A cell's value as the worksheet keeps it: a number (dates as day numbers, booleans as 1 and 0, errors
// undefined) or a text.
struct Loaded {
    bool isText = false;
    double number = 0;
    std::string text;
};

Loaded valueOf(const office::BookCell& c, const office::Book& book, LoadLosses& losses) {
    Loaded v;
    switch (c.kind) {
        case office::BookValue::NUMBER:
            v.number = c.date ? c.number - book.originToPlexo : c.number;
            break;
        case office::BookValue::BOOLEAN:
            v.number = c.number;
            break;
        case office::BookValue::ERROR:
            v.number = values::UNDEFINED;
            break;
        case office::BookValue::TEXT:
            v.isText = true;
            v.text = cellTextFromUtf8(c.text, losses);
            break;
    }
    return v;
}

// False when the store found no room: the load stops there, the cells stored so far stay. A cell that
// refuses the value keeps what it held.
bool storeValue(int line, int col, const Loaded& v) {
    const sheet::StoreOutcome stored = v.isText
                                           ? sheet::storeTextAt(line, col, v.text, cell_flags::STRING_INPUT)
                                           : sheet::storeNumberAt(line, col, v.number, cell_flags::INPUT);
    return stored != sheet::StoreOutcome::NO_MEMORY;
}

enum class FormulaStore : uint8_t { STORED, UNTRANSLATED, NO_ROOM };

// The cell's formula made the worksheet's, with the workbook's value as its result until the next
// recalculation. A shared formula is translated from its first cell: its offsets hold for every cell
// that shares it.
FormulaStore storeFormula(int line, int col, const office::BookCell& c, const Loaded& v,
                          office::Grammar grammar, int originLine, int originCol) {
    std::string text;
    if (!office::officeToPlexo(c.formula, grammar, c.formulaRow, c.formulaCol, originLine, originCol,
                               v.isText, text))
        return FormulaStore::UNTRANSLATED;
    PString<formula::MAX_FORMULA_TEXT> source(text);
    uint16_t flags = cell_flags::STRING_INPUT;
    formula::CompiledFormula compiled = formula::compileText(source, line, col, flags);
    if (!compiled.ok || (flags & cell_flags::FORMULA) == 0 || bool(flags & cell_flags::STRING) != v.isText)
        return FormulaStore::UNTRANSLATED;
    switch (formula::storeCompiledFormula(line, col, flags, compiled)) {
        case sheet::StoreOutcome::STORED: break;
        case sheet::StoreOutcome::NO_MEMORY: return FormulaStore::NO_ROOM;
        case sheet::StoreOutcome::REFUSED: return FormulaStore::UNTRANSLATED;  // a key too long: the value
    }
    sheet::CellValue result;
    result.flags = flags;
    if (v.isText) result.text = v.text;
    else result.number = v.number;
    // The result into the record just made; a text result without room stays empty.
    (void)sheet::storeValueAt(line, col, result);
    return FormulaStore::STORED;
}

// The office programs' ways of writing a value as a formula: a value that is not there, and the
// booleans as LibreOffice writes them. Such a cell is its value.
bool isValueFormula(std::string_view formula) {
    std::string f(formula);
    if (f.substr(0, 3) == "of:") f.erase(0, 3);
    if (!f.empty() && f[0] == '=') f.erase(0, 1);
    return f == "NA()" || f == "TRUE()" || f == "FALSE()";
}

// The sheet's cells with its row 0, col 0 at (l1, c1), up to (l2, c2). False when memory ran out (told).
bool storeSheetCells(const office::Book& book, const file_kinds::FileKind& kind, int l1, int c1, int l2,
                     int c2, LoadLosses& losses) {
    int lastLine = std::min(l2, sheet::header().lineCount);
    int lastCol = std::min(c2, sheet::header().colCount);
    losses.outside += book.sheet.beyond;
    sheet::setLoading(true);
    bool room = true;
    for (size_t k = 0; room && k < book.sheet.cells.size(); ++k) {
        const office::BookCell& c = book.sheet.cells[k];
        long line = long(l1) + c.row, col = long(c1) + c.col;
        if (line > lastLine || col > lastCol) {
            ++losses.outside;
            continue;
        }
        Loaded v = valueOf(c, book, losses);
        bool nothing = v.isText && v.text.empty();
        if (c.formula.empty() || isValueFormula(c.formula)) {
            if (!nothing) room = storeValue(int(line), int(col), v);
            continue;
        }
        FormulaStore f = storeFormula(int(line), int(col), c, v, grammarOf(kind), l1, c1);
        if (f == FormulaStore::NO_ROOM) room = false;
        if (f != FormulaStore::UNTRANSLATED) continue;
        ++losses.formulasAsValues;
        if (!nothing) room = storeValue(int(line), int(col), v);
    }
    sheet::setLoading(false);
    sheet::setChanged(true);
    sheet::setRecalcNeeded(true);
    if (!room) arena::reportOutOfMemory();
    return room;
}

// ---- Writing.

// Code page 437 text as the office programs read it: UTF-8, the control bytes but tab and line end as
// the characters they show here.
std::string officeText(std::string_view cp437) {
    std::string out;
    for (char ch : cp437) {
        uint8_t b = uint8_t(ch);
        if (b >= 0x80 || (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) {
            char32_t u = text::cp437ToUnicode(b);
            std::string one(1, char(b));
            if (b < 0x80) {
                // The PC's glyphs of the control bytes, written out as UTF-8.
                if (u < 0x800) {
                    out += char(0xC0 | (u >> 6));
                    out += char(0x80 | (u & 0x3F));
                } else {
                    out += char(0xE0 | (u >> 12));
                    out += char(0x80 | ((u >> 6) & 0x3F));
                    out += char(0x80 | (u & 0x3F));
                }
            } else {
                out += text::cp437ToUtf8(one);
            }
        } else {
            out += ch;
        }
    }
    return out;
}

// The shortest text that reads back to the number.
std::string numberText(double v) {
    char buf[40];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

// One cell of the block as a workbook holds it.
struct Written {
    enum Kind { NONE, NUMBER, TEXT, UNDEFINED } kind = NONE;
    double number = 0;
    std::string text;        // UTF-8
    std::string formula;     // office text without "=" (and "of:="); empty: none
    bool valueOnly = false;  // a formula without a counterpart there, written as its value
};

Written cellToWrite(int line, int col, int l1, int c1, office::Grammar grammar) {
    Written w;
    const sheet::CellValue cell = sheet::cellValue(line, col);
    if (!cell.stored) return w;
    if (cell.isText()) {
        if (cell.empty && !cell.isFormula()) return w;
        w.kind = Written::TEXT;
        w.text = officeText(cell.text.view());
    } else if (values::isUndefined(cell.number) || !std::isfinite(cell.number)) {
        w.kind = Written::UNDEFINED;
    } else {
        w.kind = Written::NUMBER;
        w.number = cell.number;
    }
    if (cell.isFormula()) {
        Handle entry = sheet::formulaRecord(sheet::cellWord(line, col))->formula;
        sheet::FormulaCode code = sheet::formulaCode(entry);
        sheet::CellRef refs[formula::MAX_REFS];
        int n = sheet::formulaRefs(entry, refs, formula::MAX_REFS);
        std::string f;
        if (office::plexoToOffice(code.bytes, code.length, refs, n, line, col, l1, c1, grammar, f))
            w.formula = f;
        else w.valueOnly = true;
    }
    return w;
}

// The bytes through the safe save: "update file" when it exists, the backup, the replacement.
bool writeThroughFileLayer(std::string_view name, const file_kinds::FileKind& kind,
                           const std::string& bytes) {
    files::FileRec rec;
    if (!files::openWrite(rec, name, kind.ext, true)) return false;
    for (size_t at = 0; at < bytes.size() && !rec.failed; at += 4096) {
        size_t n = std::min<size_t>(4096, bytes.size() - at);
        files::writeBytesThroughBuffer(rec, bytes.data() + at, int(n));
    }
    if (rec.failed) {
        files::abandonWrite(rec);
        return false;
    }
    return files::commitWrite(rec);
}

// A zip archive built in memory: entries added, then its bytes.
class ZipWriter {
  public:
    ZipWriter() {
        zip_error_t ze;
        zip_error_init(&ze);
        source_ = zip_source_buffer_create(nullptr, 0, 0, &ze);
        if (source_ != nullptr) {
            zip_source_keep(source_);
            archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &ze);
        }
        zip_error_fini(&ze);
    }
    ~ZipWriter() {
        if (archive_ != nullptr) zip_discard(archive_);
        if (source_ != nullptr) zip_source_free(source_);
    }
    bool ok() const { return archive_ != nullptr; }
    // Adds an entry; stored (not compressed) when asked, as an ODF package's first entry must be.
    bool add(const char* name, std::string data, bool stored = false) {
        if (archive_ == nullptr) return false;
        kept_.push_back(std::move(data));
        const std::string& d = kept_.back();
        zip_source_t* s = zip_source_buffer(archive_, d.data(), d.size(), 0);
        if (s == nullptr) return false;
        zip_int64_t index = zip_file_add(archive_, name, s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(s);
            return false;
        }
        if (stored) zip_set_file_compression(archive_, zip_uint64_t(index), ZIP_CM_STORE, 0);
        return true;
    }
    // Closes the archive and gives its bytes.
    bool finish(std::string& bytes) {
        if (archive_ == nullptr || zip_close(archive_) != 0) return false;
        archive_ = nullptr;
        if (zip_source_open(source_) != 0) return false;
        zip_source_seek(source_, 0, SEEK_END);
        zip_int64_t size = zip_source_tell(source_);
        zip_source_seek(source_, 0, SEEK_SET);
        bytes.assign(size_t(size < 0 ? 0 : size), '\0');
        zip_int64_t got = size > 0 ? zip_source_read(source_, bytes.data(), zip_uint64_t(size)) : 0;
        zip_source_close(source_);
        return got == size;
    }

  private:
    zip_source_t* source_ = nullptr;
    zip_t* archive_ = nullptr;
    std::list<std::string> kept_;  // the entries' bytes, alive until the archive is closed
};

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

constexpr const char* ODS_MANIFEST =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

bool saveOds(std::string_view name, int l1, int c1, int l2, int c2, long& valuesOnly) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\">"
        "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">";
    xml += "<table:table-column table:number-columns-repeated=\"" + std::to_string(c2 - c1 + 1) + "\"/>";
    for (int line = l1; line <= l2; ++line) {
        xml += "<table:table-row>";
        int blanks = 0;
        for (int col = c1; col <= c2; ++col) {
            Written w = cellToWrite(line, col, l1, c1, office::Grammar::ODS);
            valuesOnly += w.valueOnly;
            if (w.kind == Written::NONE) {
                ++blanks;
                continue;
            }
            if (blanks > 0) {
                xml += "<table:table-cell table:number-columns-repeated=\"" + std::to_string(blanks) + "\"/>";
                blanks = 0;
            }
            xml += "<table:table-cell";
            if (!w.formula.empty()) {
                xml += " table:formula=\"of:=";
                xmlEscape(xml, w.formula);
                xml += "\"";
            } else if (w.kind == Written::UNDEFINED) {
                xml += " table:formula=\"of:=NA()\"";
            }
            switch (w.kind) {
                case Written::NUMBER: {
                    std::string v = numberText(w.number);
                    xml +=
                        " office:value-type=\"float\" office:value=\"" + v + "\"><text:p>" + v + "</text:p>";
                    break;
                }
                case Written::TEXT:
                    xml += " office:value-type=\"string\">";
                    odsParagraph(xml, w.text);
                    break;
                case Written::UNDEFINED:
                    xml += " office:value-type=\"string\" office:string-value=\"#N/A\"><text:p>#N/A</text:p>";
                    break;
                case Written::NONE:
                    break;
            }
            xml += "</table:table-cell>";
        }
        xml += "</table:table-row>";
    }
    xml += "</table:table></office:spreadsheet></office:body></office:document-content>\n";
    ZipWriter zip;
    std::string bytes;
    bool built = zip.ok() && zip.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", true) &&
                 zip.add("META-INF/manifest.xml", ODS_MANIFEST) && zip.add("content.xml", std::move(xml)) &&
                 zip.finish(bytes);
    if (!built) {
        console::showMessage("i/o error");
        return false;
    }
    return writeThroughFileLayer(name, file_kinds::ODS, bytes);
}

// libxlsxwriter writes a number with 16 significant digits, which does not always read back the same:
// each number's text in the sheet is put right, cell by cell, from the texts of exact.
bool exactNumbers(std::string& bytes, const std::map<std::string, std::string>& exact) {
    if (exact.empty()) return true;
    std::string sheet;
    {
        zip_error_t ze;
        zip_error_init(&ze);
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
    out.reserve(sheet.size() + exact.size() * 4);
    size_t at = 0;
    for (;;) {
        size_t c = sheet.find("<c r=\"", at);
        if (c == std::string::npos) break;
        size_t refEnd = sheet.find('"', c + 6);
        size_t close = sheet.find("</c>", c);
        if (refEnd == std::string::npos || close == std::string::npos) break;
        std::string ref = sheet.substr(c + 6, refEnd - c - 6);
        auto it = exact.find(ref);
        size_t v = sheet.find("<v>", c);
        size_t vEnd = v == std::string::npos ? v : sheet.find("</v>", v);
        out.append(sheet, at, c - at);
        if (it != exact.end() && v != std::string::npos && vEnd != std::string::npos && vEnd < close) {
            out.append(sheet, c, v + 3 - c);
            out += it->second;
            out.append(sheet, vEnd, close - vEnd);
        } else {
            out.append(sheet, c, close - c);
        }
        at = close;
    }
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
    zip_source_keep(src);
    zip_source_t* part = zip_source_buffer(za, out.data(), out.size(), 0);
    zip_int64_t index = zip_name_locate(za, "xl/worksheets/sheet1.xml", 0);
    bool ok = part != nullptr && index >= 0 && zip_file_replace(za, zip_uint64_t(index), part, 0) == 0;
    if (!ok && part != nullptr) zip_source_free(part);
    if (ok) zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    ok = ok && zip_close(za) == 0;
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
    if (ok) bytes = std::move(rebuilt);
    return ok;
}

bool saveXlsx(std::string_view name, int l1, int c1, int l2, int c2, long& valuesOnly) {
    // libxlsxwriter writes to a path: a private file first, whose bytes then go through the safe save.
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/plexo-xlsx-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) {
        console::showMessage("i/o error");
        return false;
    }
    close(fd);
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* ws = wb != nullptr ? workbook_add_worksheet(wb, "Sheet1") : nullptr;
    bool ok = ws != nullptr;
    std::map<std::string, std::string> exact;
    for (int line = l1; ok && line <= l2; ++line) {
        for (int col = c1; ok && col <= c2; ++col) {
            Written w = cellToWrite(line, col, l1, c1, office::Grammar::XLSX);
            valuesOnly += w.valueOnly;
            lxw_row_t r = lxw_row_t(line - l1);
            lxw_col_t cc = lxw_col_t(col - c1);
            lxw_error e = LXW_NO_ERROR;
            std::string f = "=" + w.formula;
            switch (w.kind) {
                case Written::NONE:
                    break;
                case Written::NUMBER:
                    e = w.formula.empty()
                            ? worksheet_write_number(ws, r, cc, w.number, nullptr)
                            : worksheet_write_formula_num(ws, r, cc, f.c_str(), nullptr, w.number);
                    exact[office::cellNameText({int32_t(r), int32_t(cc), false, false})] =
                        numberText(w.number);
                    break;
                case Written::TEXT:
                    e = w.formula.empty()
                            ? worksheet_write_string(ws, r, cc, w.text.c_str(), nullptr)
                            : worksheet_write_formula_str(ws, r, cc, f.c_str(), nullptr, w.text.c_str());
                    break;
                case Written::UNDEFINED:
                    e = worksheet_write_formula_str(ws, r, cc, w.formula.empty() ? "=NA()" : f.c_str(),
                                                    nullptr, "#N/A");
                    break;
            }
            ok = e == LXW_NO_ERROR;
        }
    }
    lxw_error closed = wb != nullptr ? workbook_close(wb) : LXW_ERROR_MEMORY_MALLOC_FAILED;
    ok = ok && closed == LXW_NO_ERROR;
    std::string bytes;
    if (ok) {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        ok = in != nullptr;
        char buf[65536];
        size_t n = 0;
        while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.append(buf, n);
        if (in != nullptr) {
            ok = ok && !std::ferror(in);
            std::fclose(in);
        }
    }
    std::remove(path.c_str());
    if (!ok || !exactNumbers(bytes, exact)) {
        console::showMessage("i/o error");
        return false;
    }
    return writeThroughFileLayer(name, file_kinds::XLSX, bytes);
}

// ---- The menu items.

// The format menu; nullptr on Esc.
const file_kinds::FileKind* chooseFormat() {
    switch (console::chooseFromMenu("..xlsx  ..ods   ", "OFFICE FILE FORMAT")) {
        case console::K_F1:
            return &file_kinds::XLSX;
        case console::K_F2:
            return &file_kinds::ODS;
        default:
            return nullptr;
    }
}

// The sheet to load (UTF-8): empty for a book of one sheet, else the one picked from the list. Nothing
// on Esc or when the file cannot be read (told).
std::optional<std::string> chooseSheet(std::string_view name, const file_kinds::FileKind& kind) {
    office::Book book;
    if (!readSheet(name, kind, "", book)) return std::nullopt;
    if (book.sheetNames.size() <= 1) return std::string();
    std::vector<std::string> shown;
    for (const std::string& n : book.sheetNames) shown.push_back(text::utf8TextToCp437(n));
    console::setPickNames(shown);
    console::PromptFields fields;
    console::setFieldText(fields, 1, shown[0]);
    if (!console::runPrompt("pick sheet: \"FS ", fields)) return std::nullopt;
    std::string picked(text::trimRightView(fields.text[1].view()));
    for (size_t i = 0; i < shown.size(); ++i) {
        if (text::sameName(shown[i], picked)) return book.sheetNames[i];
    }
    return text::cp437ToUtf8(picked);  // a name typed: the load says when the book has no such sheet
}

}  // namespace

bool loadOfficeReform(std::string_view name, const file_kinds::FileKind& kind, std::string_view sheet) {
    office::Book book;
    if (!readSheet(name, kind, sheet, book)) return false;
    long lines = std::max<long>(1, book.sheet.rows), cols = std::max<long>(1, book.sheet.cols);
    if (!sizeFits(lines, cols)) return false;
    if (!sheet::createWorksheet(int(lines), int(cols))) return false;  // the arena has said why
    LoadLosses losses;
    bool room = storeSheetCells(book, kind, 1, 1, int(lines), int(cols), losses);
    sheet::rebuildNamesIndex();
    reportLosses(losses);
    return room;
}

bool loadOfficeBlock(std::string_view name, const file_kinds::FileKind& kind, std::string_view sheet, int l1,
                     int c1, int l2, int c2) {
    office::Book book;
    if (!readSheet(name, kind, sheet, book)) return false;
    LoadLosses losses;
    bool room = storeSheetCells(book, kind, l1, c1, l2, c2, losses);
    reportLosses(losses);
    return room;
}

bool saveOffice(std::string_view name, const file_kinds::FileKind& kind, int l1, int c1, int l2, int c2) {
    console::showPleaseWait();
    long valuesOnly = 0;
    bool saved =
        isXlsx(kind) ? saveXlsx(name, l1, c1, l2, c2, valuesOnly) : saveOds(name, l1, c1, l2, c2, valuesOnly);
    if (saved && valuesOnly > 0)
        console::showReport({withThousands(valuesOnly) + (valuesOnly == 1 ? " formula written as its value"
                                                                          : " formulas written as values")});
    return saved;
}

void loadOfficeCommand() {
    const file_kinds::FileKind* kind = chooseFormat();
    if (kind == nullptr) return;
    int how = console::chooseFromMenu("..block ..reform", "LOAD OFFICE FILE");
    if (how != console::K_F1 && how != console::K_F2) return;
    bool reform = how == console::K_F2;
    if (reform && sheet::header().changed && !console::askYesNo("ignore changes to worksheet")) return;
    std::optional<console::FileAnswer> answer = console::askFileName(
        reform ? "reformat worksheet and load" : "load", reform ? "" : "into", kind->letter);
    if (!answer) return;
    std::optional<std::string> sheet = chooseSheet(answer->name.view(), *kind);
    if (!sheet) {
        sheet::redisplayWorksheet();
        return;
    }
    std::string wanted = *sheet;
    sheet::nameStep(sheet::fileStepName(reform ? "reform" : "load", answer->name.view(), kind->ext));
    bool ok = false;
    if (reform) {
        ok = loadOfficeReform(answer->name.view(), *kind, wanted);
        if (ok) sheet::resetWindows(1, 1);
    } else {
        const sheet::CellRef& a = answer->first;
        const sheet::CellRef& b = answer->last;
        ok = loadOfficeBlock(answer->name.view(), *kind, wanted, a.line, a.col, b.line, b.col);
    }
    (void)ok;  // a failure was reported
    sheet::redisplayWorksheet();
}

void saveOfficeCommand() {
    const file_kinds::FileKind* kind = chooseFormat();
    if (kind == nullptr) return;
    std::optional<console::FileAnswer> answer = console::askFileName("save", "from", kind->letter);
    if (!answer) return;
    const sheet::CellRef& a = answer->first;
    const sheet::CellRef& b = answer->last;
    (void)saveOffice(answer->name.view(), *kind, a.line, a.col, b.line, b.col);  // a failure was reported
    sheet::redisplayWorksheet();
}

}  // namespace interchange
