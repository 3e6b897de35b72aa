// DIF files (DF): the block writer and the reader that takes back the layout the writer produces.
#include "interchange/dif_file.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/file_kinds.h"
#include "base/pstring.h"
#include "base/values.h"
#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "files/file_rec.h"
#include "interchange/load_report.h"
#include "interchange/text_encoding.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/number_format.h"
#include "sheet/worksheet.h"

namespace interchange {

namespace {

constexpr std::string_view ERROR_READING = "error reading dif file";
// Line and col counters stop here, far beyond any worksheet, so that a huge file cannot wrap them.
constexpr int COUNTER_LIMIT = 1 << 30;

// ---- Writing.

void writeItem(files::FileRec& rec, std::string_view first, std::string_view second) {
    files::writeTextLine(rec, first);
    files::writeTextLine(rec, second);
}

// A line end inside the text would end the string line: it goes out as a blank.
void writeQuoted(files::FileRec& rec, std::string_view text) {
    std::string line = "\"";
    line += textForFile(text::lineEndsAsBlanks(text));
    line += '"';
    files::writeTextLine(rec, line);
}

void writeCellItem(files::FileRec& rec, int line, int col) {
    const sheet::CellValue cell = sheet::cellValue(line, col);
    std::string number;
    if (!cell.isText()) {
        // A number whose value is undefined has no number text; it goes out as the value "not
        // available", as the office programs write it, which the reader takes back as undefined.
        if (difNumberText(cell.number, number)) writeItem(rec, "0," + number, "V");
        else writeItem(rec, "0,0", "NA");
        return;
    }
    files::writeTextLine(rec, "1,0");
    writeQuoted(rec, cell.text.view());
}

void writeHeader(files::FileRec& rec, int vectors, int tuples) {
    files::writeTextLine(rec, "TABLE");
    files::writeTextLine(rec, "0,1");
    writeQuoted(rec, "");
    files::writeTextLine(rec, "VECTORS");
    files::writeTextLine(rec, "0," + std::to_string(vectors));
    writeQuoted(rec, "");
    files::writeTextLine(rec, "TUPLES");
    files::writeTextLine(rec, "0," + std::to_string(tuples));
    writeQuoted(rec, "");
    files::writeTextLine(rec, "DATA");
    files::writeTextLine(rec, "0,0");
    writeQuoted(rec, "");
}

// ---- Reading.

enum LineKind { STRING_LINE, NUMBER_LINE, WORD_LINE };

LineKind kindOf(const PString<255>& line) {
    if (line.empty()) return WORD_LINE;
    char c = char(line.at(1));
    if (c == '"') return STRING_LINE;
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) return NUMBER_LINE;
    return WORD_LINE;
}

// One side of a number pair: blanks around it dropped, then a decimal number taken whole. Only signs,
// digits, the point and an exponent letter may appear, so that words like "inf" or "nan" do not read.
bool convertNumber(std::string_view text, double& value) {
    text = text::decimalCandidate(text);
    if (text.empty()) return false;
    std::string s(text);
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

// A number pair: the type number before the comma must convert; the value after it is returned as its
// text, which the item's indicator interprets.
bool convertPair(const PString<255>& line, double& t, std::string& value) {
    std::string_view text = line.view();
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    value = text.substr(comma + 1);
    return convertNumber(text.substr(0, comma), t);
}

// A number as the writer writes it: a value whose 15 digits round beyond the largest double (as the
// largest double's do) is that largest double, not an infinity.
bool itemNumber(std::string_view text, double& v) {
    if (!convertNumber(text, v)) return false;
    if (std::isinf(v)) v = v > 0 ? DBL_MAX : -DBL_MAX;
    return true;
}

// A value slot that other programs fill with the value as they show it: TRUE and FALSE, a percentage,
// a date with or without its time ("2024-02-29 13:45:00", "2/19/14"). The number it stands for; false
// when it is none of these (the slot's text then becomes the cell's text).
bool shownValue(std::string_view text, double& v) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text == "TRUE" || text == "FALSE") {
        v = text == "TRUE" ? 1 : 0;
        return true;
    }
    if (!text.empty() && text.back() == '%' && convertNumber(text.substr(0, text.size() - 1), v)) {
        v /= 100;
        return true;
    }
    // ISO dates (LibreOffice) and month/day/year (Excel): day numbers from 1 January 1960.
    int y = 0, m = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    char sep1 = 0, sep2 = 0;
    std::string t(text);
    int got = std::sscanf(t.c_str(), "%d%c%d%c%d %d:%d:%lf", &y, &sep1, &m, &sep2, &d, &h, &mi, &sec);
    if (got < 5 || sep1 != sep2 || (sep1 != '-' && sep1 != '/')) return false;
    if (sep1 == '/') {  // month/day/year, two-digit years as the spreadsheets read them
        int month = y, day = m;
        y = d < 100 ? (d < 30 ? 2000 + d : 1900 + d) : d;
        m = month;
        d = day;
    }
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    auto days = [](long yy, long mm, long dd) {
        yy -= mm <= 2;
        long era = (yy >= 0 ? yy : yy - 399) / 400;
        long yoe = yy - era * 400;
        long doy = (153 * (mm + (mm > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
        return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
    };
    v = double(days(y, m, d) - days(1960, 1, 1));
    if (got >= 7) v += (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
    return true;
}

struct Reader {
    files::FileRec rec;
    PString<255> line;
    FileEncoding encoding = FileEncoding::CP437;
    // What the load lost, reported after it; a reader that only measures the file (measuring) stores
    // nothing and keeps the extent of its items instead.
    LoadLosses losses;
    bool measuring = false;
    bool noRoom = false;  // a cell found no room, which ended the load
    long lastLine = 0, lastCol = 0;

    bool next() { return files::readShortLine(rec, line); }
    bool nextWord(std::string_view word) { return next() && kindOf(line) == WORD_LINE && line == word; }
    bool skip(int n) {
        for (int k = 0; k < n; ++k) {
            if (!next()) return false;
        }
        return true;
    }
};

// A store the cell refuses leaves it as it was; false when it found no room, which ends the load (the
// cells read so far stay).
bool roomFor(Reader& r, sheet::StoreOutcome stored) {
    if (stored == sheet::StoreOutcome::NO_MEMORY) r.noRoom = true;
    return !r.noRoom;
}

bool storeNumberItem(Reader& r, int line, int col, double value) {
    return roomFor(r, sheet::storeNumberAt(line, col, value, cell_flags::INPUT));
}

bool storeStringItem(Reader& r, int line, int col, std::string_view text) {
    // The text is cut to a cell text's 72 characters.
    return roomFor(r, sheet::storeTextAt(line, col, text, cell_flags::STRING_INPUT));
}

// A text item of the file in code page 437, its losses counted.
std::string itemText(Reader& r, std::string_view text) {
    size_t unmapped = 0;
    std::string t = textFrom(text, r.encoding, &unmapped);
    r.losses.unmapped += long(unmapped);
    return cellText(t, r.losses);
}

// A string item's text: the line without its quotes; a line that does not end with its quote goes on
// in the next lines (other programs write a line break inside a text as it stands), each line break
// read as a blank; a doubled quote inside is one quote. False when the file ends inside the text.
bool readString(Reader& r, std::string& text) {
    std::string_view first = r.line.view();
    first.remove_prefix(1);
    text = first;
    while (text.empty() || text.back() != '"') {
        if (!r.next()) return false;
        text += ' ';
        text += r.line.view();
        if (text.size() > 4096) return false;  // no text of a cell runs on so far
    }
    text.pop_back();
    for (size_t at = text.find("\"\""); at != std::string::npos; at = text.find("\"\"", at + 1))
        text.erase(at, 1);
    return true;
}

// The tuples after the header, up to "EOD". False at the first departure from the layout and at the first
// cell without room (noRoom set).
bool readTuples(Reader& r, int l1, int c1, int l2, int c2) {
    for (int line = l1;; line = line < COUNTER_LIMIT ? line + 1 : line) {
        if (!r.next() || kindOf(r.line) != WORD_LINE) return false;
        if (r.line == std::string_view("EOD")) return true;
        if (!(r.line == std::string_view("BOT"))) return false;
        for (int col = c1;; col = col < COUNTER_LIMIT ? col + 1 : col) {
            double t = 0, v = 0;
            std::string value;
            if (!r.next() || kindOf(r.line) != NUMBER_LINE || !convertPair(r.line, t, value)) return false;
            if (t < -0.5) break;
            if (!r.next()) return false;
            bool inside = !r.measuring && line <= l2 && col <= c2 && line <= sheet::header().lineCount &&
                          col <= sheet::header().colCount;
            if (r.measuring) {
                r.lastLine = std::max<long>(r.lastLine, line);
                r.lastCol = std::max<long>(r.lastCol, col);
            } else if (!inside) {
                ++r.losses.outside;
            }
            switch (kindOf(r.line)) {
                case WORD_LINE: {
                    std::string_view word = r.line.view();
                    if (word == "V") {
                        // The value as a number, or as the value the other program shows.
                        if (itemNumber(value, v) || shownValue(value, v)) {
                            if (inside && !storeNumberItem(r, line, col, v)) return false;
                        } else if (inside && !storeStringItem(r, line, col, itemText(r, value))) {
                            return false;
                        }
                    } else if (word == "TRUE" || word == "FALSE") {
                        if (inside && !storeNumberItem(r, line, col, word == "TRUE" ? 1 : 0)) return false;
                    } else if (word == "ERROR" || word == "NA") {
                        if (inside && !storeNumberItem(r, line, col, values::UNDEFINED)) return false;
                    } else {
                        return false;
                    }
                    break;
                }
                case STRING_LINE: {
                    std::string text;
                    if (!readString(r, text)) return false;
                    if (inside && !storeStringItem(r, line, col, itemText(r, text))) return false;
                    break;
                }
                case NUMBER_LINE: return false;
            }
        }
    }
}

}  // namespace

bool difNumberText(double value, std::string& out) {
    if (values::isUndefined(value)) return false;
    char buffer[40];
    // The scientific form with 14 decimals, whose exponent has at least two digits and as many more as it
    // needs: the field-22 form with the exponent's leading zero dropped. to_chars rounds exactly as printf's
    // "%.14E" does and writes the same digits, only with a small "e".
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, sheet::halfAwayFromZero(value, 'E', 14),
                      std::chars_format::scientific, 14);
    for (char* c = buffer; c != r.ptr; ++c)
        if (*c == 'e') *c = 'E';
    out.assign(buffer, r.ptr);
    return true;
}

bool saveDif(std::string_view name, int l1, int c1, int l2, int c2) {
    files::FileRec rec;
    if (!files::openWrite(rec, name, file_kinds::DIF.ext, true)) return false;
    console::showPleaseWait();
    writeHeader(rec, c2 - c1 + 1, l2 - l1 + 1);
    files::writeTextLine(rec, "-1,0");
    for (int line = l1; line <= l2 && !rec.failed; ++line) {
        files::writeTextLine(rec, "BOT");
        for (int col = c1; col <= c2; ++col) writeCellItem(rec, line, col);
        files::writeTextLine(rec, "-1,0");
    }
    files::writeTextLine(rec, "EOD");
    files::writeEndOfFile(rec);
    if (rec.failed) {
        files::abandonWrite(rec);
        return false;
    }
    return files::commitWrite(rec);
}

namespace {

// Opens the file and reads it to its end or its first departure from the layout.
bool readFile(Reader& r, std::string_view name, int l1, int c1, int l2, int c2) {
    r.encoding = detectEncoding(name, file_kinds::DIF.ext);
    if (!files::openRead(r.rec, name, file_kinds::DIF.ext, true)) return false;
    console::showPleaseWait();
    // TABLE, its pair and string; VECTORS; then its pair and string, TUPLES with its pair and string, DATA
    // with its pair and string, and the "-1,0" that opens the data are passed over.
    bool ok = r.nextWord("TABLE") && r.skip(2) && r.nextWord("VECTORS") && r.skip(9) &&
              readTuples(r, l1, c1, l2, c2);
    files::closeRead(r.rec);
    if (r.noRoom) arena::reportOutOfMemory();
    else if (!ok) console::showMessage(ERROR_READING);
    return ok;
}

}  // namespace

bool loadDif(std::string_view name, int l1, int c1, int l2, int c2) {
    Reader r;
    bool ok = readFile(r, name, l1, c1, l2, c2);
    // Whatever was stored before a refusal stays; what was lost on the way is said after the load.
    reportLosses(r.losses);
    return ok;
}

bool loadDifReform(std::string_view name) {
    Reader measure;
    measure.measuring = true;
    if (!readFile(measure, name, 1, 1, 1, 1)) return false;
    long lines = std::max<long>(1, measure.lastLine), cols = std::max<long>(1, measure.lastCol);
    if (!sizeFits(lines, cols)) return false;
    if (!sheet::createWorksheet(int(lines), int(cols))) {
        // The cell store refuses quietly: the smaller worksheet left has no room for the cells.
        arena::reportOutOfMemory();
        return false;
    }
    bool ok = loadDif(name, 1, 1, int(lines), int(cols));
    sheet::rebuildNamesIndex();
    return ok;
}

void saveDifCommand() {
    std::optional<console::FileAnswer> answer = console::askFileName("save", "from", file_kinds::DIF.letter);
    if (!answer) return;
    const sheet::CellRef& a = answer->first;
    const sheet::CellRef& b = answer->last;
    (void)saveDif(answer->name.view(), a.line, a.col, b.line, b.col);  // a failure was reported
    sheet::redisplayWorksheet();
}

void loadDifCommand() {
    std::optional<console::FileAnswer> answer = console::askFileName("load", "into", file_kinds::DIF.letter);
    if (!answer) return;
    const sheet::CellRef& a = answer->first;
    const sheet::CellRef& b = answer->last;
    sheet::nameStep(sheet::fileStepName("load", answer->name.view(), file_kinds::DIF.ext));
    (void)loadDif(answer->name.view(), a.line, a.col, b.line, b.col);  // a failure was reported
    sheet::redisplayWorksheet();
}

}  // namespace interchange
