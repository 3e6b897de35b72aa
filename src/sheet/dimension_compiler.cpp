// Dimension compiler (DB): the dimension worksheet checked and compiled into NAME.dix.
#include "sheet/dimension_compiler.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "base/cell_flags.h"
#include "base/file_kinds.h"
#include "base/pstring.h"
#include "files/file_rec.h"
#include "sheet/cell_register_internal.h"
#include "sheet/worksheet.h"
#include "store/dimensions.h"

namespace sheet {
namespace {

using dimensions::DimHeader;
using dimensions::ElementAttributes;
using dimensions::ElementEntry;

constexpr size_t HEADER_BYTES = offsetof(DimHeader, elements);
constexpr int NAME_FIELD_BYTES = 10;
// Sizes and offsets of the dimension file are 16-bit words.
constexpr long WORD_LIMIT = 65535;
constexpr const char* TOO_LARGE = "dimension too large";

// Where a component line sends its weight.
struct ComponentIndex {
    int first;  // number of its first component, from 1, in the component table
    int count;  // negative while its expansion is under way
};

// The working data of one compilation; every block lies between the compilation's arena mark and its
// release. The first fault stops it and is kept in fault.
struct Compilation {
    CompileOutcome fault{false, 0, {}};
    int elements = 0;
    int components = 0;
    uint8_t* componentTable = nullptr;  // 10 bytes per component: weight, element number
    ComponentIndex* index = nullptr;    // per element, from 0
    DimHeader* header = nullptr;
    ElementAttributes* attributes = nullptr;
    uint8_t* names = nullptr;
    long namesSize = 0;
    uint8_t* consolidation = nullptr;
    long consolidationSize = 0;
    long consolidationRoom = 0;
};

// Gives the arena back to the compilation's mark on every way out.
struct ArenaMark {
    ArenaMark() { arena::markLow(); }
    ~ArenaMark() { arena::releaseLow(); }
    ArenaMark(const ArenaMark&) = delete;
    ArenaMark& operator=(const ArenaMark&) = delete;
};

// Nothing taken when the arena refuses; it has shown its message then.
uint8_t* allocate(size_t bytes) {
    Handle h = arena::tryAllocLow(bytes == 0 ? 1 : bytes);
    return h != 0 ? arena::ptr(h) : nullptr;
}

// The text of a cell of the type or name col: a text as it stands, a number as it is shown, empty for an
// empty cell. Uses the cell register.
void cellName(int line, int col, PString<72>& out) {
    out.clear();
    // Cols deleted from the worksheet read as empty.
    if (col > header().colCount) return;
    loadCellAt(line, col);
    const CellRegister& r = reg();
    if (r.curEmpty) return;
    if (r.curFlags & cell_flags::STRING) {
        out = r.curText;
        return;
    }
    // A number names an element by the digits shown, never by a formula's source.
    bool shown = header().showValues;
    setValuesShown(true);
    cellText();
    setValuesShown(shown);
    std::string_view t = r.curText.view();
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    out = t;
}

// The number in col 3, when it holds one.
bool cellNumber(int line, double& value) {
    if (header().colCount < 3) return false;
    loadCellAt(line, 3);
    const CellRegister& r = reg();
    if (r.curEmpty || (r.curFlags & cell_flags::STRING)) return false;
    value = r.curValue;
    return true;
}

// The type of a line: the first character of col 1 in lower case, or ' ' for a blank type.
char lineType(int line) {
    PString<72> t;
    cellName(line, 1, t);
    if (t.empty() || t.at(1) == ' ') return ' ';
    char c = char(t.at(1));
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Ends the compilation with the message and the line the cursor is to be put on (0: left where it is).
bool failAt(Compilation& c, int line, std::string message) {
    c.fault = CompileOutcome{false, line, std::move(message)};
    return false;
}

std::string_view nameOf(const Compilation& c, int e) {
    const uint8_t* p = c.names + c.header->elements[e - 1].nameOffset;
    return std::string_view(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Stable bottom-up merge sort of the element numbers by name: runs of 1, 2, 4, ...
void sortByName(const Compilation& c, uint16_t* order, uint16_t* scratch) {
    int n = c.elements;
    uint16_t* from = order;
    uint16_t* to = scratch;
    for (int run = 1; run < n; run *= 2) {
        for (int lo = 0; lo < n; lo += 2 * run) {
            int mid = lo + run < n ? lo + run : n;
            int hi = lo + 2 * run < n ? lo + 2 * run : n;
            int i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                to[k++] = text::compareNames(nameOf(c, from[j]), nameOf(c, from[i])) < 0 ? from[j++] : from[i++];
            while (i < mid) to[k++] = from[i++];
            while (j < hi) to[k++] = from[j++];
        }
        uint16_t* t = from;
        from = to;
        to = t;
    }
    if (from != order) std::memcpy(order, from, sizeof(uint16_t) * size_t(n));
}

// The element of that name by bisection over the name order, or 0.
int findElement(const Compilation& c, std::string_view name) {
    int lo = 1, hi = c.elements;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int e = c.header->elements[mid - 1].nameOrder;
        int cmp = text::compareNames(nameOf(c, e), name);
        if (cmp == 0) return e;
        if (cmp > 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return 0;
}

void putComponent(Compilation& c, int j, double weight, int element) {
    uint8_t* p = c.componentTable + size_t(CONSOLIDATION_ENTRY_BYTES) * size_t(j - 1);
    std::memcpy(p, &weight, 8);
    uint16_t e = uint16_t(element);
    std::memcpy(p + 8, &e, 2);
}

void getComponent(const Compilation& c, int j, double& weight, int& element) {
    const uint8_t* p = c.componentTable + size_t(CONSOLIDATION_ENTRY_BYTES) * size_t(j - 1);
    std::memcpy(&weight, p, 8);
    uint16_t e = 0;
    std::memcpy(&e, p + 8, 2);
    element = e;
}

bool appendEntry(Compilation& c, int storage, double weight) {
    if (c.consolidationSize + CONSOLIDATION_ENTRY_BYTES > c.consolidationRoom) return failAt(c, 0, TOO_LARGE);
    uint8_t* p = c.consolidation + c.consolidationSize;
    p[0] = uint8_t(storage & 0xFF);
    p[1] = uint8_t((storage >> 8) & 0xFF);
    std::memcpy(p + 2, &weight, 8);
    c.consolidationSize += CONSOLIDATION_ENTRY_BYTES;
    return true;
}

// Appends the non-calculated members reached from element a, depth first in line order, each with the
// product of the weights along its path.
bool flatten(Compilation& c, int a, double w) {
    ComponentIndex& ix = c.index[a - 1];
    if (ix.count < 0) return failAt(c, 1, "circular definition for: " + std::string(" ") + std::string(nameOf(c, a)));
    ix.count = -ix.count;
    int first = ix.first, count = -ix.count;
    for (int j = first; j < first + count; ++j) {
        double wj = 0;
        int e = 0;
        getComponent(c, j, wj, e);
        double v = w * wj;
        if (c.index[e - 1].count != 0) {
            if (!flatten(c, e, v)) return false;
        } else if (!appendEntry(c, c.header->elements[e - 1].storage, v)) {
            return false;
        }
    }
    ix.count = -ix.count;
    return true;
}

// Steps 1 and 2: the lines counted and their types and names checked; the blocks allocated.
bool countLines(Compilation& c) {
    int longest = 0;
    long namesBytes = 0;
    for (int line = 1; line <= header().lineCount; ++line) {
        PString<72> name;
        cellName(line, 2, name);
        if (lineType(line) == ' ' && !name.empty()) ++c.components;
    }
    c.componentTable = allocate(size_t(CONSOLIDATION_ENTRY_BYTES) * size_t(c.components));
    if (!c.componentTable) return false;
    for (int line = 1; line <= header().lineCount; ++line) {
        char type = lineType(line);
        if (type == ' ') continue;
        if (type != 'n' && type != 'c' && type != 's') return failAt(c, line, "element type is not \"n\" or \"c\" or \"s\"");
        PString<72> name;
        cellName(line, 2, name);
        if (name.empty()) return failAt(c, line, "element name is blank");
        ++c.elements;
        if (name.length() > longest) longest = name.length();
        namesBytes += name.length() + 1;
    }
    if (namesBytes > WORD_LIMIT) return failAt(c, 0, TOO_LARGE);
    int n = c.elements;
    c.index = reinterpret_cast<ComponentIndex*>(allocate(sizeof(ComponentIndex) * size_t(n)));
    if (!c.index) return false;
    c.header = reinterpret_cast<DimHeader*>(allocate(HEADER_BYTES + sizeof(ElementEntry) * size_t(n)));
    if (!c.header) return false;
    c.attributes = reinterpret_cast<ElementAttributes*>(allocate(sizeof(ElementAttributes) * size_t(n)));
    if (!c.attributes) return false;
    c.names = allocate(size_t(namesBytes));
    if (!c.names) return false;
    std::memset(static_cast<void*>(c.header), 0, HEADER_BYTES + sizeof(ElementEntry) * size_t(n));
    std::memset(static_cast<void*>(c.attributes), 0, sizeof(ElementAttributes) * size_t(n));
    std::memset(static_cast<void*>(c.index), 0, sizeof(ComponentIndex) * size_t(n));
    c.header->elementCount = uint16_t(n);
    c.header->longestName = uint16_t(longest);
    return true;
}

// Step 3: names, types and string lengths; the name order and the duplicate check.
bool namesAndLengths(Compilation& c) {
    int k = 0;
    int longestString = 0;
    for (int line = 1; line <= header().lineCount; ++line) {
        char type = lineType(line);
        if (type == ' ') continue;
        ++k;
        PString<72> name;
        cellName(line, 2, name);
        c.attributes[k - 1].type = uint8_t(type);
        c.header->elements[k - 1].nameOffset = uint16_t(c.namesSize);
        c.names[c.namesSize] = uint8_t(name.length());
        std::memcpy(c.names + c.namesSize + 1, name.data(), size_t(name.length()));
        c.namesSize += name.length() + 1;
        if (type != 's') continue;
        double v = 0;
        if (!cellNumber(line, v)) return failAt(c, line, "string length not numeric");
        // Held to 1..71 before rounding, so that no value is out of an integer's reach.
        if (!(v > 0)) v = 0;
        if (v > 1000) v = 1000;
        int length = int(std::lround(v));
        if (length < 1) length = 1;
        if (length > MAX_STRING_LENGTH) length = MAX_STRING_LENGTH;
        c.attributes[k - 1].stringLength = uint16_t(length);
        if (length > longestString) longestString = length;
    }
    c.header->longestString = uint16_t(longestString);
    c.header->namesSize = uint16_t(c.namesSize);

    int n = c.elements;
    uint16_t* order = reinterpret_cast<uint16_t*>(allocate(sizeof(uint16_t) * size_t(n)));
    uint16_t* scratch = reinterpret_cast<uint16_t*>(allocate(sizeof(uint16_t) * size_t(n)));
    if (!order || !scratch) return false;
    for (int e = 1; e <= n; ++e) order[e - 1] = uint16_t(e);
    sortByName(c, order, scratch);
    for (int i = 0; i < n; ++i) c.header->elements[i].nameOrder = order[i];
    for (int i = 1; i < n; ++i) {
        if (text::compareNames(nameOf(c, order[i]), nameOf(c, order[i - 1])) == 0)
            return failAt(c, 1, "duplicate element: " + std::string(" ") + std::string(nameOf(c, order[i])));
    }
    return true;
}

// Step 4: the component lines sent to their calculated elements.
bool gatherComponents(Compilation& c) {
    int k = 0;
    int seen = 0;
    for (int line = 1; line <= header().lineCount; ++line) {
        char type = lineType(line);
        if (type != ' ') {
            ++k;
            c.index[k - 1] = {seen + 1, 0};
            continue;
        }
        PString<72> name;
        cellName(line, 2, name);
        if (name.empty()) continue;
        if (k == 0 || c.attributes[k - 1].type != 'c') return failAt(c, line, "calculation component out of place");
        ++c.index[k - 1].count;
        ++seen;
        int e = findElement(c, name.view());
        if (e == 0) return failAt(c, line, "element not defined:" + std::string(" ") + name.str());
        double weight = 1.0;
        if (!cellNumber(line, weight)) weight = 1.0;
        putComponent(c, seen, weight, e);
    }
    return true;
}

// Step 5: storage units, then the flattened consolidation lists.
bool storageAndConsolidation(Compilation& c) {
    long units = 0;
    int n = c.elements;
    for (int k = 1; k <= n; ++k) {
        ElementAttributes& a = c.attributes[k - 1];
        if (a.type == 'c') continue;
        int u = a.type == 's' ? (a.stringLength + 8) / 8 : 1;
        if (units + u > WORD_LIMIT) return failAt(c, 0, TOO_LARGE);
        c.header->elements[k - 1].storage = uint16_t(units + 1);
        a.units = uint16_t(u);
        units += u;
    }
    c.header->storedWidth = uint16_t(units);

    // The lists cannot outgrow the file's 16-bit size word: room for that much is taken at once, and the
    // release at the end gives back what the lists left unused.
    bool anyCalculated = false;
    for (int k = 1; k <= n; ++k) anyCalculated = anyCalculated || c.attributes[k - 1].type == 'c';
    c.consolidationRoom = anyCalculated ? WORD_LIMIT - WORD_LIMIT % CONSOLIDATION_ENTRY_BYTES : 0;
    c.consolidation = allocate(size_t(c.consolidationRoom));
    if (!c.consolidation) return false;
    for (int k = 1; k <= n; ++k) {
        if (c.attributes[k - 1].type != 'c') continue;
        if (c.index[k - 1].count == 0) return failAt(c, 0, "calculated element has no components");
        long start = c.consolidationSize;
        c.header->elements[k - 1].storage = uint16_t(start);
        if (!flatten(c, k, 1.0)) return false;
        c.attributes[k - 1].units = uint16_t((c.consolidationSize - start) / CONSOLIDATION_ENTRY_BYTES);
    }
    c.header->consolidationSize = uint16_t(c.consolidationSize);
    return true;
}

// Step 6: the dimension file.
bool writeFile(const Compilation& c, std::string_view name) {
    files::FileRec rec;
    if (!files::openWrite(rec, name, file_kinds::DIMENSION.ext, false)) return false;
    const DimHeader& h = *c.header;
    files::writeWord(rec, dimensions::DIX_MAGIC);
    files::writeWord(rec, h.elementCount);
    files::writeWord(rec, h.storedWidth);
    files::writeWord(rec, h.longestName);
    files::writeWord(rec, h.longestString);
    files::writeWord(rec, 0);  // names handle: the loader makes its own
    files::writeWord(rec, h.namesSize);
    files::writeWord(rec, 0);  // consolidation handle
    files::writeWord(rec, h.consolidationSize);
    files::writeWord(rec, 0);
    files::writeWord(rec, 0);
    uint8_t nameField[NAME_FIELD_BYTES] = {};  // the loader puts the registered name here
    files::writeBytes(rec, nameField, NAME_FIELD_BYTES);
    for (int i = 0; i < c.elements; ++i) {
        const ElementEntry& e = h.elements[i];
        const ElementAttributes& a = c.attributes[i];
        files::writeWord(rec, e.nameOrder);
        files::writeWord(rec, e.nameOffset);
        files::writeWord(rec, e.storage);
        files::writeWord(rec, a.units);
        files::writeWord(rec, a.stringLength);
        uint8_t tail[2] = {a.type, 0};
        files::writeBytes(rec, tail, 2);
    }
    files::writeBytes(rec, c.names, int(c.namesSize));
    files::writeBytes(rec, c.consolidation, int(c.consolidationSize));
    if (rec.failed) {
        files::abandonWrite(rec);
        return false;
    }
    return files::commitWrite(rec);
}

}  // namespace

CompileOutcome compileDimension(std::string_view name) {
    ArenaMark mark;
    Compilation c;
    if (countLines(c) && namesAndLengths(c) && gatherComponents(c) && storageAndConsolidation(c)) {
        if (writeFile(c, name)) return CompileOutcome{true, 0, {}};
        return c.fault;  // the file layer has told the user
    }
    return c.fault;
}

}  // namespace sheet
