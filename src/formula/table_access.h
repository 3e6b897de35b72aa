// Table access from formulas (EV): the request a table reference hands to the table store.
#pragma once
#include <cstdint>

#include "base/pstring.h"

namespace formula {

// A table cell named by texts: the table and one element of each of its dimensions, in order.
struct TableKey {
    PString<8> table;
    int keyCount = 0;  // 0..8
    PString<72> keys[8];
};

// What a read gives besides its value: the kind word in the layout of the cell flags (base/cell_flags.h;
// INPUT marks a plain stored number).
struct TableRead {
    double number;
    PString<72> text;
    uint16_t kind;
};

// Reads and writes answer success or failure; a failed read still gives the failure value (the undefined
// number, the text "*ERR*").
[[nodiscard]] bool readTableNumber(const TableKey& key, TableRead& out);
[[nodiscard]] bool readTableText(const TableKey& key, TableRead& out);
[[nodiscard]] bool writeTableNumber(const TableKey& key, double value);
[[nodiscard]] bool writeTableText(const TableKey& key, const PString<72>& value);

// Lets the once-per-cell table messages show again; called before each cell evaluation.
void clearTableMessages();

}  // namespace formula
