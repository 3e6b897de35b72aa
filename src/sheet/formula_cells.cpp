// Formula cells (TB): the composed formula key, storing compiled formulas and rebuilding their source.
#include <algorithm>
#include <cstring>

#include "base/cell_flags.h"
#include "base/values.h"
#include "sheet/cell_register_internal.h"
#include "sheet/history_internal.h"
#include "sheet/ref_text.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_internal.h"
#include "store/dictionary.h"

namespace sheet {
namespace {

Header& hd = internal::headerState();
CellRegister& cur = internal::regState();

constexpr int REF_BYTES = 6;

void putWord(PString<255>& key, uint16_t w) {
    key.append(char(w & 0xFF));
    key.append(char(w >> 8));
}

// The dictionary drops trailing blanks from every key. A formula without references has its text's
// blanks dropped before composing, so its length byte stays true; a last reference whose final bytes
// are 20 hexadecimal can lose them (its flags' high byte is always 0, so never the whole record): the
// readers below take the missing bytes as blanks again.
int textLength(std::string_view key) {
    if (key.empty()) return 0;
    int l = uint8_t(key[0]);
    int avail = int(key.size()) - 1;
    return l < avail ? l : avail;
}

}  // namespace

bool composeFormulaKey(std::string_view placeholderText, const CellRef* refs, int refCount,
                       PString<255>& key) {
    key.clear();
    if (refCount < 0 || (refCount > 0 && refs == nullptr)) return false;
    std::string_view t = placeholderText;
    if (refCount == 0) t = text::trimRightView(t);
    if (1 + t.size() + size_t(refCount) * REF_BYTES > size_t(MAX_FORMULA_KEY)) return false;
    key.append(char(t.size()));
    key.append(t);
    for (int i = 0; i < refCount; ++i) {
        putWord(key, refs[i].refFlags);
        putWord(key, uint16_t(refs[i].line));
        putWord(key, uint16_t(refs[i].col));
    }
    return true;
}

StoreOutcome storeFormula(std::string_view placeholderText, const CellRef* refs, int refCount,
                          const uint8_t* code, int codeLength) {
    PString<255> key;
    if (!composeFormulaKey(placeholderText, refs, refCount, key)) return StoreOutcome::REFUSED;
    return storeFormulaKey(key.view(), code, codeLength);
}

StoreOutcome storeFormulaWithRefs(Handle entry, const CellRef* refs, int refCount) {
    // The code is copied out first: the entry's own bytes are the data the new entry is made from.
    FormulaCode code = formulaCode(entry);
    uint8_t bytes[MAX_FORMULA_CODE];
    int length = std::clamp(code.length, 0, MAX_FORMULA_CODE);
    if (length > 0) std::memcpy(bytes, code.bytes, size_t(length));
    return storeFormula(formulaPlaceholderText(entry), refs, refCount, bytes, length);
}

StoreOutcome storeFormulaKey(std::string_view composedKey, const uint8_t* code, int codeLength) {
    if (composedKey.empty() || composedKey.size() > size_t(MAX_FORMULA_KEY)) return StoreOutcome::REFUSED;
    if (codeLength < 0 || codeLength > MAX_FORMULA_CODE || (codeLength > 0 && code == nullptr))
        return StoreOutcome::REFUSED;
    uint16_t flags = uint16_t(cur.curFlags | cell_flags::FORMULA);
    dictionary::InsertResult r = dictionary::insert(composedKey, flags, uint16_t(codeLength), code);
    if (!r.ok) return StoreOutcome::NO_MEMORY;
    if (r.handle == 0) return StoreOutcome::REFUSED;  // a key of blanks only, which the dictionary drops
    return storeFormulaEntry(r.handle);
}

StoreOutcome storeFormulaEntry(Handle entry) {
    // A key equal to a stored text would share the string's entry, which holds no code.
    if (!(dictionary::value(entry) & cell_flags::FORMULA)) return StoreOutcome::REFUSED;
    uint16_t flags = uint16_t(cur.curFlags | cell_flags::FORMULA);

    Handle word = cellWord(cur.curLine, cur.curCol);
    bool fresh = word == 0 || !(flagsOf(word) & cell_flags::FORMULA);
    if (fresh) {
        word = cellStoreAlloc(sizeof(FormulaRecord));
        if (word == 0) return StoreOutcome::NO_MEMORY;
    } else {
        history::noteRecord(word, sizeof(FormulaRecord), cur.curLine, cur.curCol);
    }
    FormulaRecord* rec = formulaRecord(word);
    // A result of the other kind would be misread: a number's bytes are no text handle.
    bool kindChanged = !fresh && ((rec->flags ^ flags) & cell_flags::STRING);
    rec->flags = flags;
    if (fresh || hd.loading || kindChanged) {
        if (flags & cell_flags::STRING) {
            rec->result.value = 0.0;
            rec->result.text = 0;
        } else {
            rec->result.value = values::UNDEFINED;
        }
    }
    if (fresh && !setCellWord(cur.curLine, cur.curCol, word)) return StoreOutcome::NO_MEMORY;
    rec->formula = entry;
    hd.orderDirty = true;
    hd.changed = true;
    return StoreOutcome::STORED;
}

std::string_view formulaPlaceholderText(Handle entry) {
    std::string_view k = dictionary::key(entry);
    return k.substr(k.empty() ? 0 : 1, size_t(textLength(k)));
}

int formulaRefCount(Handle entry) {
    std::string_view k = dictionary::key(entry);
    if (k.empty()) return 0;
    int refBytes = int(k.size()) - 1 - textLength(k);
    return (refBytes + REF_BYTES - 1) / REF_BYTES;
}

namespace {

// The reference whose 6 bytes start at `at` of the key; bytes the dictionary dropped read as blanks.
CellRef refAt(std::string_view k, size_t at) {
    uint8_t b[REF_BYTES];
    if (at + REF_BYTES <= k.size()) {
        std::memcpy(b, k.data() + at, REF_BYTES);
    } else {
        for (int i = 0; i < REF_BYTES; ++i)
            b[i] = at + size_t(i) < k.size() ? uint8_t(k[at + size_t(i)]) : uint8_t(' ');
    }
    CellRef r;
    r.refFlags = uint16_t(b[0] | b[1] << 8);
    r.line = int16_t(uint16_t(b[2] | b[3] << 8));
    r.col = int16_t(uint16_t(b[4] | b[5] << 8));
    return r;
}

}  // namespace

CellRef formulaRef(Handle entry, int index) {
    std::string_view k = dictionary::key(entry);
    return refAt(k, 1 + size_t(textLength(k)) + size_t(index) * REF_BYTES);
}

int formulaRefs(Handle entry, CellRef* out, int max) {
    std::string_view k = dictionary::key(entry);
    if (k.empty()) return 0;
    const size_t first = 1 + size_t(textLength(k));
    const int n = std::min(int((k.size() - first + REF_BYTES - 1) / REF_BYTES), max);
    for (int i = 0; i < n; ++i) out[i] = refAt(k, first + size_t(i) * REF_BYTES);
    return n;
}

FormulaCode formulaCode(Handle entry) {
    dictionary::Data d = dictionary::data(entry);
    return {d.bytes, int(d.length)};
}

bool formulaSource() { return formulaSourceOf(cur.curLine, cur.curCol, cur.formulaText); }

bool formulaSourceOf(int line, int col, PString<255>& source) {
    source.clear();
    Handle word = cellWord(line, col);
    if (word == 0 || !(flagsOf(word) & cell_flags::FORMULA)) return false;
    Handle entry = formulaRecord(word)->formula;
    std::string_view t = formulaPlaceholderText(entry);
    int refs = formulaRefCount(entry);
    int next = 0;
    bool quoted = false;
    for (char c : t) {
        if (c == '\'') quoted = !quoted;
        if (!quoted && (c == '#' || c == '$') && next < refs) {
            source.append(formula::formatRef(formulaRef(entry, next++), line, col));
        } else {
            source.append(c);
        }
    }
    return true;
}

}  // namespace sheet
