// Table access from formulas (EV): table references handed to the table store.
#include "formula/table_access.h"

#include "base/cell_flags.h"
#include "base/values.h"
#include "store/tables.h"

namespace formula {

namespace {

// Fills number and text alike, so a caller that goes on after a failed read finds defined values
// in whichever field it uses.
void failedRead(TableRead& out) {
    out.number = values::UNDEFINED;
    out.text = values::ERROR_TEXT;
    out.kind = cell_flags::INPUT;  // as a plain stored number reads
}

void takeResult(const tables::ReadResult& r, TableRead& out) {
    out.number = r.number;
    out.text = r.text;
    out.kind = r.kind;
}

}  // namespace

// The return value tells whether the read succeeded; out is overwritten in both cases, so nothing
// of an earlier read stays in it.
bool readTableNumber(const TableKey& key, TableRead& out) {
    tables::Read r = tables::readNumber(key.table.view(), key.keys, key.keyCount);
    if (!r.ok) {
        failedRead(out);
        return false;
    }
    takeResult(r.result, out);
    return true;
}

// Differs from readTableNumber only in the store call; number, text and kind are all taken over
// here too.
bool readTableText(const TableKey& key, TableRead& out) {
    tables::Read r = tables::readString(key.table.view(), key.keys, key.keyCount);
    if (!r.ok) {
        failedRead(out);
        return false;
    }
    takeResult(r.result, out);
    return true;
}

// The store's success flag is handed on unchanged, so the caller has to deal with a failed write.
bool writeTableNumber(const TableKey& key, double value) {
    return tables::writeNumber(key.table.view(), key.keys, key.keyCount, value);
}

bool writeTableText(const TableKey& key, const PString<72>& value) {
    return tables::writeString(key.table.view(), key.keys, key.keyCount, value);
}

void clearTableMessages() { tables::clearMessages(); }

}  // namespace formula
