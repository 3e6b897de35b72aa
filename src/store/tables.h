// Tables (DB): the open tables of this turn in the cell space of the paging store, their cells read with
// the consolidations computed on every read, written, saved to and loaded from their .tab files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/arena.h"
#include "base/pstring.h"
#include "store/dimensions.h"

namespace tables {

constexpr int TAB_MAGIC = 1311;
constexpr int OLD_TAB_MAGIC = 1310;
constexpr uint32_t CELL_SPACE_LIMIT = 4194303;  // cells of all tables open in one turn
constexpr int NEW_COLUMN_WIDTH = 9;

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

// The element of dimension d (from 0) of the current table that reads and writes at current elements use.
int currentElement(int d);
void setCurrentElement(int d, int element);

// Start of a turn of the main loop: no current table, the cell space empty, the changed flag off. The
// registries themselves are reset by dimensions::initialiseRegistries.
void initialiseCellSpace();
// A fresh program: initialiseCellSpace, and the once-shown messages may show again.
void reset();

// Opens the table on its first use in this turn and makes it current. False after the message that tells
// why; a table that failed once stays unopenable until the next turn.
[[nodiscard]] bool openTable(std::string_view name);
// The current table (after openTable or a resolved reference), or nullptr.
const TableRecord* currentTable();
// The current table's minimum column width (1..72), kept with the table when it is saved: marks it
// changed.
void setMinColumnWidth(int width);
// Dimension d (from 0) of a table is stored by element number.
bool byElementNumber(const TableRecord& t, int d);
// The cell number of a position vector (positions from 1).
uint32_t cellNumber(const TableRecord& t, const int position[]);

// Reads and writes at currentElement in the current table.
ReadResult readCurrent();
void writeCurrent(double number, const PString<72>& text);
// k = 0: the name of dimension d (from 0) of the current table; else element k's name, with its kind.
std::string elementNameOf(int d, int k, uint16_t* kind = nullptr);

// The four operations of table references in formulas. A read that fails (ok false, after the message
// that tells why) still gives the failure value: the undefined number, the text "*ERR*" for a number
// read and the empty text for a string read, with the kind of a stored number. Writes answer false when
// the reference does not resolve or the element does not take that kind of value.
struct Read {
    bool ok;
    ReadResult result;
};
[[nodiscard]] Read readNumber(std::string_view table, const PString<72> keys[], int keyCount);
[[nodiscard]] Read readString(std::string_view table, const PString<72> keys[], int keyCount);
[[nodiscard]] bool writeNumber(std::string_view table, const PString<72> keys[], int keyCount, double value);
[[nodiscard]] bool writeString(std::string_view table, const PString<72> keys[], int keyCount,
                               const PString<72>& value);

// The once-shown messages of opening and resolving may show again (before each cell evaluation).
void clearMessages();

// Table writes in the order of a recalculation: while the watch is on, the reads of formulas note the
// tables they read, and a write that changes a cell of a table read before it notes that a formula may
// have read an old value. Starting the watch forgets what an earlier one noted; stopping it says whether
// such a write happened.
void startWriteWatch();
[[nodiscard]] bool stopWriteWatch();

// A cell was written since the tables were last saved.
bool tablesModified();

// The worksheet's default number format, which a table file carries in its header.
struct DefaultFormat {
    int kind;
    int decimals;
};
// dbsave: every open, changed table written back to its file (foreign ones refused with a warning), its
// header carrying the given default format.
void saveTables(DefaultFormat format);

// Writes the open table NAME back to its file as dbsave does (with confirm, asking "update file" first; a
// foreign table is refused with its warning), whether it changed or not. True when the file now holds it.
[[nodiscard]] bool saveNamedTable(std::string_view name, DefaultFormat format, bool confirm);
// A changed table written beside its file's place: its name, where its file is, and the file holding
// what it would be saved as.
struct ChangedTable {
    std::string name;
    std::string file;   // the table file (as the file system names it)
    std::string image;  // the table's new contents, in the layout of a table file
};
// Every open, changed table that a dbsave would write (foreign ones left out) written as table files
// into the directory (as the file system names it), without a question and changing nothing of the
// tables: the ones written.
std::vector<ChangedTable> snapshotChangedTables(const std::string& directory, DefaultFormat format);

// How creating a table file ended: ok, or refused; message is the text to show, empty when the user has
// been told already (a dimension that would not load, a file that could not be written). stringTable:
// the new table's last dimension holds strings, so that the others are stored by element number and add
// up no totals.
struct CreateOutcome {
    bool ok;
    std::string message;
    bool stringTable = false;
};
// Writes the new, empty table file fileName.tab of the named dimensions (2 to 8, already normalised). A
// table whose cells could never find room in the cell space is refused with its sizes.
[[nodiscard]] CreateOutcome createTableFile(std::string_view fileName, const PString<8> names[], int count,
                                            DefaultFormat format);

// The cells stored in the table file NAME.tab (records of cells that are not zero), or -1 when there is
// no such file or it is no table file. Shows nothing.
long storedCellsInFile(std::string_view name);

// What a table with a string last dimension means for its totals, shown when one is created or viewed.
std::string stringTableNotice(std::string_view lastDimension);

}  // namespace tables
