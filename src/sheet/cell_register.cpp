// The current-cell register (TB): reading, storing and erasing cells, typed input, the cell walk and line text.
#include <charconv>
#include <cstring>

#include "base/values.h"
#include "sheet/number_format.h"
#include "sheet/record_preview.h"
#include "sheet/worksheet.h"
#include "store/dictionary.h"

namespace sheet {

namespace {

// A number cell's record: its flags, then the value (one arena unit).
struct NumberRecord {
    uint16_t flags;
    uint16_t reserved[3];
    double value;
};
static_assert(sizeof(NumberRecord) == 16, "a number record takes one arena unit");

// The first word behind every cell word is the cell's flags: the number record, the formula record and
// the string's dictionary entry all start with it.
uint16_t flagsOf(Handle word) {
    uint16_t f;
    std::memcpy(&f, arena::ptr(word), sizeof f);
    return f;
}

NumberRecord* numberRecord(Handle word) { return arena::at<NumberRecord>(word); }

bool isNumberCell(uint16_t flags) { return (flags & (STRING | FORMULA)) == 0; }

// Where the nextCell walk stands.
struct CellWalk {
    int iterLine = 1;
    int iterCol = 0;
};
CellWalk walk;

}  // namespace

FormulaRecord* formulaRecord(Handle cellWord) { return arena::at<FormulaRecord>(cellWord); }

void loadFlags() {
    curWord = cellWord(curLine, curCol);
    curFlags = curWord != 0 ? flagsOf(curWord) : EMPTY_FLAGS;
}

void loadCell() {
    curWidth = columnWidth(curCol);
    curValue = 0.0;
    curText.clear();
    curEmpty = false;
    loadFlags();
    if (recordPreview().rawRecordPreview && curLine == 1 && loadPreviewCell()) return;
    if (curWord == 0) {
        curEmpty = true;
        return;
    }
    if (curFlags & FORMULA) {
        const FormulaRecord* rec = formulaRecord(curWord);
        if (curFlags & STRING) {
            if (rec->result.text != 0) curText = dictionary::key(rec->result.text);
            else curEmpty = true;
        } else {
            curValue = rec->result.value;
        }
    } else if (curFlags & STRING) {
        curText = dictionary::key(curWord);
    } else {
        curValue = numberRecord(curWord)->value;
    }
}

bool storeNumber() {
    // A number record must never carry STRING or FORMULA: those bits decide how the word is read.
    uint16_t flags = uint16_t(curFlags & ~(STRING | FORMULA));
    Handle word = cellWord(curLine, curCol);
    if (word == 0 || !isNumberCell(flagsOf(word))) {
        Handle rec = cellStoreAlloc(sizeof(NumberRecord));
        if (rec == 0) return false;
        numberRecord(rec)->flags = flags;
        numberRecord(rec)->value = curValue;
        if (!setCellWord(curLine, curCol, rec)) return false;
        // A formula overwritten by a constant must leave the recalculation chain.
        if (word != 0 && (flagsOf(word) & FORMULA)) orderDirty = true;
    } else {
        numberRecord(word)->flags = flags;
        numberRecord(word)->value = curValue;
    }
    changed = true;
    recalcNeeded = true;
    return true;
}

bool storeString() {
    text::trimRight(curText);
    if (curText.empty()) {
        eraseCell(curLine, curCol);
        return true;
    }
    uint16_t flags = uint16_t((curFlags | STRING) & ~FORMULA);
    dictionary::InsertResult r = dictionary::insert(curText.view(), flags);
    if (!r.ok || r.handle == 0) return false;
    // A text whose bytes equal a formula's composed key would share that entry and read as a formula.
    if (dictionary::value(r.handle) & FORMULA) return false;
    Handle old = cellWord(curLine, curCol);
    if (!setCellWord(curLine, curCol, r.handle)) return false;
    // A formula overwritten by a constant must leave the recalculation chain.
    if (old != 0 && (flagsOf(old) & FORMULA)) orderDirty = true;
    changed = true;
    recalcNeeded = true;
    namesDirty = true;
    return true;
}

bool storeCell() {
    if (!(curFlags & FORMULA)) return (curFlags & STRING) ? storeString() : storeNumber();
    Handle word = cellWord(curLine, curCol);
    if (word == 0 || !(flagsOf(word) & FORMULA)) return false;
    FormulaRecord* rec = formulaRecord(word);
    // The formula decides what its result is; a result of the other kind would be misread later.
    if (rec->flags & STRING) {
        dictionary::InsertResult r = dictionary::insert(curText.view(), EMPTY_FLAGS);
        if (!r.ok) return false;
        rec->result.value = 0.0;
        rec->result.text = r.handle;
    } else {
        rec->result.value = curValue;
    }
    resultsStored = true;
    return true;
}

bool storeFlags() {
    Handle word = cellWord(curLine, curCol);
    if (word == 0) return false;
    uint16_t old = flagsOf(word);
    if ((old & STRING) && !(old & FORMULA)) return false;
    uint16_t flags = uint16_t((curFlags & ~(STRING | FORMULA)) | (old & (STRING | FORMULA)));
    std::memcpy(arena::ptr(word), &flags, sizeof flags);
    changed = true;
    return true;
}

void eraseCell(int line, int col) {
    setCellWord(line, col, 0);
    changed = true;
    recalcNeeded = true;
    orderDirty = true;
}

void cellText() {
    loadCell();
    if ((curFlags & FORMULA) && !showValues) {
        formulaSource();
        curText = formulaText;
        curText.truncate(curWidth);
        curFlags |= STRING;
        return;
    }
    if (curFlags & STRING) return;
    formatCellNumber(curValue, effectiveFormat(curFlags, curCol), curWidth, curText);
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

bool acceptText(bool autoFlag) {
    recalcNeeded = true;
    Handle word = cellWord(curLine, curCol);
    uint16_t cellFlags = word != 0 ? flagsOf(word) : EMPTY_FLAGS;
    if (word != 0 && !(cellFlags & INPUT)) return false;
    if (!autoFlag) curFlags = cellFlags;
    double v = 0.0;
    bool asNumber;
    if (word == 0 && !(curFlags & STRING) && autoFlag) {
        asNumber = readNumber(curText.view(), v);
        if (!asNumber) curFlags |= STRING;
    } else if (!(curFlags & STRING)) {
        if (!readNumber(curText.view(), v)) return false;
        asNumber = true;
    } else {
        asNumber = false;
    }
    if (curFlags & FORMULA) {
        // A formula that accepts input takes the typed value as its result; the caller evaluates it.
        if (asNumber) curValue = v;
        return storeCell();
    }
    if (asNumber) {
        curValue = v;
        curFlags = uint16_t(INPUT | (curFlags & FORMAT_MASK));
        return storeNumber();
    }
    curFlags = EMPTY_FLAGS;
    return storeString();
}

// The rest of the line first, then the nearest line below that holds any cell, found through the cols'
// planes without visiting empty lines.
bool nextNonEmptyCell(int& line, int& col) {
    if (line >= 1 && line <= lineCount) {
        for (int c = col + 1; c <= colCount; ++c) {
            if (cellWord(line, c) != 0) {
                col = c;
                return true;
            }
        }
    }
    int best = -1;
    for (int c = 1; c <= colCount; ++c) {
        int i = cellStoreNextIndex(c + 2, line + 1);
        if (i > 0 && i <= lineCount && (best < 0 || i < best)) best = i;
    }
    if (best < 0) return false;
    for (int c = 1; c <= colCount; ++c) {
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
    curLine = walk.iterLine;
    curCol = walk.iterCol;
    loadFlags();
    return true;
}

void lineText(int line, int a, int b, int n, std::string& out) {
    if (n < 0) n = 0;
    out.assign(size_t(n), ' ');
    int end = 0;
    int base = columnStart(a);
    for (int c = a; c <= b; ++c) {
        int offset = columnStart(c) - base;
        if (offset >= n) break;
        curLine = line;
        curCol = c;
        cellText();
        if (curWord == 0) continue;
        int len = curText.length();
        if (offset + len > n) len = n - offset;
        if (len <= 0) continue;
        std::memcpy(out.data() + offset, curText.data(), size_t(len));
        end = offset + len;
    }
    out.resize(size_t(end));
}

}  // namespace sheet
