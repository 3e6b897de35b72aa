// Tables (DB): the open tables of this turn in the cell space of the paging store, their cells read with
// the consolidations computed on every read, written, saved to and loaded from their .tab files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/arena.h"
#include "store/dimensions.h"
#include "base/pstring.h"

namespace tables {

constexpr int TAB_MAGIC = 1311;
constexpr int OLD_TAB_MAGIC = 1310;
constexpr uint32_t CELL_SPACE_LIMIT = 4194303;  // cells of all tables open in one turn
constexpr int NEW_COLUMN_WIDTH = 9;

// Kind words of a read, in the layout of the cell flags.
constexpr uint16_t KIND_STORED_NUMBER = 0x2000;
constexpr uint16_t KIND_STORED_STRING = 0xA000;
constexpr uint16_t KIND_COMPUTED = 0x0000;
constexpr uint16_t KIND_MIXED = 0x8000;

// One open table; lives in the arena until the end of the turn.
struct TableRecord {
    uint16_t dimCount;
    dimensions::Dimension dims[dimensions::SLOTS];
    uint16_t extent[dimensions::SLOTS];  // element count when stored by element number, else stored width
    uint16_t probe[dimensions::SLOTS];   // name-order position of the last successful look-up
    uint32_t stride[dimensions::SLOTS];
    bool modified;
    bool foreign;  // found outside the default location: never saved
    uint32_t base;
    bool stringTable;  // the last dimension has string elements
    uint16_t minColumnWidth;
};

struct ReadResult {
    double number;
    PString<72> text;
    uint16_t kind;
};

// The element of each dimension of the current table that reads and writes at current elements use.
extern int currentElement[dimensions::SLOTS];

// Start of a turn of the main loop: no current table, the cell space empty, the changed flag off. The
// registries themselves are reset by dimensions::initialiseRegistries.
void initialiseCellSpace();

// Opens the table on its first use in this turn and makes it current. False after the message that tells
// why; a table that failed once stays unopenable until the next turn.
bool openTable(std::string_view name);
// The current table (after openTable or a resolved reference), or nullptr.
TableRecord* currentTable();
// Dimension d (from 0) of a table is stored by element number.
bool byElementNumber(const TableRecord& t, int d);
// The cell number of a position vector (positions from 1).
uint32_t cellNumber(const TableRecord& t, const int position[]);

// Reads and writes at currentElement in the current table.
ReadResult readCurrent();
void writeCurrent(double number, const PString<72>& text);
// k = 0: the name of dimension d (from 0) of the current table; else element k's name, with its kind.
std::string elementNameOf(int d, int k, uint16_t* kind = nullptr);

// The four operations of table references in formulas. Reads give the undefined number or the empty
// string on failure; the result of the last read is in lastRead().
bool readNumber(std::string_view table, const PString<72> keys[], int keyCount, double& out);
bool readString(std::string_view table, const PString<72> keys[], int keyCount, PString<72>& out);
bool writeNumber(std::string_view table, const PString<72> keys[], int keyCount, double value);
bool writeString(std::string_view table, const PString<72> keys[], int keyCount, const PString<72>& value);
const ReadResult& lastRead();

// The once-shown messages of opening and resolving may show again (before each cell evaluation).
void clearMessages();

// A cell was written since the tables were last saved.
bool tablesModified();
// dbsave: every open, changed table written back to its file (foreign ones refused with a warning).
void saveTables();
// TABLES create: asks for the file name and the dimensions and writes the new, empty table file.
void createTable();

}  // namespace tables
