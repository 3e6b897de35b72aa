// Fact files (IO): a table's cells as one line each, the element of every dimension and the value, as
// databases and other programs export them, read into a table and written from one.
//
// The first line is the header: one field per dimension, naming it, then the value's field (its name is
// free). Every further line is one fact. Loading matches the header's names to the table's dimensions in
// any order (a new table takes them in the header's order), makes a dimension the header names but that
// has no file, and adds the names no dimension knows as new plain elements at its end, each after a
// question; a calculated element is never changed and takes no fact. A line that names an element its
// dimension does not have, a calculated element, or that holds no number (no text, for a string element)
// is reported and left out. Writing gives the header and a line for every stored cell that is not empty
// (for a view: every cell of its slice, totals included).
#pragma once
#include <string_view>

namespace interchange {

struct FactLoad {
    bool add = false;  // each value is added to its cell; else the file's values replace the cells they name
    // The worksheet in use is kept (a batch run's): it is saved aside while dimensions are made in its place.
    bool keepWorksheet = false;
};

// Loads name + ext into the table (made when it has no file), then saves the table, asking "update file"
// as dbsave does. False when nothing was saved: the reason has been shown, or the user said no.
[[nodiscard]] bool loadFacts(std::string_view name, std::string_view ext, std::string_view table,
                             const FactLoad& how);

// Writes the table's stored cells as name + ext (asking "update file" when it exists). False after the
// reason was shown, or on no.
[[nodiscard]] bool saveTableFacts(std::string_view table, std::string_view name, std::string_view ext);
// Writes the slice of the table view on screen: every line and col it lists, the other dimensions at
// their held elements.
[[nodiscard]] bool saveViewFacts(std::string_view name, std::string_view ext);

// The FACT FILES menu of the TABLES menu: load and write.
void factFilesMenu();
// Shift-F7 in a table view: the slice written as a fact file.
void viewFactsCommand();

}  // namespace interchange
