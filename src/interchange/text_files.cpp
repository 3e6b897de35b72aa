// Text files (IO): positional and comma-delimited records cut into cells by the col widths, blocks
// saved as text, and the record-by-record processing that shows each record in line 1.
#include "interchange/text_files.h"

#include <algorithm>

#include "backend/keys.h"
#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/check.h"
#include "base/file_kinds.h"
#include "base/pstring.h"
#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "formula/evaluator.h"
#include "formula/recalculation.h"
#include "interchange/csv_file.h"
#include "interchange/load_report.h"
#include "interchange/text_encoding.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/number_format.h"
#include "sheet/worksheet.h"

namespace sheet {

namespace {

// A comma-delimited line stops taking cells before it reaches this length.
constexpr size_t COMMA_LINE_LIMIT = 2046;

struct TextFileState {
    const file_kinds::FileKind* kind = &file_kinds::POSITIONAL_TEXT;  // the format chosen
    // The file processRecords, loadText and the tests read records from.
    files::FileRec recordFile;
    DbaseFile dbase;
    // Characters of the current record that came from the file (the rest is padding): a text line's
    // length, the positions a comma line's fields cover, a dBase record's length.
    int recordReach = 0;
    // The encoding of the text file being read (dBase records carry their own).
    interchange::FileEncoding encoding = interchange::FileEncoding::CP437;
    // What the reading of records lost so far.
    interchange::LoadLosses losses;
    // The last text line read, in code page 437, before a comma line was turned into positions.
    std::string rawLine;
};
TextFileState state;

files::FileRec& recordFile = state.recordFile;
DbaseFile& dbase = state.dbase;

// A field in double quotes, each double quote inside it doubled, so that it reads back as one field.
std::string quotedField(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
    return out;
}

// The text of a number cell as its col shows it; a number too wide for its col (a run of stars) in its
// format as wide as it needs.
std::string numberField(const CellValue& cell, int col) {
    std::string shown = cell.text.str();
    if (shown.empty() || shown.find_first_not_of('*') != std::string::npos) return shown;
    uint16_t format = effectiveFormat(cell.flags, col);
    PString<72> wide;
    formatCellNumber(cell.number, format, MAX_WIDTH, wide);
    std::string_view trimmed = wide.view();
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    std::string text(trimmed);
    if (!text.empty() && text.find_first_not_of('*') != std::string::npos) return text;
    // Wider than any col: all its digits, as the fixed format writes them.
    std::string digits;
    if (!convertFixed(cell.number, 0, formatDecimals(format), digits)) return shown;
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
    return digits;
}

// The "C" line of cols c1..c2: numbers as their display text, everything else quoted, "," between. A
// number whose text holds a "," is quoted too; a line end inside a text goes out as a blank.
void commaLine(int line, int c1, int c2, std::string& out, long& dropped) {
    out.clear();
    for (int c = c1; c <= c2; ++c) {
        const CellValue shown = shownCell(line, c);
        std::string piece;
        if (shown.isText()) {
            piece = quotedField(text::lineEndsAsBlanks(shown.text.view())) + ",";
        } else {
            std::string number = numberField(shown, c);
            if (number.find_first_of(",\"") != std::string::npos) number = quotedField(number);
            piece = number + ",";
        }
        if (out.size() + piece.size() >= COMMA_LINE_LIMIT) {
            dropped += c2 - c + 1;  // this cell and the rest of the line's
            break;
        }
        out += piece;
    }
    if (!out.empty()) out.pop_back();
}

// The cols of one record, from c1 on, while the record reaches the col's last character. A cell that
// refuses its slice keeps its content; false when one found no room, which ends the load.
bool loadRecordLine(int line, int c1, int c2) {
    int p = 1;
    for (int c = c1; c <= c2 && c <= header().colCount; ++c) {
        int w = columnWidth(c);
        if (p + w - 1 > RECORD_SIZE || p > state.recordReach) return true;
        const CellKind cell = cellKind(line, c);
        bool takesInput =
            !cell.stored || ((cell.flags & cell_flags::INPUT) && !(cell.flags & cell_flags::FORMULA));
        if (takesInput) {
            std::string_view slice = std::string_view(currentRecord()).substr(size_t(p - 1), size_t(w));
            if (storeTypedText(line, c, slice, false) == StoreOutcome::NO_MEMORY) return false;
        }
        p += w;
    }
    return true;
}

// The format menus. False on Esc.
bool chooseAsciiKind() {
    switch (console::chooseFromMenu("..positn..commas", "ASCII FILE DELIMITED BY")) {
        case console::K_F1: state.kind = &file_kinds::POSITIONAL_TEXT; return true;
        case console::K_F2: state.kind = &file_kinds::COMMA_TEXT; return true;
        default: return false;
    }
}

bool chooseReadKind() {
    switch (console::chooseFromMenu("..ascii ..dbase ", "FILE FORMAT IS")) {
        case console::K_F1: return chooseAsciiKind();
        case console::K_F2: state.kind = &file_kinds::DBASE; return true;
        default: return false;
    }
}

}  // namespace

char fileKind() { return state.kind->letter; }

void setFileKind(char kind) {
    const file_kinds::FileKind* k = file_kinds::byLetter(kind);
    bool textKind = k == &file_kinds::POSITIONAL_TEXT || k == &file_kinds::COMMA_TEXT || k == &file_kinds::DBASE;
    PLEXO_ASSERT(textKind);
    if (textKind) state.kind = k;
}

void resetTextFiles() {
    state = TextFileState{};
    resetRecordPreview();
}

std::string commaFieldsToPositions(std::string_view line, int* reach, long* fieldsCut) {
    std::string out(RECORD_SIZE, ' ');
    int covered = 0;
    int pos = 1;
    int k = 1;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char ch = line[i];
        if (pos > RECORD_SIZE || k > header().colCount) break;
        if (ch == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
            // A doubled quote inside quotes is one quote of the field.
            out[size_t(pos - 1)] = ch;
            ++pos;
            ++i;
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (ch == ',' && !quoted) {
            // A field that ran past its col is cut there, so that the next field's col holds only
            // the next field.
            int next = columnStart(k + 1) + 1;
            if (pos > next && fieldsCut != nullptr) ++*fieldsCut;
            for (int i = next; i < pos && i <= RECORD_SIZE; ++i) out[size_t(i - 1)] = ' ';
            pos = next;
            ++k;
            // The next field has begun, empty or not: its col is reached.
            if (k <= header().colCount && next > covered) covered = next;
        } else {
            out[size_t(pos - 1)] = ch;
            ++pos;
        }
    }
    // The last field is cut at its col like the others, rather than spilling into the next cols.
    if (k <= header().colCount) {
        int end = columnStart(k + 1) + 1;
        if (pos > end) {
            if (fieldsCut != nullptr) ++*fieldsCut;
            for (int i = end; i < pos && i <= RECORD_SIZE; ++i) out[size_t(i - 1)] = ' ';
            pos = end;
        }
    }
    if (pos - 1 > covered) covered = pos - 1;
    if (covered > RECORD_SIZE) covered = RECORD_SIZE;
    if (reach) *reach = covered;
    return out;
}

bool openRecords(std::string_view name) {
    recordFile = files::FileRec();
    state.encoding = state.kind == &file_kinds::DBASE ? interchange::FileEncoding::CP437
                                                      : interchange::detectEncoding(name, state.kind->ext);
    if (!files::openRead(recordFile, name, state.kind->ext, true)) return false;
    setCurrentRecord({});
    state.losses = interchange::LoadLosses();
    dbase = DbaseFile();
    if (state.kind == &file_kinds::DBASE && !openDbase(recordFile, dbase)) {
        files::closeRead(recordFile);
        return false;
    }
    return true;
}

bool readRecord() {
    std::string raw;
    if (state.kind == &file_kinds::DBASE) {
        if (!readDbaseRecord(recordFile, dbase, raw)) return false;
        size_t unmapped = 0;
        raw = dbaseRecordText(dbase, raw, &unmapped);
        state.losses.unmapped += long(unmapped);
        state.recordReach = int(raw.size());
    } else {
        if (!files::readTextLine(recordFile, raw)) return false;
        // A line that did not end within RECORD_SIZE characters ends the file.
        if (recordFile.atEnd) {
            state.losses.endedAtLongLine = true;
            return false;
        }
        // A quoted field of a comma line may hold a line break: the record goes on in the next line, the
        // break read as a blank.
        while (state.kind == &file_kinds::COMMA_TEXT && std::count(raw.begin(), raw.end(), '"') % 2 != 0 &&
               raw.size() < size_t(RECORD_SIZE)) {
            std::string more;
            if (!files::readTextLine(recordFile, more) || recordFile.atEnd) break;
            raw += ' ';
            raw += more;
        }
        if (raw.size() > size_t(RECORD_SIZE)) {
            state.losses.endedAtLongLine = true;
            return false;
        }
        size_t unmapped = 0;
        raw = interchange::textFrom(raw, state.encoding, &unmapped);
        state.losses.unmapped += long(unmapped);
        state.recordReach = int(raw.size());
        state.rawLine = raw;
        if (state.kind == &file_kinds::COMMA_TEXT)
            raw = commaFieldsToPositions(raw, &state.recordReach, &state.losses.fieldsCut);
    }
    setCurrentRecord(raw);
    return true;
}

void closeRecords() { files::closeRead(recordFile); }

namespace {
constexpr int WIDEST_COL = 72;
// The most lines a worksheet has: a file of more records is refused whatever the rest of it holds.
constexpr int MOST_LINES = 9999;
}  // namespace

bool recordLayout(std::string_view name, int& records, std::vector<int>& widths) {
    if (!openRecords(name)) return false;
    records = 0;
    int longest = 0;
    // Counted no further than one past what a worksheet holds: the file is refused then, and its rest
    // (a file may be gigabytes) would only keep the user waiting.
    while (records <= MOST_LINES && readRecord()) {
        ++records;
        std::string_view r = currentRecord();
        size_t end = r.find_last_not_of(' ');
        longest = std::max(longest, end == std::string_view::npos ? 0 : int(end) + 1);
    }
    closeRecords();
    widths.clear();
    if (state.kind == &file_kinds::DBASE) {
        const std::vector<int>& lengths = dbase.fieldLengths;
        for (size_t k = 0; k < lengths.size(); ++k)
            widths.push_back(std::clamp(lengths[k] + (k == 0 ? 1 : 0), 1, WIDEST_COL));
    }
    if (widths.empty()) {
        for (int left = std::max(longest, 1); left > 0; left -= WIDEST_COL) widths.push_back(std::min(left, WIDEST_COL));
    }
    records = std::max(records, 1);
    return true;
}

bool loadText(std::string_view name, int l1, int c1, int l2, int c2) {
    if (!openRecords(name)) return false;
    int line = l1;
    bool have = readRecord();
    bool stopped = false;
    bool room = true;
    while (have && line <= l2 && line <= header().lineCount) {
        if (!console::checkInterrupt()) {
            stopped = true;
            break;
        }
        room = loadRecordLine(line, c1, c2);
        if (!room) break;
        ++line;
        have = readRecord();
    }
    // The records the block had no line for: counted, so that the report can say so.
    while (have && !stopped && room) {
        ++state.losses.recordsOutside;
        have = readRecord();
    }
    closeRecords();
    if (!room) arena::reportOutOfMemory();
    interchange::reportLosses(state.losses);
    return room;
}

bool loadTextReform(std::string_view name) {
    // Comma text is comma-separated values: its fields give the cols.
    if (state.kind == &file_kinds::COMMA_TEXT)
        return interchange::loadCsvReform(name, file_kinds::COMMA_TEXT);
    int records = 1;
    std::vector<int> widths;
    if (!recordLayout(name, records, widths)) return false;
    int cols = int(widths.size());
    // The records were counted no further than one past a worksheet's lines.
    if (!interchange::sizeFits(records, cols, true)) return false;
    if (!createWorksheet(records, cols)) {
        // The cell store refuses quietly: the smaller worksheet left has no room for the cells.
        arena::reportOutOfMemory();
        return false;
    }
    for (int c = 1; c <= cols; ++c) (void)setColumnWidth(c, widths[size_t(c - 1)]);
    recomputeColumnStarts();
    bool ok = loadText(name, 1, 1, records, cols);
    rebuildNamesIndex();
    return ok;
}

bool saveText(std::string_view name, int l1, int c1, int l2, int c2) {
    files::FileRec rec;
    if (!files::openWrite(rec, name, state.kind->ext, true)) return false;
    std::string text;
    long dropped = 0;
    for (int line = l1; line <= l2 && !rec.failed; ++line) {
        if (state.kind == &file_kinds::COMMA_TEXT) commaLine(line, c1, c2, text, dropped);
        else lineText(line, c1, c2, RECORD_SIZE, text, true);
        files::writeLongLine(rec, interchange::textForFile(text));
    }
    files::writeEndOfFile(rec);
    if (rec.failed) {
        files::abandonWrite(rec);
        return false;
    }
    bool saved = files::commitWrite(rec);
    interchange::LoadLosses losses;
    losses.cellsDropped = dropped;
    if (saved) interchange::reportLosses(losses);
    return saved;
}

bool processRecords(std::string_view name) {
    if (!openRecords(name)) return false;
    setRecordPreview(true);
    bool have = readRecord();
    while (have && console::checkInterrupt()) {
        console::writeLine(std::string_view(currentRecord()).substr(0, 80), 0, console::cellLineRow());
        setResultsStored(true);
        formula::setTableWrites(true);
        // Out of memory stops the run: every later record would fail the same way.
        if (!formula::recalculate()) break;
        have = readRecord();
    }
    closeRecords();
    setRecordPreview(false);
    return true;
}

void loadTextCommand() {
    if (!chooseReadKind()) return;
    std::optional<console::FileAnswer> answer = console::askFileName("load", "into", state.kind->letter);
    if (!answer) return;
    const CellRef& a = answer->first;
    const CellRef& b = answer->last;
    nameStep(fileStepName("load", answer->name.view(), state.kind->ext));
    // A file that could not be opened or written has been reported by the file layer.
    (void)loadText(answer->name.view(), a.line, a.col, b.line, b.col);
    redisplayWorksheet();
}

void saveTextCommand() {
    if (!chooseAsciiKind()) return;
    std::optional<console::FileAnswer> answer = console::askFileName("save", "from", state.kind->letter);
    if (!answer) return;
    const CellRef& a = answer->first;
    const CellRef& b = answer->last;
    // A file that could not be opened or written has been reported by the file layer.
    (void)saveText(answer->name.view(), a.line, a.col, b.line, b.col);
    redisplayWorksheet();
}

void processCommand() {
    if (!chooseReadKind()) return;
    std::optional<console::FileAnswer> answer = console::askFileName("process, at line 1,", "", state.kind->letter);
    if (!answer) return;
    // What the recalculations write into tables is one step.
    nameStep(fileStepName("process", answer->name.view(), state.kind->ext));
    // A file that could not be opened or written has been reported by the file layer.
    (void)processRecords(answer->name.view());
    redisplayWorksheet();
}

}  // namespace sheet
