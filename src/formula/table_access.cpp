// Table access from formulas (EV).
#include "formula/table_access.h"

#include "formula/values.h"

namespace formula {

namespace {

void failedRead(TableRead& out) {
    out.number = values::UNDEFINED;
    out.text = values::ERROR_TEXT;
    out.kind = 0x2000;
}

}  // namespace

bool readTableNumber(const TableKey&, TableRead& out) {
    failedRead(out);
    return false;
}

bool readTableText(const TableKey&, TableRead& out) {
    failedRead(out);
    return false;
}

bool writeTableNumber(const TableKey&, double) { return false; }

bool writeTableText(const TableKey&, const PString<72>&) { return false; }

void clearTableMessages() {}

}  // namespace formula
