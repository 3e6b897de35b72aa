// Tables (DB): what the table operations and the table file code share inside the store.
#pragma once
#include <string_view>

#include "store/dimensions_internal.h"
#include "store/tables.h"

namespace tables::table_file {

// Header of NAME.tab: the dimensions loaded into the record, the column width, the foreign flag and the
// string-table flag set. False after the message.
[[nodiscard]] bool readHeader(std::string_view name, TableRecord& t);
// The cells of NAME.tab into the cell space of the placed record. False after the message.
[[nodiscard]] bool readCells(std::string_view name, TableRecord& t);

// Kept by the table operations for the file code.
void showOnce(std::string_view text);
void forgetCurrent();
void clearChanged();
// The current table was written: it and the tables are changed.
void markCurrentChanged();

// What the history needs of a table (journal.h): its minimum col width exchanged with the two bytes, its
// changed flag set, and the tables' changed flag made that of the open tables.
void exchangeMinColumnWidth(Handle table, uint8_t* bytes);
void setModified(Handle table, bool modified);
void refreshChangedFlag();

}  // namespace tables::table_file
