// The typed and printed form of cell references (CO).
#include "sheet/ref_text.h"

#include "base/options.h"
#include "sheet/worksheet.h"

namespace formula {

namespace {

// Reads a bracketed pair of line and col into a stored cell reference, and prints a stored
// reference back as text, both against a base cell. When reading, parseRef has readPart classify
// each part by its first character, and convertPart turns the digits into a number. When printing,
// formatRef adds the base to relative parts again and appendPart writes them. Both directions
// check the resolved position against the worksheet's size, so a reference that was read without
// trouble can print as [ERR] from another base.
enum PartKind { ABSOLUTE, OFFSET, POSITION };

// Converts "-"? digits+ to an integer in -32767..32767.
bool convertPart(std::string_view digits, int& value) {
    size_t i = 0;
    bool negative = false;
    if (i < digits.size() && digits[i] == '-') {
        negative = true;
        ++i;
    }
    // No digits are left: the part was empty or a lone "-".
    if (i == digits.size()) return false;
    long v = 0;
    for (; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        v = v * 10 + (digits[i] - '0');
    }
    if (negative) v = -v;
    // readPart passes at most five characters, so v is at most 99999 here and cannot have
    // overflowed.
    if (v < -32767 || v > 32767) return false;
    value = int(v);
    return true;
}

// One part of a reference, ended by the character `end`. Leaves p after `end`; the resolved position
// and the stored value (offset or position) come back through `resolved`/`stored`.
bool readPart(std::string_view text, size_t& p, char end, int base, bool& relative, int& resolved,
              int& stored) {
    if (p >= text.size()) return false;
    PartKind kind;
    char c = text[p];
    if (c == '+') {
        kind = OFFSET;
        ++p;
    } else if (c == 'r' || c == 'R') {
        kind = POSITION;
        ++p;
    } else if (c == '-') {
        kind = OFFSET;  // the sign belongs to the number
    } else if (c >= '0' && c <= '9') {
        kind = ABSOLUTE;
    } else {
        return false;
    }
    size_t start = p;
    while (p < text.size() && p - start < 5 && (text[p] == '-' || (text[p] >= '0' && text[p] <= '9'))) ++p;
    int value = 0;
    if (!convertPart(text.substr(start, p - start), value)) return false;
    // The scan stops after five characters, so the sixth digit of "123456" is found here in place
    // of the end character and the part fails.
    if (p >= text.size() || text[p] != end) return false;
    ++p;
    switch (kind) {
        case ABSOLUTE:
            relative = false;
            resolved = value;
            break;
        case OFFSET:
            relative = true;
            resolved = base + value;
            break;
        case POSITION:
            relative = true;
            resolved = value;
            break;
    }
    // Both relative spellings end up as the same offset: with base 10, "r7" and "-3" both resolve
    // to 7 and store -3.
    stored = relative ? resolved - base : resolved;
    return true;
}

void appendPart(std::string& out, bool relative, int stored, int resolved) {
    if (!relative) {
        out += std::to_string(resolved);
    } else if (options::get().relRefAsPosition) {
        out += 'r';
        out += std::to_string(resolved);
    } else {
        // A zero offset prints as "+0"; without the sign it would read back as an absolute 0.
        out += stored < 0 ? '-' : '+';
        out += std::to_string(stored < 0 ? -stored : stored);
    }
}

}  // namespace

bool parseRef(std::string_view text, int& pos, int baseLine, int baseCol, sheet::CellRef& out) {
    if (pos < 0 || size_t(pos) >= text.size() || text[size_t(pos)] != '[') return false;
    size_t p = size_t(pos) + 1;
    bool lineRel = false, colRel = false;
    int line = 0, col = 0, storedLine = 0, storedCol = 0;
    if (!readPart(text, p, ',', baseLine, lineRel, line, storedLine)) return false;
    if (!readPart(text, p, ']', baseCol, colRel, col, storedCol)) return false;
    if (line < 1 || line > sheet::header().lineCount || col < 1 || col > sheet::header().colCount) return false;
    sheet::CellRef r;
    r.refFlags = uint16_t((lineRel ? sheet::REF_LINE_RELATIVE : 0) | (colRel ? sheet::REF_COL_RELATIVE : 0));
    r.line = int16_t(storedLine);
    r.col = int16_t(storedCol);
    out = r;
    pos = int(p);
    return true;
}

std::string formatRef(sheet::CellRef stored, int baseLine, int baseCol) {
    if (stored.invalid()) return "[ERR]";
    int line = stored.lineRelative() ? baseLine + stored.line : stored.line;
    int col = stored.colRelative() ? baseCol + stored.col : stored.col;
    if (line < 1 || line > sheet::header().lineCount || col < 1 || col > sheet::header().colCount) return "[ERR]";
    std::string out = "[";
    appendPart(out, stored.lineRelative(), stored.line, line);
    out += ',';
    appendPart(out, stored.colRelative(), stored.col, col);
    out += ']';
    return out;
}

}  // namespace formula
