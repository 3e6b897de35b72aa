// Worksheet-program files (WK): the record reader and the two ways of placing its cells.
#include "interchange/wks_import.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/check.h"
#include "base/file_kinds.h"
#include "base/pstring.h"
#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "files/file_rec.h"
#include "interchange/load_report.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/worksheet.h"

namespace interchange {

namespace {

// Record opcodes, matched on all 16 bits: other programs put records of their own in the same file whose
// opcodes share a low byte with these (0x5401 is not an end record, 0x5406 no range).
constexpr int OP_BEGIN = 0;
// The beginning record of files whose cell records have another layout (see Reader::wide).
constexpr int OP_BEGIN_WIDE = 0xFF;
constexpr int OP_END = 1;
constexpr int OP_RANGE = 6;
constexpr int OP_COLUMN_WIDTH = 8;
constexpr int OP_INTEGER = 13;
constexpr int OP_NUMBER = 14;
constexpr int OP_LABEL = 15;
constexpr int OP_FORMULA = 16;
constexpr int OP_STRING = 51;

// Every cell record starts with its format byte, column and row; in a file that begins with record
// 0xFF, with its column, row and a 16-bit style number.
constexpr int CELL_HEADER = 5;
constexpr int WIDE_CELL_HEADER = 6;
constexpr int MAX_CELL_TEXT = 72;
// What a worksheet may hold (the worksheet file's own limits).
constexpr int MAX_SIZE = 9999;
constexpr int32_t MAX_CELLS = 65535;

enum Mode { BLOCK, REFORM };

// A load's working state: the file, the record just read, and where its cells go. Each load has its own.
struct Reader {
    files::FileRec rec;
    int opcode = 0;
    int length = 0;
    uint8_t data[65536];
    Mode mode = BLOCK;
    // The file began with record 0xFF: cells hold no format byte, the value or text begins after the
    // style word, and labels carry no alignment prefix. The other records are laid out as usual.
    bool wide = false;
    int lineOffset = 1;
    int colOffset = 1;
    int lastLine = 0;
    int lastCol = 0;
    bool stop = false;
    bool noRoom = false;  // the load stopped because the worksheet had no room left
    // Block only: the value of the formula record just read, held back until the next record shows
    // whether a string record carries the formula's result for the same cell.
    bool formulaPending = false;
    int pendingLine = 0;
    int pendingCol = 0;
    double pendingValue = 0;
    uint8_t pendingFormat = 0;
    // What the load loses: texts cut or without their trailing blanks, cells beyond the target area.
    LoadLosses losses;

    int word(int at) const {
        PLEXO_ASSERT(at >= 0 && at + 1 < int(sizeof data));
        return data[at] | (data[at + 1] << 8);
    }
    int signedWord(int at) const { return int16_t(uint16_t(word(at))); }
    double real(int at) const {
        PLEXO_ASSERT(at >= 0 && at + 8 <= int(sizeof data));
        double v;
        std::memcpy(&v, data + at, sizeof v);
        return v;
    }

    // The next record; false at the end of the file, also in the middle of a record.
    bool nextRecord() {
        uint8_t head[4];
        if (!files::readBytes(rec, head, 4)) return false;
        opcode = head[0] | (head[1] << 8);
        length = head[2] | (head[3] << 8);
        return length == 0 || files::readBytes(rec, data, length);
    }

    int header() const { return wide ? WIDE_CELL_HEADER : CELL_HEADER; }
    // The format byte of the cell record: the default format where the record has none.
    uint8_t formatByte() const { return wide ? 0xFF : data[0]; }

    // The cell's place in the worksheet when it lies inside the target area.
    bool cellPlace(int& line, int& col) const {
        line = word(wide ? 2 : 3) + lineOffset;
        col = word(wide ? 0 : 1) + colOffset;
        return line <= lastLine && col <= lastCol && line <= sheet::header().lineCount &&
               col <= sheet::header().colCount;
    }

    // The cell's place as cellPlace gives it; a cell outside the target area is counted as dropped.
    bool place(int& line, int& col) {
        if (cellPlace(line, col)) return true;
        ++losses.outside;
        return false;
    }

    // The text of a label or string record: up to its zero byte, or the record's end when it has none,
    // without its first character; cut to the cell text's capacity (counted, as trailing blanks are).
    PString<MAX_CELL_TEXT> labelText(bool hasPrefix) {
        int start = header() + (hasPrefix && !wide ? 1 : 0);
        int end = header();
        while (end < length && data[end] != 0) ++end;
        std::string_view whole(reinterpret_cast<const char*>(data) + start, size_t(std::max(end - start, 0)));
        return PString<MAX_CELL_TEXT>(cellText(whole, losses));
    }

    // A store the cell refuses leaves it as it was; false when it found no room, which ends the load.
    bool roomFor(sheet::StoreOutcome stored) {
        if (stored == sheet::StoreOutcome::NO_MEMORY) noRoom = true;
        return !noRoom;
    }

    bool storeNumberCell(int line, int col, double value, uint8_t format) {
        if (mode == REFORM)
            return roomFor(
                sheet::storeNumberAt(line, col, value, uint16_t(cell_flags::INPUT | wksFormat(format))));
        // Into the cell with the flags it has, as a number: a formula that takes input takes it as its
        // result, a cell without input keeps what it holds.
        sheet::CellValue cell = sheet::cellValue(line, col);
        if (!(cell.flags & cell_flags::INPUT)) return true;
        cell.flags = uint16_t(cell.flags & ~cell_flags::STRING);
        cell.number = value;
        return roomFor(sheet::storeValueAt(line, col, cell));
    }

    bool storeTextCell(int line, int col, const PString<MAX_CELL_TEXT>& text) {
        if (mode == REFORM)
            return roomFor(sheet::storeTextAt(line, col, text.view(), cell_flags::STRING_INPUT));
        // Entered as typed, with the flags the cell has: an empty cell takes it as a string (even "12"),
        // a number cell only a text that reads as a number, a formula without input nothing. A refusal
        // is the cell's answer to that text, not the end of the file.
        const sheet::CellValue cell = sheet::cellValue(line, col);
        if (!(cell.flags & cell_flags::INPUT)) return true;
        return roomFor(sheet::storeTypedText(line, col, text.view(), true, cell.flags));
    }

    // The active range: a new worksheet of its size, which is also the target area.
    void rangeRecord() {
        if (length < 8) return;
        int lines = signedWord(6) + 1;
        int cols = signedWord(4) + 1;
        if (lines < 1) lines = 1;
        if (cols < 1) cols = 1;
        if (lines > MAX_SIZE || cols > MAX_SIZE || int32_t(lines) * cols > MAX_CELLS) {
            stop = true;
            return;
        }
        if (!sheet::createWorksheet(lines, cols)) {
            // The cells stay out: the smaller worksheet left has no room for them.
            noRoom = stop = true;
            return;
        }
        lastLine = lines;
        lastCol = cols;
    }

    void columnWidthRecord() {
        if (length < 3) return;
        int col = word(0) + colOffset;
        if (col > lastCol || col > sheet::header().colCount) return;
        // The worksheet's cols are 1 to 72 characters wide; the file's may be wider or zero.
        int width = data[2];
        if (width < 1) width = 1;
        if (width > sheet::MAX_WIDTH) width = sheet::MAX_WIDTH;
        // The col lies inside the worksheet just made and the width in range: nothing can refuse it.
        (void)sheet::setColumnWidth(col, width);
    }

    // A held-back formula value goes into its cell, unless a string record for the same cell follows:
    // that cell takes the formula's text as a label would.
    void settlePendingFormula(bool stringFollows, int line, int col) {
        if (!formulaPending) return;
        formulaPending = false;
        if (stringFollows && line == pendingLine && col == pendingCol) return;
        if (!storeNumberCell(pendingLine, pendingCol, pendingValue, pendingFormat)) stop = true;
    }

    // One record; records too short for their fields are passed over like the unknown ones.
    void record() {
        int line = 0, col = 0;
        if (formulaPending) {
            bool stringFollows = opcode == OP_STRING && length >= header();
            if (stringFollows) (void)cellPlace(line, col);
            settlePendingFormula(stringFollows, line, col);
            if (stop) return;
        }
        switch (opcode) {
            case OP_END: stop = true; return;
            case OP_RANGE:
                if (mode == REFORM) rangeRecord();
                return;
            case OP_COLUMN_WIDTH:
                if (mode == REFORM) columnWidthRecord();
                return;
            case OP_INTEGER:
                if (length < header() + 2 || !place(line, col)) return;
                if (!storeNumberCell(line, col, double(signedWord(header())), formatByte())) stop = true;
                return;
            case OP_NUMBER:
                if (length < header() + 8 || !place(line, col)) return;
                if (!storeNumberCell(line, col, real(header()), formatByte())) stop = true;
                return;
            case OP_FORMULA:
                if (length < header() + 8 || !place(line, col)) return;
                if (mode == BLOCK) {
                    // A number cell made now would refuse the formula's text if a string record follows.
                    formulaPending = true;
                    pendingLine = line;
                    pendingCol = col;
                    pendingValue = real(header());
                    pendingFormat = formatByte();
                    return;
                }
                if (!storeNumberCell(line, col, real(header()), formatByte())) stop = true;
                return;
            case OP_LABEL:
            case OP_STRING:
                if (length < header() || !place(line, col)) return;
                // A string record holds the text a string formula gave, without an alignment prefix.
                if (!storeTextCell(line, col, labelText(opcode == OP_LABEL))) stop = true;
                return;
            default: return;
        }
    }

    // The records until the end, the low-memory condition (which the arena has shown) or a cell without
    // room: that one says "out of memory, save and reload", and false. What was stored before stays.
    bool readRecords() {
        stop = noRoom = false;
        formulaPending = false;
        while (!stop && !arena::memoryLow() && nextRecord()) record();
        if (!stop && !arena::memoryLow()) settlePendingFormula(false, 0, 0);
        files::closeRead(rec);
        if (noRoom) arena::reportOutOfMemory();
        return !noRoom;
    }
};

// A reader with the file open and its first record read, or none: a file that cannot be opened is
// reported by the file layer, one that does not begin as every worksheet file does (with a
// beginning-of-file record, opcode 0 or 0xFF, two bytes long) is another kind of file, refused with
// "not a .wks file: " and the name before anything is read into the worksheet. The record buffer is too
// large for the stack of every thread the program may run on.
std::unique_ptr<Reader> openFile(std::string_view name, Mode mode) {
    auto reader = std::make_unique<Reader>();
    if (!files::openRead(reader->rec, name, file_kinds::WKS.ext, true)) return nullptr;
    if (!reader->nextRecord() || (reader->opcode != OP_BEGIN && reader->opcode != OP_BEGIN_WIDE) ||
        reader->length != 2) {
        files::closeRead(reader->rec);
        console::showMessage("not a .wks file: " + std::string(text::trimRightView(name)) +
                             std::string(file_kinds::WKS.ext));
        return nullptr;
    }
    reader->mode = mode;
    reader->wide = reader->opcode == OP_BEGIN_WIDE;
    console::showPleaseWait();
    return reader;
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
    std::unique_ptr<Reader> reader = openFile(name, BLOCK);
    if (!reader) return false;
    reader->lineOffset = l1;
    reader->colOffset = c1;
    reader->lastLine = l2;
    reader->lastCol = c2;
    const bool read = reader->readRecords();
    reportLosses(reader->losses);
    return read;
}

namespace {
// The reform load; `opened` tells whether the file was opened, and so the worksheet replaced or kept.
bool reform(std::string_view name, bool& opened) {
    std::unique_ptr<Reader> reader = openFile(name, REFORM);
    opened = reader != nullptr;
    if (!reader) return false;
    reader->lineOffset = 1;
    reader->colOffset = 1;
    // Until the range record has made the new worksheet there is no place for cells.
    reader->lastLine = 0;
    reader->lastCol = 0;
    const bool read = reader->readRecords();
    sheet::recomputeColumnStarts();
    sheet::rebuildNamesIndex();
    reportLosses(reader->losses);
    return read;
}
}  // namespace

bool loadWksReform(std::string_view name) {
    bool opened = false;
    return reform(name, opened);
}

void loadWksBlockCommand() {
    std::optional<console::FileAnswer> answer = console::askFileName("load", "into", file_kinds::WKS.letter);
    if (!answer) return;
    const sheet::CellRef& a = answer->first;
    const sheet::CellRef& b = answer->last;
    sheet::nameStep(sheet::fileStepName("load", answer->name.view(), file_kinds::WKS.ext));
    (void)loadWksBlock(answer->name.view(), a.line, a.col, b.line, b.col);  // a failure was reported
    sheet::redisplayWorksheet();
}

void loadWksReformCommand() {
    if (sheet::header().changed && !console::askYesNo("ignore changes to worksheet")) return;
    std::optional<console::FileAnswer> answer = console::askFileName("reformat worksheet and load", "",
                                                                       file_kinds::WKS.letter);
    if (!answer) return;
    sheet::nameStep(sheet::fileStepName("reform", answer->name.view(), file_kinds::WKS.ext));
    // A load stopped by memory has replaced the worksheet as well.
    bool opened = false;
    (void)reform(answer->name.view(), opened);
    if (opened) sheet::resetWindows(1, 1);
    sheet::redisplayWorksheet();
}

}  // namespace interchange
