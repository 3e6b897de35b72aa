// The current-cell register (TB): reading, storing and erasing cells, typed input, the cell walk and line text.
#include <charconv>
#include <cstring>

#include "base/cell_flags.h"
#include "base/check.h"
#include "base/values.h"
#include "sheet/cell_register_internal.h"
#include "sheet/history_internal.h"
#include "sheet/number_format.h"
#include "sheet/record_preview.h"
#include "sheet/table_view.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_internal.h"
#include "store/dictionary.h"

namespace sheet {
namespace {

Header& hd = internal::headerState();
CellRegister& cur = internal::regState();

NumberRecord* numberRecord(Handle word) { return arena::at<NumberRecord>(word); }

bool isNumberCell(uint16_t flags) { return (flags & (cell_flags::STRING | cell_flags::FORMULA)) == 0; }

// What the word with its flags holds (readContents). Every cell read runs it, the block functions' walk
// for each cell of a block: it is inlined into loadCell.
[[gnu::always_inline]] inline void decodeWord(Handle word, uint16_t flags, double& number, PString<72>& text,
                                              bool& empty) {
    if (flags & cell_flags::FORMULA) {
        const FormulaRecord* rec = formulaRecord(word);
        if (flags & cell_flags::STRING) {
            if (rec->result.text != 0) text = dictionary::key(rec->result.text);
            else empty = true;
        } else {
            number = rec->result.value;
        }
    } else if (flags & cell_flags::STRING) {
        text = dictionary::key(word);
    } else {
        number = numberRecord(word)->value;
    }
}

// Where the nextCell walk stands.
struct CellWalk {
    int iterLine = 1;
    int iterCol = 0;
};
CellWalk walk;

}  // namespace

FormulaRecord* formulaRecord(Handle cellWord) {
    PLEXO_ASSERT(cellWord != 0);
    return arena::at<FormulaRecord>(cellWord);
}

void loadFlags() {
    // A table view's cells live in the table: their flags are the kind of the read.
    if (tableview::active()) return tableview::loadViewCell();
    cur.curWord = cellWord(cur.curLine, cur.curCol);
    cur.curFlags = cur.curWord != 0 ? flagsOf(cur.curWord) : cell_flags::STRING_INPUT;
}

void loadCell() {
    if (tableview::active()) return tableview::loadViewCell();
    cur.curWidth = columnWidth(cur.curCol);
    cur.curValue = 0.0;
    cur.curText.clear();
    cur.curEmpty = false;
    loadFlags();
    if (recordPreview().rawRecordPreview && cur.curLine == 1 && loadPreviewCell()) return;
    if (cur.curWord == 0) {
        cur.curEmpty = true;
        return;
    }
    decodeWord(cur.curWord, cur.curFlags, cur.curValue, cur.curText, cur.curEmpty);
}

void readContents(Handle word, uint16_t flags, double& number, PString<72>& text, bool& empty) {
    decodeWord(word, flags, number, text, empty);
}

double referencedNumber(int line, int col) {
    // A table view's cells and the record preview's line are what loadCell makes of them.
    if (tableview::active() || (recordPreview().rawRecordPreview && line == 1)) {
        const int keepLine = cur.curLine, keepCol = cur.curCol;
        loadCellAt(line, col);
        const double value = cur.curValue;
        moveTo(keepLine, keepCol);
        return value;
    }
    const Handle word = cellWord(line, col);
    if (word == 0) return 0.0;
    const uint16_t flags = flagsOf(word);
    if (flags & cell_flags::FORMULA) return (flags & cell_flags::STRING) ? 0.0 : formulaRecord(word)->result.value;
    return (flags & cell_flags::STRING) ? 0.0 : numberRecord(word)->value;
}

void loadCellAt(int line, int col) {
    moveTo(line, col);
    loadCell();
}

void loadFlagsAt(int line, int col) {
    moveTo(line, col);
    loadFlags();
}

StoreOutcome storeNumber() {
    if (tableview::active()) return tableview::storeViewCell() ? StoreOutcome::STORED : StoreOutcome::REFUSED;
    // A number record must never carry STRING or FORMULA: those bits decide how the word is read.
    uint16_t flags = uint16_t(cur.curFlags & ~(cell_flags::STRING | cell_flags::FORMULA));
    Handle word = cellWord(cur.curLine, cur.curCol);
    if (word == 0 || !isNumberCell(flagsOf(word))) {
        Handle rec = cellStoreAlloc(sizeof(NumberRecord));
        if (rec == 0) return StoreOutcome::NO_MEMORY;
        numberRecord(rec)->flags = flags;
        numberRecord(rec)->value = cur.curValue;
        if (!setCellWord(cur.curLine, cur.curCol, rec)) return StoreOutcome::NO_MEMORY;
        // A formula overwritten by a constant must leave the recalculation chain.
        if (word != 0 && (flagsOf(word) & cell_flags::FORMULA)) hd.orderDirty = true;
    } else {
        history::noteRecord(word, sizeof(NumberRecord), cur.curLine, cur.curCol);
        numberRecord(word)->flags = flags;
        numberRecord(word)->value = cur.curValue;
    }
    hd.changed = true;
    hd.recalcNeeded = true;
    return StoreOutcome::STORED;
}

StoreOutcome storeString() {
    if (tableview::active()) return tableview::storeViewCell() ? StoreOutcome::STORED : StoreOutcome::REFUSED;
    text::trimRight(cur.curText);
    if (cur.curText.empty()) {
        eraseCell(cur.curLine, cur.curCol);
        return StoreOutcome::STORED;
    }
    uint16_t flags = uint16_t((cur.curFlags | cell_flags::STRING) & ~cell_flags::FORMULA);
    dictionary::InsertResult r = dictionary::insert(cur.curText.view(), flags);
    if (!r.ok || r.handle == 0) return StoreOutcome::NO_MEMORY;
    // A text whose bytes equal a formula's composed key would share that entry and read as a formula.
    if (dictionary::value(r.handle) & cell_flags::FORMULA) return StoreOutcome::REFUSED;
    Handle old = cellWord(cur.curLine, cur.curCol);
    if (!setCellWord(cur.curLine, cur.curCol, r.handle)) return StoreOutcome::NO_MEMORY;
    // A formula overwritten by a constant must leave the recalculation chain.
    if (old != 0 && (flagsOf(old) & cell_flags::FORMULA)) hd.orderDirty = true;
    hd.changed = true;
    hd.recalcNeeded = true;
    hd.namesDirty = true;
    return StoreOutcome::STORED;
}

StoreOutcome storeCell() {
    if (tableview::active()) return tableview::storeViewCell() ? StoreOutcome::STORED : StoreOutcome::REFUSED;
    if (!(cur.curFlags & cell_flags::FORMULA))
        return (cur.curFlags & cell_flags::STRING) ? storeString() : storeNumber();
    Handle word = cellWord(cur.curLine, cur.curCol);
    if (word == 0 || !(flagsOf(word) & cell_flags::FORMULA)) return StoreOutcome::REFUSED;
    history::noteRecord(word, sizeof(FormulaRecord), cur.curLine, cur.curCol);
    FormulaRecord* rec = formulaRecord(word);
    // The formula decides what its result is; a result of the other kind would be misread later.
    if (rec->flags & cell_flags::STRING) {
        StoreOutcome o = storeTextResult(*rec, cur.curText.view());
        if (o != StoreOutcome::STORED) return o;
    } else {
        storeNumberResult(*rec, cur.curValue);
    }
    hd.resultsStored = true;
    return StoreOutcome::STORED;
}

StoreOutcome storeTextResult(FormulaRecord& record, std::string_view text) {
    Handle h = 0;
    if (!text.empty()) {
        dictionary::InsertResult r = dictionary::insert(text, cell_flags::STRING_INPUT);
        if (!r.ok) return StoreOutcome::NO_MEMORY;
        h = r.handle;
    }
    record.result.value = 0.0;
    record.result.text = h;
    return StoreOutcome::STORED;
}

void eraseCell(int line, int col) {
    // The cells of a table view are the table's; the worksheet behind them holds none.
    if (tableview::active()) return;
    (void)setCellWord(line, col, 0);  // a 0 needs no nodes: it cannot fail
    hd.changed = true;
    hd.recalcNeeded = true;
    hd.orderDirty = true;
}

void cellText() {
    loadCell();
    showContents(cur.curLine, cur.curCol, cur.curWidth, cur.curFlags, cur.curValue, cur.curText);
}

void showContents(int line, int col, int width, uint16_t& flags, double number, PString<72>& text) {
    if ((flags & cell_flags::FORMULA) && !hd.showValues) {
        PString<255> source;
        (void)formulaSourceOf(line, col, source);  // the cell holds a formula, so there is a source
        text = source;
        text.truncate(width < 0 ? columnWidth(col) : width);
        flags |= cell_flags::STRING;
        return;
    }
    if (flags & cell_flags::STRING) return;
    formatCellNumber(number, effectiveFormat(flags, col), width < 0 ? columnWidth(col) : width, text);
}

void cellTextAt(int line, int col) {
    moveTo(line, col);
    cellText();
}

bool readNumber(std::string_view text, double& value) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    std::string_view t = text.substr(b, e - b);
    if (t.empty()) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        bool ok = c == '-' || c == '.' || (c >= '0' && c <= '9') || (i > 0 && (c == 'e' || c == 'E'));
        if (!ok) return false;
    }
    double v = 0.0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    value = v;
    return true;
}

StoreOutcome acceptText(bool autoFlag) {
    if (tableview::active())
        return tableview::acceptViewText(autoFlag) ? StoreOutcome::STORED : StoreOutcome::REFUSED;
    hd.recalcNeeded = true;
    Handle word = cellWord(cur.curLine, cur.curCol);
    uint16_t cellFlags = word != 0 ? flagsOf(word) : cell_flags::STRING_INPUT;
    if (word != 0 && !(cellFlags & cell_flags::INPUT)) return StoreOutcome::REFUSED;
    if (!autoFlag) cur.curFlags = cellFlags;
    double v = 0.0;
    bool asNumber;
    if (word == 0 && !(cur.curFlags & cell_flags::STRING) && autoFlag) {
        asNumber = readNumber(cur.curText.view(), v);
        if (!asNumber) cur.curFlags |= cell_flags::STRING;
    } else if (!(cur.curFlags & cell_flags::STRING)) {
        if (!readNumber(cur.curText.view(), v)) return StoreOutcome::REFUSED;
        asNumber = true;
    } else {
        asNumber = false;
    }
    if (cur.curFlags & cell_flags::FORMULA) {
        // A formula that accepts input takes the typed value as its result; the caller evaluates it.
        if (asNumber) cur.curValue = v;
        return storeCell();
    }
    if (asNumber) {
        cur.curValue = v;
        cur.curFlags = uint16_t(cell_flags::INPUT | (cur.curFlags & cell_flags::FORMAT_MASK));
        return storeNumber();
    }
    cur.curFlags = cell_flags::STRING_INPUT;
    return storeString();
}

// The rest of the line first, then the nearest line below that holds any cell, found through the cols'
// planes without visiting empty lines.
bool nextNonEmptyCell(int& line, int& col) {
    if (line >= 1 && line <= hd.lineCount) {
        for (int c = col + 1; c <= hd.colCount; ++c) {
            if (cellWord(line, c) != 0) {
                col = c;
                return true;
            }
        }
    }
    // Most worksheets go on in the next line: its cells are found without searching every col's plane.
    if (line >= 0 && line < hd.lineCount) {
        for (int c = 1; c <= hd.colCount; ++c) {
            if (cellWord(line + 1, c) != 0) {
                line = line + 1;
                col = c;
                return true;
            }
        }
    }
    int best = -1;
    for (int c = 1; c <= hd.colCount; ++c) {
        int i = cellStoreNextIndex(c + 2, line + 1);
        if (i > 0 && i <= hd.lineCount && (best < 0 || i < best)) best = i;
    }
    if (best < 0) return false;
    for (int c = 1; c <= hd.colCount; ++c) {
        if (cellWord(best, c) != 0) {
            line = best;
            col = c;
            return true;
        }
    }
    return false;
}

void resetIterator() { walk = CellWalk{}; }

bool nextCell() {
    if (!nextNonEmptyCell(walk.iterLine, walk.iterCol)) return false;
    loadFlagsAt(walk.iterLine, walk.iterCol);
    return true;
}

void lineText(int line, int a, int b, int n, std::string& out, bool lineEndsAsBlanks) {
    if (n < 0) n = 0;
    out.assign(size_t(n), ' ');
    int end = 0;
    int base = columnStart(a);
    for (int c = a; c <= b; ++c) {
        int offset = columnStart(c) - base;
        if (offset >= n) break;
        cellTextAt(line, c);
        if (cur.curWord == 0) continue;
        std::string shown = lineEndsAsBlanks ? text::lineEndsAsBlanks(cur.curText.view()) : cur.curText.str();
        int len = int(shown.size());
        if (offset + len > n) len = n - offset;
        if (len <= 0) continue;
        std::memcpy(out.data() + offset, shown.data(), size_t(len));
        end = offset + len;
    }
    out.resize(size_t(end));
}

}  // namespace sheet
