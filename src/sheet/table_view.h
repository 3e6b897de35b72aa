// Table views (TB): a two-dimensional slice of the current table shown through the worksheet. One
// dimension runs down the lines, one across the cols, every other one is held at its position (the
// table's current element of that dimension). The position screen lists every dimension with its
// elements; the data screen shows the slice, its cells read from and written to the table.
//
// While a view is active the worksheet's cell reads and writes (every read and store of cell_values.h,
// through the register's loadCell, loadFlags, acceptText and stores) come here instead of the cell store:
// the worksheet keeps only its shape, col widths, cursor and display. Dimensions are numbered from 1
// here, as the user sees them.
#pragma once
#include <string>
#include <string_view>

#include "base/pstring.h"

namespace tableview {

// The widest col a view makes: a worksheet col holds at most 72 characters.
constexpr int MAX_COL_WIDTH = 72;
// The narrowest col of the position screen.
constexpr int MIN_POSITION_WIDTH = 9;
// The character that closes a heading on its right.
constexpr char HEADING_END = char(0xDE);

struct ViewState {
    bool tableView = false;       // a view is active: cell reads and writes go to the table
    bool positionScreen = false;  // the position screen is shown, else the data screen
    int lineDim = 0;              // dimension down the lines
    int colDim = 0;               // dimension across the cols
    PString<80> viewTitle;        // the data screen's title
};
const ViewState& state();
// No view: as at start-up and at every turn of the main loop.
void reset();
// Leaves the view (a new worksheet replaces the slice); the positions stay with the table.
void leave();
inline bool active() { return state().tableView; }

// Starts a view of the current table on its position screen: its last dimension across the cols, the
// one before down the lines. False when there is no current table.
[[nodiscard]] bool begin();

// The position screen: one col per dimension (max(longest element name + 1, 9) wide), the names and
// the held elements on lines 1 and 2, the elements from line 3 as the dimension's outline lists them.
// From line 100 on, col 1 starts with a blank (and is one wider), so that its names stand apart from the
// line numbers. Reshapes the worksheet; false when
// memory ran out for the widths.
[[nodiscard]] bool buildPositionScreen();
// The data screen of the current lines and cols dimensions and the positions held: the title, the
// shape and the widths. Data cols are at least one wider than the longest col name (the heading's
// closing mark takes the last place); col 1 gives way so that a data col fits beside it. False when memory ran out for the widths.
[[nodiscard]] bool buildDataScreen();
// Recomputes the data screen's widths (after the minimum col width changed).
[[nodiscard]] bool setDataWidths();
// The data screen's lines, cols and widths again, after the places its dimensions list changed
// (view_outline.h); the title and the flags are left as they are.
[[nodiscard]] bool reshapeDataScreen();

// On the position screen, the element of the cursor col's dimension shown on the line (line - 2), or 0
// when the line holds none of it (lines 1 and 2, below its last element).
int elementAt(int line, int col);
// "positn": dimension col takes the element on the line as its position. False when the line holds no
// element of that dimension.
[[nodiscard]] bool setPosition(int line, int col);
// "lines" and "colmns": the dimension of col goes down the lines (across the cols); the dimension it
// replaces is set back to its first element, and trades places with it when col held the other role.
void setLinesDimension(int col);
void setColsDimension(int col);

// The title the data screen would show now: per dimension "*LIN*", "*COL*" or the held element's name,
// each followed by a blank while the title is shorter than 79 characters; cut at 80.
PString<80> dataTitle();

// The cell is a heading of the screen shown (it ends in HEADING_END): the names and roles of the
// position screen's lines 1 and 2, the col names of the data screen's line 1.
bool isHeading(int line, int col);
// A line naming each dimension with its held element, or *LIN* and *COL* (for printing a data screen).
std::string heldElementsLine();

// The table's minimum col width, and setting it (marks the table changed, so that it is saved with it).
int minColumnWidth();
void setMinColumnWidth(int width);

// What the worksheet model calls while a view is active, on the register's curLine and curCol.
// Fills the register with the cell of the screen shown.
void loadViewCell();
// Typed text into the cell: the text is written to the table when the cell is a table cell that takes
// input and the text suits its element (the element's kind decides, not the flags prepared); text for a heading or the position screen, and a number that
// does not read, are taken and dropped (true). False for a computed cell, which takes no input.
bool acceptViewText(bool autoFlag);
// The register's value (or text, for a string element) written to the table cell. False when the cell
// is no table cell, takes no input, or is of the other kind than the register (curFlags' STRING).
bool storeViewCell();
// The copy commands on the data screen: the value (or the text) of one cell written into another table
// cell, when the target takes input of that kind. False when nothing was written.
bool copyViewCell(int fromLine, int fromCol, int toLine, int toCol);

}  // namespace tableview
