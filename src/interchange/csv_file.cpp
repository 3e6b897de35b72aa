// Comma-separated values (.csv): the writer, the reader and the worksheet loads.
#include "interchange/csv_file.h"

#include <algorithm>
#include <charconv>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/cp437.h"
#include "base/file_kinds.h"
#include "base/pstring.h"
#include "base/values.h"
#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "files/file_rec.h"
#include "interchange/delimited_records.h"
#include "interchange/fact_reader.h"
#include "interchange/load_report.h"
#include "sheet/block_walk.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/record_preview.h"
#include "sheet/table_view.h"
#include "sheet/worksheet.h"

namespace interchange {

namespace {

// What a worksheet holds: lines, cols, cells.
constexpr long MAX_LINES = 9999;
constexpr long MAX_COLS = 9999;
constexpr long MAX_CELLS = 65535;
// A text field's bytes taken: UTF-8 for at least a cell text's 72 characters (the rest a cell would cut).
constexpr size_t FIELD_BYTES = 4 * 72;
// The longest record read: far beyond a line of a worksheet's fields, well within memory.
constexpr int RECORD_LIMIT = 2 << 20;

// "csv file too big: " (or the kind's own extension) and what passes the limit.
std::string tooBig(const file_kinds::FileKind& kind, const std::string& what) {
    return std::string(kind.ext.substr(1)) + " file too big: " + what;
}

// The file opened for reading record by record (blank lines are records of one empty field); false when
// it could not be (reported).
bool openRecords(FactReader& reader, std::string_view name, const file_kinds::FileKind& kind) {
    return reader.open(name, kind.ext, true, RECORD_LIMIT);
}

// The next record, or false at the end of the file (a read error ends it where it happened, as the
// other readers do); too long: a record longer than RECORD_LIMIT ended the reading. A comma text file
// ends at a line that begins with Ctrl-Z, as every text file of that kind does (the save writes one).
bool nextRecord(FactReader& reader, const file_kinds::FileKind& kind, bool& tooLong) {
    FactReader::Next n = reader.next();
    tooLong = n == FactReader::Next::TOO_LONG;
    if (n != FactReader::Next::RECORD) return false;
    if (&kind != &file_kinds::COMMA_TEXT || reader.fields().empty()) return true;
    const DelimitedField& first = reader.fields().front();
    return first.quoted || first.text.empty() || first.text.front() != '\x1A';
}

// A field the cell refuses leaves it as it was; false when it found no room.
bool storeField(int line, int col, const CsvField& field, LoadLosses* losses) {
    double value = 0;
    if (!field.quoted && field.text.empty()) return true;
    if (!field.quoted && csvNumber(field.text, value))
        return sheet::storeNumberAt(line, col, value, cell_flags::INPUT) != sheet::StoreOutcome::NO_MEMORY;
    if (losses != nullptr) (void)cellText(field.text, *losses);  // counts a text cut and lost blanks
    // The text is cut to a cell text's 72 characters.
    const sheet::StoreOutcome stored = sheet::storeTextAt(line, col, field.text, cell_flags::STRING_INPUT);
    return stored != sheet::StoreOutcome::NO_MEMORY;
}

// The end of a load into the worksheet: the change flags, and "out of memory, save and reload" when a
// field found no room (room false), which ended it.
void endOfLoad(bool room) {
    sheet::setChanged(true);
    sheet::setRecalcNeeded(true);
    if (!room) arena::reportOutOfMemory();
}

// The file's records from the first into lines l1.., cols c1.., as storeRecords stores them; reading
// stops after the last line the block (and the worksheet) takes, at a record too long (said) and at the
// first field without room (said). False only when memory ended it.
bool storeFromFile(FactReader& reader, const file_kinds::FileKind& kind, int l1, int c1, int l2, int c2,
                   LoadLosses& losses) {
    int lastLine = std::min(l2, sheet::header().lineCount);
    int lastCol = std::min(c2, sheet::header().colCount);
    bool tooLong = false;
    bool room = true;
    size_t unmapped = 0;
    for (long line = l1; room && nextRecord(reader, kind, tooLong); ++line) {
        const std::vector<DelimitedField>& fields = reader.fields();
        // A record beyond the block: said, and the file read no further (it may be very long).
        if (line > lastLine) {
            losses.recordsBeyond = true;
            break;
        }
        for (size_t f = 0; room && f < fields.size(); ++f) {
            if (c1 + long(f) > lastCol) {
                if (fields[f].quoted || !fields[f].text.empty()) ++losses.outside;
                continue;
            }
            // A number is read with all its digits (a comma file holds a number too wide for any col
            // so); only a text is cut.
            std::string_view raw = fields[f].text;
            double ignored = 0;
            if (raw.size() > FIELD_BYTES && (fields[f].quoted || !csvNumber(raw, ignored)))
                raw = raw.substr(0, FIELD_BYTES);
            CsvField field{text::utf8TextToCp437(raw, &unmapped), fields[f].quoted};
            room = storeField(int(line), c1 + int(f), field, &losses);
        }
    }
    losses.unmapped += long(unmapped);
    endOfLoad(room);
    if (tooLong)
        console::showMessage(tooBig(kind, "a line over " + std::to_string(RECORD_LIMIT >> 20) + " MB"));
    return room;
}

// The size of a worksheet that takes the whole file: its records and its widest record's fields. False,
// and the file read no further, once it passes what a worksheet holds (message set).
bool measure(FactReader& reader, const file_kinds::FileKind& kind, long& lines, long& cols,
             std::string& message) {
    lines = 0;
    cols = 1;
    bool tooLong = false;
    while (nextRecord(reader, kind, tooLong)) {
        ++lines;
        cols = std::max(cols, long(reader.fields().size()));
        if (lines > MAX_LINES) {
            message = tooBig(kind, "over " + std::to_string(MAX_LINES) + " lines");
            return false;
        }
        if (cols > MAX_COLS || lines * cols > MAX_CELLS) {
            message =
                tooBig(kind, std::to_string(cols) + " fields, over " + std::to_string(MAX_CELLS) + " cells");
            return false;
        }
    }
    if (tooLong) {
        message = tooBig(kind, "a line over " + std::to_string(RECORD_LIMIT >> 20) + " MB");
        return false;
    }
    lines = std::max<long>(lines, 1);
    return true;
}

}  // namespace

bool storeRecords(const std::vector<CsvRecord>& records, int l1, int c1, int l2, int c2, LoadLosses* losses) {
    int lastLine = std::min(l2, sheet::header().lineCount);
    int lastCol = std::min(c2, sheet::header().colCount);
    bool room = true;
    for (size_t r = 0; room && r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        for (size_t f = 0; room && f < record.size(); ++f) {
            bool inside = l1 + long(r) <= lastLine && c1 + long(f) <= lastCol;
            if (inside) room = storeField(l1 + int(r), c1 + int(f), record[f], losses);
            else if (losses != nullptr && (record[f].quoted || !record[f].text.empty())) ++losses->outside;
        }
    }
    endOfLoad(room);
    return room;
}

char separatorOf(const file_kinds::FileKind& kind) { return &kind == &file_kinds::TSV ? '\t' : ','; }

std::vector<CsvRecord> parseCsv(std::string_view bytes, char separator, size_t* unmapped) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::vector<CsvRecord> records;
    forEachRecord(bytes, separator, [&](const std::vector<DelimitedField>& fields) {
        CsvRecord record;
        for (const DelimitedField& f : fields)
            record.push_back(CsvField{text::utf8TextToCp437(f.text, unmapped), f.quoted});
        records.push_back(std::move(record));
    });
    return records;
}

namespace {
// A number's field into buffer (values::SHORTEST_TEXT_ROOM bytes): its length, 0 for the undefined value,
// NaN and the infinities, which write none.
size_t numberField(double value, char* buffer) {
    if (values::isUndefined(value) || value - value != 0) return 0;  // NaN - NaN and inf - inf are NaN
    return size_t(values::shortestText(value, buffer) - buffer);
}
}  // namespace

bool csvNumberText(double value, std::string& out) {
    char buffer[values::SHORTEST_TEXT_ROOM];
    const size_t n = numberField(value, buffer);
    if (n == 0) return false;
    out.assign(buffer, n);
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
    // A text that other spreadsheets would take for a formula ("=", "+", "-", "@" first) is quoted too.
    bool quote = field.quoted && (utf8.empty() || utf8.find_first_of(special) != std::string::npos ||
                                  csvNumber(utf8, ignored) || utf8.front() == ' ' || utf8.back() == ' ' ||
                                  std::string_view("=+-@").find(utf8.front()) != std::string_view::npos);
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

namespace {

// The field of the cell at (line, col) as the model gives it.
void cellField(int line, int col, CsvField& field) {
    const sheet::CellValue cell = sheet::cellValue(line, col);
    field.quoted = false;
    field.text.clear();
    // An empty cell, or a text formula without a text; a table view's cells are never empty.
    if (cell.empty) return;
    if (cell.isText()) {
        field.quoted = true;  // a text: quoted where it could be mistaken for something else
        field.text = cell.text.view();
    } else if (!csvNumberText(cell.number, field.text)) {
        field.text.clear();
    }
}

// The lines of the block from the cell store along its leaves (sheet/block_walk.h): a number cell's
// field, as csvNumberText writes it (nothing for the undefined value), straight into the file's buffer;
// any other cell's as the model gives it.
void writeBlockLines(files::FileRec& rec, int l1, int c1, int l2, int c2, char separator) {
    sheet::BlockWalk walk;
    sheet::startBlockWalk(walk, l1, c1, l2, c2);
    std::string text;
    CsvField field;
    int line = l1, col = c1;
    for (int n; !rec.failed && (n = sheet::nextBlockCells(walk)) > 0;) {
        for (int i = 0; i < n; ++i) {
            if (col > c1) files::writeBytes(rec, &separator, 1);
            if (walk.cells[i].text) {
                cellField(line, col, field);
                text.clear();
                appendCsvField(text, field, separator);
                files::writeChars(rec, text);
            } else {
                char buffer[values::SHORTEST_TEXT_ROOM];
                files::writeBytes(rec, buffer, int(numberField(walk.cells[i].number, buffer)));
            }
            if (++col > c2) {
                files::writeBytes(rec, "\r\n", 2);
                col = c1;
                ++line;
            }
        }
    }
}

}  // namespace

void lineFields(int line, int c1, int c2, std::vector<CsvField>& fields) {
    fields.resize(size_t(c2 - c1 + 1));
    for (int col = c1; col <= c2; ++col) cellField(line, col, fields[size_t(col - c1)]);
}

bool saveCsv(std::string_view name, int l1, int c1, int l2, int c2, const file_kinds::FileKind& kind) {
    files::FileRec rec;
    if (!files::openWrite(rec, name, kind.ext, true)) return false;
    console::showPleaseWait();
    // A table view's cells and the record preview's line are what the register makes of them, cell by cell.
    if (!tableview::active() && !sheet::recordPreview().rawRecordPreview) {
        writeBlockLines(rec, l1, c1, l2, c2, separatorOf(kind));
    } else {
        std::vector<CsvField> fields;
        for (int line = l1; line <= l2 && !rec.failed; ++line) {
            lineFields(line, c1, c2, fields);
            files::writeChars(rec, csvLine(fields, separatorOf(kind)));
            files::writeChars(rec, "\r\n");
        }
    }
    if (rec.failed) {
        files::abandonWrite(rec);
        return false;
    }
    return files::commitWrite(rec);
}

bool loadCsv(std::string_view name, int l1, int c1, int l2, int c2, const file_kinds::FileKind& kind) {
    FactReader reader;
    if (!openRecords(reader, name, kind)) return false;
    console::showPleaseWait();
    LoadLosses losses;
    // What was read before a record too long or a field without room stays; only memory makes it false.
    const bool read = storeFromFile(reader, kind, l1, c1, l2, c2, losses);
    reportLosses(losses);
    return read;
}

namespace {
// The reform load; `replaced` tells whether the worksheet was replaced (whatever the outcome).
bool reform(std::string_view name, const file_kinds::FileKind& kind, bool& replaced) {
    replaced = false;
    FactReader reader;
    if (!openRecords(reader, name, kind)) return false;
    console::showPleaseWait();
    long lines = 0, cols = 0;
    std::string message;
    bool fits = measure(reader, kind, lines, cols, message);
    // Read again from the start; a file that changed meanwhile is held to the worksheet's size.
    if (!fits) {
        if (!message.empty()) console::showMessage(message);
        return false;
    }
    if (!openRecords(reader, name, kind)) return false;
    replaced = true;
    if (!sheet::createWorksheet(int(lines), int(cols))) {
        // The cell store refuses quietly: the smaller worksheet left has no room for the cells.
        arena::reportOutOfMemory();
        return false;
    }
    LoadLosses losses;
    // What was read before a record too long or a field without room stays; only memory makes it false.
    const bool read = storeFromFile(reader, kind, 1, 1, int(lines), int(cols), losses);
    sheet::rebuildNamesIndex();
    reportLosses(losses);
    return read;
}
}  // namespace

bool loadCsvReform(std::string_view name, const file_kinds::FileKind& kind) {
    bool replaced = false;
    return reform(name, kind, replaced);
}

void loadCsvBlockCommand(const file_kinds::FileKind& kind) {
    std::optional<console::FileAnswer> answer = console::askFileName("load", "into", kind.letter);
    if (!answer) return;
    const sheet::CellRef& a = answer->first;
    const sheet::CellRef& b = answer->last;
    sheet::nameStep(sheet::fileStepName("load", answer->name.view(), kind.ext));
    (void)loadCsv(answer->name.view(), a.line, a.col, b.line, b.col, kind);  // a failure was reported
    sheet::redisplayWorksheet();
}

void loadCsvReformCommand(const file_kinds::FileKind& kind) {
    if (sheet::header().changed && !console::askYesNo("ignore changes to worksheet")) return;
    std::optional<console::FileAnswer> answer = console::askFileName("reformat worksheet and load", "", kind.letter);
    if (!answer) return;
    sheet::nameStep(sheet::fileStepName("reform", answer->name.view(), kind.ext));
    // A load that memory stopped has replaced the worksheet as well.
    bool replaced = false;
    (void)reform(answer->name.view(), kind, replaced);
    if (replaced) sheet::resetWindows(1, 1);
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
