// Worksheet file (IO): the .wrk writer with its chain pass and the reader with its checks.
#include "sheet/worksheet_file.h"

#include <cstdint>

#include "base/cell_flags.h"
#include "files/file_rec.h"
#include "sheet/cell_register_internal.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_internal.h"
#include "store/dictionary.h"
#include "store/journal.h"

namespace sheet {

namespace {

constexpr uint16_t END_MARK = 0xFFFF;
constexpr int MAX_STRING_KEY = 72;
constexpr int MAX_SIZE = 9999;
// Cell numbers are words, and FFFF is the end mark.
constexpr int32_t MAX_CELLS = 65535;

uint16_t readU16(files::FileRec& rec) { return uint16_t(files::readWord(rec)); }

// ---- Writing.

void writeHeaderAndCols(files::FileRec& rec) {
    files::writeWord(rec, header().lineCount);
    files::writeWord(rec, header().colCount);
    files::writeWord(rec, header().defaultFormatKind);
    files::writeWord(rec, header().defaultDecimals);
    for (int c = 1; c <= header().colCount; ++c) {
        files::writeWord(rec, columnWidth(c));
        files::writeWord(rec, columnFormat(c));
    }
}

// The cells are walked with a cursor of the writer's own, so that a walk of the caller's (nextCell) goes
// on undisturbed.
void writeNumbers(files::FileRec& rec) {
    int line = 1, col = 0;
    while (nextNonEmptyCell(line, col)) {
        loadFlagsAt(line, col);
        if (reg().curFlags & (cell_flags::STRING | cell_flags::FORMULA)) continue;
        loadCell();
        files::writeWord(rec, int(cellNumber(reg().curLine, reg().curCol)));
        files::writeWord(rec, reg().curFlags);
        files::writeReal(rec, reg().curValue);
    }
    files::writeWord(rec, END_MARK);
}

// Threads one chain per dictionary entry through the cells that hold it, from the last cell in row-major
// order to the first: a formula entry's user word names the last formula record, each record's saveLink
// the one before; a string entry's user word holds the last cell's number, and each string cell's slot
// the number of the cell before it in place of the entry (restored by writeDictionary). Needs no memory.
void threadChains() {
    for (Handle e = dictionary::first(); e != 0; e = dictionary::next()) dictionary::setUser(e, 0);
    int line = 1, col = 0;
    while (nextNonEmptyCell(line, col)) {
        loadFlagsAt(line, col);
        uint32_t number = uint32_t(cellNumber(reg().curLine, reg().curCol));
        if (reg().curFlags & cell_flags::FORMULA) {
            FormulaRecord* r = formulaRecord(reg().curWord);
            r->saveLink = dictionary::user(r->formula);
            r->saveNumber = number;
            dictionary::setUser(r->formula, reg().curWord);
        } else if (reg().curFlags & cell_flags::STRING) {
            Handle entry = reg().curWord;
            uint32_t prev = dictionary::user(entry);
            dictionary::setUser(entry, number);
            (void)setCellWord(reg().curLine, reg().curCol, prev);  // the cell holds a word: its nodes exist
        }
    }
}

// One record per entry that starts a chain, in key order. The chains are followed to the end whatever
// happens to the file, so that every string cell gets its entry back and every record its words cleared.
void writeDictionary(files::FileRec& rec) {
    static const uint8_t pad = 0;
    for (Handle e = dictionary::first(); e != 0; e = dictionary::next()) {
        uint32_t link = dictionary::user(e);
        if (link == 0) continue;
        uint16_t flags = dictionary::value(e);
        dictionary::Data d = dictionary::data(e);
        files::writeWord(rec, flags);
        files::writeString(rec, dictionary::key(e));
        files::writeWord(rec, d.length);
        files::writeBytes(rec, d.bytes, d.length);
        if (d.length % 2) files::writeBytes(rec, &pad, 1);
        if (flags & cell_flags::FORMULA) {
            while (link != 0) {
                FormulaRecord* r = formulaRecord(link);
                files::writeWord(rec, int(r->saveNumber));
                files::writeWord(rec, r->flags);
                link = r->saveLink;
                r->saveLink = 0;
                r->saveNumber = 0;
            }
        } else {
            while (link != 0) {
                int line = 0, col = 0;
                cellPosition(int32_t(link), line, col);
                files::writeWord(rec, int(link));
                uint32_t before = cellWord(line, col);
                (void)setCellWord(line, col, e);  // every cell of the chain holds a word: its nodes exist
                link = before;
            }
        }
        files::writeWord(rec, END_MARK);
    }
    files::writeWord(rec, END_MARK);
}

// ---- Reading.

bool sizesPossible(int lines, int cols) {
    if (lines < 1 || cols < 1 || lines > MAX_SIZE || cols > MAX_SIZE) return false;
    return int32_t(lines) * cols <= MAX_CELLS;
}

// A cell number of the worksheet just made; the register is put on it.
bool placeCell(uint16_t number) {
    if (number < 1 || int32_t(number) > int32_t(header().lineCount) * header().colCount) return false;
    int line = 0, col = 0;
    cellPosition(number, line, col);
    moveTo(line, col);
    return true;
}

// What a refused store makes of the load: memory running out stops it as NO_MEMORY, anything else the
// cell would not take is a file no save writes.
LoadOutcome afterStore(StoreOutcome o) {
    switch (o) {
        case StoreOutcome::STORED: return LoadOutcome::LOADED;
        case StoreOutcome::NO_MEMORY: return LoadOutcome::NO_MEMORY;
        case StoreOutcome::REFUSED: break;
    }
    return LoadOutcome::DAMAGED;
}

// The caller's check, asked before the first cell and then every 256 (it reads the clock, which takes
// longer than reading a cell): true when the load stops here.
uint32_t sinceGoOn = 0;
bool stopped(GoOnCheck goOn) { return goOn != nullptr && (sinceGoOn++ & 255) == 0 && !goOn(); }

// Each reading step gives LOADED to go on, or the outcome that stops the load.
LoadOutcome readCols(files::FileRec& rec, GoOnCheck goOn) {
    for (int c = 1; c <= header().colCount; ++c) {
        if (stopped(goOn)) return LoadOutcome::DAMAGED;
        int width = files::readWord(rec);
        uint16_t format = readU16(rec);
        if (rec.failed || width < 1 || width > MAX_WIDTH) return LoadOutcome::DAMAGED;
        // The col lies inside the worksheet just made: only memory can refuse its entries.
        if (!setColumnWidth(c, width) || !setColumnFormat(c, format)) return LoadOutcome::NO_MEMORY;
    }
    return LoadOutcome::LOADED;
}

LoadOutcome readNumbers(files::FileRec& rec, GoOnCheck goOn) {
    for (;;) {
        if (stopped(goOn)) return LoadOutcome::DAMAGED;
        uint16_t number = readU16(rec);
        if (rec.failed) return LoadOutcome::DAMAGED;
        if (number == END_MARK) return LoadOutcome::LOADED;
        uint16_t flags = readU16(rec);
        double value = files::readReal(rec);
        if (rec.failed || !placeCell(number)) return LoadOutcome::DAMAGED;
        setCurFlags(flags);
        setCurValue(value);
        if (LoadOutcome o = afterStore(storeNumber()); o != LoadOutcome::LOADED) return o;
    }
}

// One dictionary record and its cells; DAMAGED when the file ended, failed or holds what no save writes.
LoadOutcome readEntry(files::FileRec& rec, uint16_t entryFlags, GoOnCheck goOn) {
    PString<255> key;
    files::readString(rec, key);
    uint16_t dataLength = readU16(rec);
    if (rec.failed || dataLength > MAX_FORMULA_CODE) return LoadOutcome::DAMAGED;
    uint8_t data[MAX_FORMULA_CODE + 1];
    (void)files::readBytes(rec, data, dataLength + dataLength % 2);  // kept in rec.failed, checked below
    if (rec.failed) return LoadOutcome::DAMAGED;
    bool isFormula = entryFlags & cell_flags::FORMULA;
    if (!isFormula && key.length() > MAX_STRING_KEY) return LoadOutcome::DAMAGED;
    Handle entry = 0;  // the formula's entry, once its first cell has put it in the dictionary
    for (;;) {
        if (stopped(goOn)) return LoadOutcome::DAMAGED;
        uint16_t number = readU16(rec);
        if (rec.failed) return LoadOutcome::DAMAGED;
        if (number == END_MARK) break;
        uint16_t cellFlags = isFormula ? readU16(rec) : entryFlags;
        if (rec.failed || !placeCell(number)) return LoadOutcome::DAMAGED;
        setCurFlags(cellFlags);
        StoreOutcome stored;
        if (isFormula && entry != 0) {
            stored = storeFormulaEntry(entry);
        } else if (isFormula) {
            stored = storeFormulaKey(key.view(), data, dataLength);
            if (stored == StoreOutcome::STORED)
                entry = formulaRecord(cellWord(reg().curLine, reg().curCol))->formula;
        } else {
            setCurText(key);
            stored = storeString();
        }
        if (LoadOutcome o = afterStore(stored); o != LoadOutcome::LOADED) return o;
    }
    // The entry took the flags of the first cell stored, the last one saved; the file says what they
    // were when the formula was first entered, and the next save writes them again.
    if (entry != 0) dictionary::setValue(entry, entryFlags);
    return LoadOutcome::LOADED;
}

LoadOutcome readDictionary(files::FileRec& rec, GoOnCheck goOn) {
    for (;;) {
        uint16_t entryFlags = readU16(rec);
        if (rec.failed) return LoadOutcome::DAMAGED;
        if (entryFlags == END_MARK) return LoadOutcome::LOADED;
        if (LoadOutcome o = readEntry(rec, entryFlags, goOn); o != LoadOutcome::LOADED) return o;
    }
}

}  // namespace

void writeWorksheetImage(files::FileRec& rec) {
    // The chains are threaded through the cells and taken out again: no change of the history's.
    journal::Pause unrecorded;
    writeHeaderAndCols(rec);
    writeNumbers(rec);
    setOrderDirty(true);
    threadChains();
    writeDictionary(rec);
    // The chains used the entries' user words: the names index is built again on every outcome.
    rebuildNamesIndex();
}

bool saveWorksheet(std::string_view name, std::string_view ext, bool confirm) {
    files::FileRec rec;
    if (!files::openWrite(rec, name, ext, confirm)) return false;
    writeWorksheetImage(rec);
    if (rec.failed) {
        files::abandonWrite(rec);
        return false;
    }
    if (!files::commitWrite(rec)) return false;
    setChanged(false);
    journal::worksheetSaved();
    return true;
}

bool snapshotWorksheet(const std::string& path) {
    const CellRegister kept = reg();
    files::FileRec rec;
    bool ok = files::openWritePath(rec, path);
    if (ok) {
        writeWorksheetImage(rec);
        if (rec.failed) files::abandonWrite(rec);
        ok = !rec.failed && files::commitWrite(rec);
    }
    internal::regState() = kept;
    return ok;
}

LoadResult readWorksheet(std::string_view name, std::string_view ext, GoOnCheck goOn) {
    files::FileRec rec;
    files::OpenResult opened = files::openRead(rec, name, ext, true);
    if (!opened) return LoadResult{LoadOutcome::NOT_OPENED, {}};
    LoadResult result = readWorksheetFrom(rec, goOn);
    if (result) result.path = opened.path;
    return result;
}

LoadResult readWorksheetFrom(files::FileRec& rec, GoOnCheck goOn) {
    sinceGoOn = 0;
    int lines = files::readWord(rec);
    int cols = files::readWord(rec);
    int formatKind = files::readWord(rec);
    int decimals = files::readWord(rec);
    if (rec.failed || !sizesPossible(lines, cols)) {
        files::closeRead(rec);
        return LoadResult{LoadOutcome::DAMAGED, {}};
    }
    // A worksheet read in is a new start of the history, whatever becomes of the reading.
    struct Restart {
        journal::Pause unrecorded;
        ~Restart() { journal::restart(header().changed); }
    } restart;
    // The new worksheet keeps the old one's name until the command names it.
    PString<72> keptName = header().fileName;
    bool ok = createWorksheet(lines, cols);
    setFileName(keptName);
    setDefaultFormat(formatKind, decimals);
    if (!ok) {
        files::closeRead(rec);
        return LoadResult{LoadOutcome::NO_MEMORY, {}};
    }
    LoadOutcome read = readCols(rec, goOn);
    recomputeColumnStarts();
    if (read == LoadOutcome::LOADED) read = readNumbers(rec, goOn);
    if (read == LoadOutcome::LOADED) {
        setLoading(true);
        read = readDictionary(rec, goOn);
        setLoading(false);
    }
    files::closeRead(rec);
    if (read != LoadOutcome::LOADED) return LoadResult{read, {}};
    setChanged(false);
    return LoadResult{LoadOutcome::LOADED, {}};
}

}  // namespace sheet
