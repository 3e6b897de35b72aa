// Comma-separated values (.csv): the writer, the reader and the worksheet loads.
#include "interchange/csv_file.h"

#include <algorithm>
#include <charconv>

#include "base/cell_flags.h"
#include "base/cp437.h"
#include "base/file_kinds.h"
#include "base/pstring.h"
#include "base/values.h"
#include "commands/display.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "files/file_rec.h"
#include "interchange/delimited_records.h"
#include "sheet/worksheet.h"

namespace interchange {

namespace {

// Reads the whole file; false when it could not be opened (reported). A read error ends it where it
// happened, as the other readers do.
bool readFile(std::string_view name, const file_kinds::FileKind& kind, std::string& bytes) {
    files::FileRec rec;
    if (!files::openRead(rec, name, kind.ext, true)) return false;
    uint8_t c = 0;
    while (files::readBytes(rec, &c, 1)) bytes.push_back(char(c));
    files::closeRead(rec);
    return true;
}

void storeField(int line, int col, const CsvField& field) {
    double value = 0;
    if (!field.quoted && field.text.empty()) return;
    // A store that found no room leaves the cell as it was; the arena has told the user.
    if (!field.quoted && csvNumber(field.text, value)) {
        sheet::moveTo(line, col);
        sheet::setCurFlags(cell_flags::INPUT);
        sheet::setCurValue(value);
        (void)sheet::storeNumber();
        return;
    }
    sheet::moveTo(line, col);
    sheet::setCurFlags(cell_flags::STRING_INPUT);
    sheet::setCurText(field.text);  // cut to the cell text's 72 characters
    (void)sheet::storeString();
}

}  // namespace

void storeRecords(const std::vector<CsvRecord>& records, int l1, int c1, int l2, int c2) {
    int lastLine = std::min(l2, sheet::header().lineCount);
    int lastCol = std::min(c2, sheet::header().colCount);
    for (size_t r = 0; r < records.size() && l1 + long(r) <= lastLine; ++r) {
        const CsvRecord& record = records[r];
        for (size_t f = 0; f < record.size() && c1 + long(f) <= lastCol; ++f) {
            storeField(l1 + int(r), c1 + int(f), record[f]);
        }
    }
    sheet::setChanged(true);
    sheet::setRecalcNeeded(true);
}

char separatorOf(const file_kinds::FileKind& kind) { return &kind == &file_kinds::TSV ? '\t' : ','; }

std::vector<CsvRecord> parseCsv(std::string_view bytes, char separator) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::vector<CsvRecord> records;
    forEachRecord(bytes, separator, [&](const std::vector<DelimitedField>& fields) {
        CsvRecord record;
        for (const DelimitedField& f : fields)
            record.push_back(CsvField{text::utf8TextToCp437(f.text), f.quoted});
        records.push_back(std::move(record));
    });
    return records;
}

bool csvNumberText(double value, std::string& out) {
    if (values::isUndefined(value) || value != value || value - value != 0) return false;
    char buffer[40];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return false;
    out.assign(buffer, ptr);
    return true;
}

bool csvNumber(std::string_view text, double& value) {
    text = text::decimalCandidate(text);
    if (text.empty()) return false;
    if (text.front() == '+') text.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    value = v;
    return true;
}

void appendCsvField(std::string& line, const CsvField& field, char separator) {
    // A number's text: printable ASCII reads the same in both code sets.
    const std::string& t = field.text;
    if (!field.quoted && std::all_of(t.begin(), t.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        line += t;
        return;
    }
    std::string utf8 = text::cp437ToUtf8(field.text);
    double ignored = 0;
    const char special[] = {separator, '"', '\r', '\n', '\0'};
    bool quote = field.quoted && (utf8.empty() || utf8.find_first_of(special) != std::string::npos ||
                                  csvNumber(utf8, ignored) || utf8.front() == ' ' || utf8.back() == ' ');
    if (!quote) {
        line += utf8;
        return;
    }
    line.push_back('"');
    for (char c : utf8) {
        if (c == '"') line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

std::string csvLine(const std::vector<CsvField>& fields, char separator) {
    std::string line;
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) line.push_back(separator);
        appendCsvField(line, fields[k], separator);
    }
    return line;
}

void lineFields(int line, int c1, int c2, std::vector<CsvField>& fields) {
    fields.resize(size_t(c2 - c1 + 1));
    for (int col = c1; col <= c2; ++col) {
        CsvField& field = fields[size_t(col - c1)];
        sheet::loadCellAt(line, col);
        const sheet::CellRegister& cell = sheet::reg();
        field.quoted = false;
        field.text.clear();
        if (cell.curWord == 0 || cell.curEmpty) continue;  // an empty cell, a text formula without a text
        if (cell.curFlags & cell_flags::STRING) {
            field.quoted = true;  // a text: quoted where it could be mistaken for something else
            field.text = cell.curText.view();
        } else if (!csvNumberText(cell.curValue, field.text)) {
            field.text.clear();
        }
    }
}

bool saveCsv(std::string_view name, int l1, int c1, int l2, int c2, const file_kinds::FileKind& kind) {
    files::FileRec rec;
    if (!files::openWrite(rec, name, kind.ext, true)) return false;
    console::showPleaseWait();
    std::vector<CsvField> fields;
    for (int line = l1; line <= l2 && !rec.failed; ++line) {
        lineFields(line, c1, c2, fields);
        files::writeChars(rec, csvLine(fields, separatorOf(kind)));
        files::writeChars(rec, "\r\n");
    }
    if (rec.failed) {
        files::abandonWrite(rec);
        return false;
    }
    return files::commitWrite(rec);
}

bool loadCsv(std::string_view name, int l1, int c1, int l2, int c2, const file_kinds::FileKind& kind) {
    std::string bytes;
    if (!readFile(name, kind, bytes)) return false;
    console::showPleaseWait();
    storeRecords(parseCsv(bytes, separatorOf(kind)), l1, c1, l2, c2);
    return true;
}

bool loadCsvReform(std::string_view name, const file_kinds::FileKind& kind) {
    std::string bytes;
    if (!readFile(name, kind, bytes)) return false;
    console::showPleaseWait();
    std::vector<CsvRecord> records = parseCsv(bytes, separatorOf(kind));
    long lines = std::max<long>(1, long(records.size()));
    long cols = 1;
    for (const CsvRecord& r : records) cols = std::max(cols, long(r.size()));
    if (lines > 9999 || lines * cols > 65535) {
        console::showMessage(lines > 9999 ? "number of lins too big." : "number of cols too big.");
        return false;
    }
    if (!sheet::createWorksheet(int(lines), int(cols))) return false;  // the arena has said why
    storeRecords(records, 1, 1, int(lines), int(cols));
    sheet::rebuildNamesIndex();
    return true;
}

void loadCsvBlockCommand(const file_kinds::FileKind& kind) {
    std::optional<console::FileAnswer> answer = console::askFileName("load", "into", kind.letter);
    if (!answer) return;
    const sheet::CellRef& a = answer->first;
    const sheet::CellRef& b = answer->last;
    (void)loadCsv(answer->name.view(), a.line, a.col, b.line, b.col, kind);  // a failure was reported
    sheet::redisplayWorksheet();
}

void loadCsvReformCommand(const file_kinds::FileKind& kind) {
    if (sheet::header().changed && !console::askYesNo("ignore changes to worksheet")) return;
    std::optional<console::FileAnswer> answer = console::askFileName("reformat worksheet and load", "", kind.letter);
    if (!answer) return;
    if (loadCsvReform(answer->name.view(), kind)) sheet::resetWindows(1, 1);
    sheet::redisplayWorksheet();
}

void saveCsvCommand(const file_kinds::FileKind& kind) {
    std::optional<console::FileAnswer> answer = console::askFileName("save", "from", kind.letter);
    if (!answer) return;
    const sheet::CellRef& a = answer->first;
    const sheet::CellRef& b = answer->last;
    (void)saveCsv(answer->name.view(), a.line, a.col, b.line, b.col, kind);  // a failure was reported
    sheet::redisplayWorksheet();
}

}  // namespace interchange
