// Worksheet-program files (WK): the record reader and the two ways of placing its cells.
#include "interchange/wks_import.h"

#include <cstring>

#include "console/messages.h"
#include "console/prompt.h"
#include "files/file_rec.h"
#include "sheet/display.h"
#include "sheet/worksheet.h"
#include "base/arena.h"
#include "base/pstring.h"

namespace interchange {

namespace {

// Record opcodes (the low byte of the 16-bit opcode).
constexpr int OP_END = 1;
constexpr int OP_RANGE = 6;
constexpr int OP_COLUMN_WIDTH = 8;
constexpr int OP_INTEGER = 13;
constexpr int OP_NUMBER = 14;
constexpr int OP_LABEL = 15;
constexpr int OP_FORMULA = 16;
constexpr int OP_STRING = 51;

// Every cell record starts with its format byte, column and row.
constexpr int CELL_HEADER = 5;
constexpr int MAX_CELL_TEXT = 72;
// What a worksheet may hold (the worksheet file's own limits).
constexpr int MAX_SIZE = 9999;
constexpr int32_t MAX_CELLS = 65535;

enum Mode { BLOCK, REFORM };

// The reader's state: the file, the record just read, and where its cells go.
struct Reader {
    files::FileRec rec;
    int opcode = 0;
    int length = 0;
    uint8_t data[65536];
    Mode mode = BLOCK;
    int lineOffset = 1;
    int colOffset = 1;
    int lastLine = 0;
    int lastCol = 0;
    bool stop = false;
};

Reader reader;

int word(int at) { return reader.data[at] | (reader.data[at + 1] << 8); }
int signedWord(int at) { return int16_t(uint16_t(word(at))); }
double real(int at) {
    double v;
    std::memcpy(&v, reader.data + at, sizeof v);
    return v;
}

// The next record into the reader; false at the end of the file, also in the middle of a record.
bool nextRecord() {
    uint8_t head[4];
    if (!files::readBytes(reader.rec, head, 4)) return false;
    reader.opcode = head[0];
    reader.length = head[2] | (head[3] << 8);
    return reader.length == 0 || files::readBytes(reader.rec, reader.data, reader.length);
}

// The cell's place in the worksheet when it lies inside the target area.
bool cellPlace(int& line, int& col) {
    line = word(3) + reader.lineOffset;
    col = word(1) + reader.colOffset;
    return line <= reader.lastLine && col <= reader.lastCol && line <= sheet::lineCount &&
           col <= sheet::colCount;
}

// The text of a label or string record: up to its zero byte, or the record's end when it has none,
// without its first character; cut to the cell text's capacity.
PString<MAX_CELL_TEXT> labelText(bool hasPrefix) {
    int start = CELL_HEADER + (hasPrefix ? 1 : 0);
    int end = CELL_HEADER;
    while (end < reader.length && reader.data[end] != 0) ++end;
    PString<MAX_CELL_TEXT> text;
    for (int k = start; k < end && text.length() < MAX_CELL_TEXT; ++k) text.append(char(reader.data[k]));
    return text;
}

bool storeNumberCell(int line, int col, double value) {
    sheet::curLine = line;
    sheet::curCol = col;
    if (reader.mode == REFORM) {
        sheet::curFlags = uint16_t(sheet::INPUT | wksFormat(reader.data[0]));
        sheet::curValue = value;
        return sheet::storeNumber();
    }
    sheet::loadCell();
    sheet::curFlags = uint16_t(sheet::curFlags & ~sheet::STRING);
    sheet::curValue = value;
    if (!(sheet::curFlags & sheet::INPUT)) return true;
    return sheet::storeCell();
}

bool storeTextCell(int line, int col, const PString<MAX_CELL_TEXT>& text) {
    sheet::curLine = line;
    sheet::curCol = col;
    if (reader.mode == REFORM) {
        sheet::curFlags = sheet::STRING | sheet::INPUT;
        sheet::curText = text;
        return sheet::storeString();
    }
    // Entered as typed, with the flags the cell has: an empty cell takes it as a string (even "12"),
    // a number cell only a text that reads as a number, a formula without input nothing.
    sheet::loadCell();
    sheet::curText = text;
    if (sheet::curFlags & sheet::INPUT) sheet::acceptText(true);
    return true;
}

// The active range: a new worksheet of its size, which is also the target area.
void rangeRecord() {
    if (reader.length < 8) return;
    int lines = signedWord(6) + 1;
    int cols = signedWord(4) + 1;
    if (lines < 1) lines = 1;
    if (cols < 1) cols = 1;
    if (lines > MAX_SIZE || cols > MAX_SIZE || int32_t(lines) * cols > MAX_CELLS ||
        !sheet::createWorksheet(lines, cols)) {
        reader.stop = true;
        return;
    }
    reader.lastLine = lines;
    reader.lastCol = cols;
}

void columnWidthRecord() {
    if (reader.length < 3) return;
    int col = word(0) + reader.colOffset;
    if (col > reader.lastCol || col > sheet::colCount) return;
    // The worksheet's cols are 1 to 72 characters wide; the file's may be wider or zero.
    int width = reader.data[2];
    if (width < 1) width = 1;
    if (width > sheet::MAX_WIDTH) width = sheet::MAX_WIDTH;
    sheet::setColumnWidth(col, width);
}

// One record; records too short for their fields are passed over like the unknown ones.
void record() {
    int line = 0, col = 0;
    switch (reader.opcode) {
        case OP_END: reader.stop = true; return;
        case OP_RANGE:
            if (reader.mode == REFORM) rangeRecord();
            return;
        case OP_COLUMN_WIDTH:
            if (reader.mode == REFORM) columnWidthRecord();
            return;
        case OP_INTEGER:
            if (reader.length < CELL_HEADER + 2 || !cellPlace(line, col)) return;
            if (!storeNumberCell(line, col, double(signedWord(CELL_HEADER)))) reader.stop = true;
            return;
        case OP_NUMBER:
        case OP_FORMULA:
            if (reader.length < CELL_HEADER + 8 || !cellPlace(line, col)) return;
            if (!storeNumberCell(line, col, real(CELL_HEADER))) reader.stop = true;
            return;
        case OP_LABEL:
        case OP_STRING:
            if (reader.length < CELL_HEADER || !cellPlace(line, col)) return;
            // A string record holds the text a string formula gave, without an alignment prefix.
            if (!storeTextCell(line, col, labelText(reader.opcode == OP_LABEL))) reader.stop = true;
            return;
        default: return;
    }
}

void readRecords() {
    reader.stop = false;
    while (!reader.stop && !arena::memoryLow() && nextRecord()) record();
    files::closeRead(reader.rec);
}

bool openFile(std::string_view name, Mode mode) {
    reader.rec = files::FileRec();
    if (!files::openRead(reader.rec, name, WKS_EXT, true)) return false;
    reader.mode = mode;
    console::showPleaseWait();
    return true;
}

}  // namespace

uint16_t wksFormat(uint8_t formatByte) {
    if (formatByte == 0xFF) return 0;
    int decimals = formatByte & 0x0F;
    int kind = ((formatByte >> 4) & 0x07) + 1;
    if (kind == 4) kind = 5;
    else if (kind == 5) kind = 4;
    else if (kind >= 6) kind = 0;
    return uint16_t(kind * 16 + decimals);
}

bool loadWksBlock(std::string_view name, int l1, int c1, int l2, int c2) {
    if (!openFile(name, BLOCK)) return false;
    reader.lineOffset = l1;
    reader.colOffset = c1;
    reader.lastLine = l2;
    reader.lastCol = c2;
    readRecords();
    return true;
}

bool loadWksReform(std::string_view name) {
    if (!openFile(name, REFORM)) return false;
    reader.lineOffset = 1;
    reader.colOffset = 1;
    // Until the range record has made the new worksheet there is no place for cells.
    reader.lastLine = 0;
    reader.lastCol = 0;
    readRecords();
    sheet::recomputeColumnStarts();
    sheet::rebuildNamesIndex();
    return true;
}

void loadWksBlockCommand() {
    std::optional<console::FileAnswer> answer = console::askFileName("load", "into", 'w');
    if (!answer) return;
    const sheet::CellRef& a = answer->first;
    const sheet::CellRef& b = answer->last;
    loadWksBlock(answer->name.view(), a.line, a.col, b.line, b.col);
    sheet::redisplayWorksheet();
}

void loadWksReformCommand() {
    if (sheet::changed && !console::askYesNo("ignore changes to worksheet")) return;
    std::optional<console::FileAnswer> answer = console::askFileName("reformat worksheet and load", "", 'w');
    if (!answer) return;
    if (loadWksReform(answer->name.view())) sheet::resetWindows(1, 1);
    sheet::redisplayWorksheet();
}

}  // namespace interchange
