// Table views: the position screen's layout and commands, the data screen's title, shape, widths and
// cells read from and written to the table, on tables of two to four dimensions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/cell_flags.h"
#include "base/work_mode.h"
#include "commands/modify_commands.h"
#include "sheet/cell_values.h"
#include "sheet/table_view.h"
#include "sheet/view_outline.h"
#include "sheet/worksheet.h"
#include "store/dimensions.h"
#include "store/tables.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/table_files.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;
using namespace testing_support::table_files;

const char DE = char(0xDE);

// REGION: east, west, total = east + west. PERIOD: jan, feb, q1 = jan + feb. PRODUCT: nuts, bolts.
// NOTES: memo (a string of 12), tag (a string of 3). EMPTY: no elements.
void writeDimensions() {
    writeFile("REGION.dix", dixFile({{"east", 'n'}, {"west", 'n'}, {"total", 'c', 0, {{0, 1.0}, {1, 1.0}}}}));
    writeFile("PERIOD.dix", dixFile({{"jan", 'n'}, {"feb", 'n'}, {"q1", 'c', 0, {{0, 1.0}, {1, 1.0}}}}));
    writeFile("PRODUCT.dix", dixFile({{"nuts", 'n'}, {"bolts", 'n'}}));
    writeFile("NOTES.dix", dixFile({{"memo", 's', 12}, {"tag", 's', 3}}));
    writeFile("EMPTY.dix", dixFile({}));
}

class TableView : public WorksheetTest<> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        writeDimensions();
    }
    void TearDown() override {
        tableview::reset();
        WorksheetTest::TearDown();
    }
    // Writes a new table file over the named dimensions and opens its view on the position screen.
    void view(const char* table, std::vector<const char*> dims) {
        std::vector<PString<8>> names(dims.begin(), dims.end());
        ASSERT_TRUE(tables::createTableFile(table, names.data(), int(names.size()), {1, 0}).ok);
        shell::setWorkMode(shell::TABLE_VIEW);
        ASSERT_TRUE(sheet::createWorksheet(1, 1));
        ASSERT_TRUE(tables::openTable(table));
        ASSERT_TRUE(tableview::begin());
        ASSERT_TRUE(tableview::buildPositionScreen());
    }
    void data() { ASSERT_TRUE(tableview::buildDataScreen()); }
    // The cell as the display reads it.
    static std::string text(int line, int col) {
        const sheet::CellValue shown = sheet::shownCell(line, col);
        return shown.empty ? std::string("<empty>") : shown.text.str();
    }
    static double value(int line, int col) { return sheet::cellValue(line, col).number; }
    static uint16_t flags(int line, int col) { return sheet::cellValue(line, col).flags; }
    // Typing into a cell as cell entry stores it: the cell's flags as read, then the text.
    static bool type(int line, int col, const char* typed) {
        return sheet::storeTypedText(line, col, typed, true, flags(line, col)) == sheet::StoreOutcome::STORED;
    }
    static std::string heading(const std::string& name, int width) {
        int room = width - 1;
        std::string s(size_t((room - int(name.size())) / 2), ' ');
        s += name;
        s.resize(size_t(room), ' ');
        return s + DE;
    }
    static std::string padded(const std::string& s, int width) {
        std::string t = s.substr(0, size_t(width));
        t.resize(size_t(width), ' ');
        return t;
    }
    ScratchDir scratch;
};

TEST_F(TableView, PositionScreenListsTheDimensionsTheirRolesAndElements) {
    view("THREE", {"REGION", "PERIOD", "PRODUCT"});
    EXPECT_EQ(sheet::header().colCount, 3);
    EXPECT_EQ(sheet::header().lineCount, 6);  // 3 + the largest element count
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(sheet::columnWidth(c), 9);
    EXPECT_EQ(text(1, 1), heading("REGION", 9));
    EXPECT_EQ(text(1, 3), heading("PRODUCT", 9));
    EXPECT_EQ(text(2, 1), heading("east", 9));  // held at its first element
    EXPECT_EQ(text(2, 2), heading("*LIN*", 9));
    EXPECT_EQ(text(2, 3), heading("*COL*", 9));
    EXPECT_EQ(text(5, 1), padded("total", 9));  // calculated elements are listed too
    EXPECT_EQ(text(5, 3), "<empty>");           // past PRODUCT's last element
    // Typing on this screen is taken and dropped.
    EXPECT_TRUE(type(3, 1, "7"));
    EXPECT_EQ(text(3, 1), padded("east", 9));
    EXPECT_FALSE(tables::tablesModified());
}

TEST_F(TableView, PositionLinesAndColsCommands) {
    view("TWO", {"REGION", "PERIOD"});
    // A two-dimensional table: its first dimension down the lines, its second across the cols.
    EXPECT_EQ(tableview::state().lineDim, 1);
    EXPECT_EQ(tableview::state().colDim, 2);
    tableview::setColsDimension(1);  // "colmns" on the lines dimension exchanges the two
    EXPECT_EQ(tableview::state().colDim, 1);
    EXPECT_EQ(tableview::state().lineDim, 2);
    tableview::setLinesDimension(1);
    EXPECT_EQ(tableview::state().lineDim, 1);
    EXPECT_EQ(tableview::state().colDim, 2);

    // "positn": lines 1 and 2 and the lines below a dimension's last element hold no element.
    for (int line : {1, 2, 6, 7}) EXPECT_FALSE(tableview::setPosition(line, 1)) << line;
    EXPECT_TRUE(tableview::setPosition(4, 1));
    EXPECT_EQ(tables::currentElement(0), 2);
    EXPECT_TRUE(tableview::setPosition(5, 2));
    EXPECT_EQ(tables::currentElement(1), 3);

    // The dimension that gives up its role goes back to its first element.
    view("THREE", {"REGION", "PERIOD", "PRODUCT"});
    EXPECT_TRUE(tableview::setPosition(4, 1));  // REGION held at west
    EXPECT_EQ(text(2, 1), heading("west", 9));
    tableview::setLinesDimension(1);
    EXPECT_EQ(tableview::state().lineDim, 1);
    EXPECT_EQ(tables::currentElement(1), 1);  // PERIOD, the old lines dimension
    EXPECT_EQ(text(2, 2), heading("jan", 9));
}

TEST_F(TableView, DataScreenShowsTheSliceAndWritesTheTable) {
    view("THREE", {"REGION", "PERIOD", "PRODUCT"});
    ASSERT_TRUE(tableview::setPosition(4, 1));  // REGION held at west
    data();
    EXPECT_EQ(tableview::state().viewTitle.view(), "west *LIN* *COL* ");
    EXPECT_EQ(sheet::header().lineCount, 4);  // PERIOD's three elements and the heading line
    EXPECT_EQ(sheet::header().colCount, 3);
    EXPECT_EQ(sheet::columnWidth(1), 4);  // the longest PERIOD name + 1
    EXPECT_EQ(sheet::columnWidth(2), 9);  // the table's minimum col width
    EXPECT_EQ(text(1, 1), "<empty>");
    EXPECT_EQ(text(1, 2), heading("nuts", 9));
    EXPECT_EQ(text(3, 1), "feb ");

    // Typed values are the table's cells, at the held element.
    EXPECT_TRUE(type(2, 2, "5"));
    EXPECT_TRUE(type(3, 2, "2.5 "));
    EXPECT_EQ(value(2, 2), 5);
    EXPECT_EQ(flags(2, 2), cell_flags::INPUT);
    EXPECT_EQ(text(2, 2), "       5");  // the table's default format
    // The consolidated element shows the sum and takes no input.
    EXPECT_EQ(value(4, 2), 7.5);
    EXPECT_EQ(flags(4, 2), cell_flags::COMPUTED_NUMBER);
    EXPECT_FALSE(type(4, 2, "1"));
    EXPECT_EQ(value(4, 2), 7.5);
    // A text that is no number, and anything typed into the headings, is dropped without a word.
    EXPECT_TRUE(type(2, 2, "abc"));
    EXPECT_TRUE(type(1, 2, "9"));
    EXPECT_TRUE(type(2, 1, "9"));
    EXPECT_EQ(value(2, 2), 5);
    EXPECT_EQ(text(1, 2), heading("nuts", 9));
    EXPECT_EQ(text(2, 1), "jan ");
    EXPECT_TRUE(tables::tablesModified());

    // The values went to the held element: west, not east.
    ASSERT_TRUE(tableview::setPosition(3, 1));
    data();
    EXPECT_EQ(value(2, 2), 0);
    ASSERT_TRUE(tableview::buildPositionScreen());
    EXPECT_TRUE(tableview::setPosition(5, 1));  // the total of both regions
    data();
    EXPECT_EQ(value(3, 2), 2.5);
    EXPECT_EQ(flags(3, 2), cell_flags::COMPUTED_NUMBER);
}

TEST_F(TableView, CopyWritesTableCellsThatTakeTheirKind) {
    view("MEMO", {"REGION", "NOTES"});
    data();
    ASSERT_TRUE(type(2, 2, "hello"));
    // east's memo to west's, and to the total's (a string table stores it), then into tag, cut to 3.
    ASSERT_TRUE(sheet::copyBlock(sheet::Block{2, 2, 2, 2}, sheet::Corner{3, 2}, sheet::Corner{4, 2}, false));
    EXPECT_EQ(text(3, 2), padded("hello", 12));
    EXPECT_EQ(text(4, 2), padded("hello", 12));
    ASSERT_TRUE(sheet::copyBlock(sheet::Block{2, 2, 2, 2}, sheet::Corner{2, 3}, sheet::Corner{}, false));
    EXPECT_EQ(text(2, 3), padded("hel", 9));

    view("TWO", {"REGION", "PERIOD"});
    data();
    ASSERT_TRUE(type(2, 2, "4"));
    ASSERT_TRUE(type(2, 3, "6"));
    // A line of numbers onto west's: the computed q1 is copied as its value into nothing (q1 takes none).
    ASSERT_TRUE(sheet::copyBlock(sheet::Block{2, 2, 2, 4}, sheet::Corner{3, 2}, sheet::Corner{}, true));
    EXPECT_EQ(value(3, 2), 4);
    EXPECT_EQ(value(3, 3), 6);
    EXPECT_EQ(value(4, 4), 20);  // the total of both regions' q1
}

TEST_F(TableView, FourDimensionTitleAndRoles) {
    view("FOUR", {"REGION", "PERIOD", "PRODUCT", "REGION"});
    ASSERT_TRUE(tableview::setPosition(5, 1));  // REGION held at total
    ASSERT_TRUE(tableview::setPosition(4, 2));  // PERIOD held at feb
    data();
    EXPECT_EQ(tableview::state().viewTitle.view(), "total feb *LIN* *COL* ");
    EXPECT_EQ(sheet::header().lineCount, 3);  // PRODUCT down the lines
    EXPECT_EQ(sheet::header().colCount, 4);   // REGION across the cols
    EXPECT_EQ(flags(2, 2), cell_flags::COMPUTED_NUMBER);
}

TEST_F(TableView, StringsAlongTheLastDimension) {
    view("MEMO", {"REGION", "NOTES"});
    data();
    // Each string col is as wide as its element's length, at least the minimum width.
    EXPECT_EQ(sheet::columnWidth(2), 12);
    EXPECT_EQ(sheet::columnWidth(3), 9);
    EXPECT_TRUE(type(2, 2, "first note here"));
    EXPECT_TRUE(type(2, 3, "abcdef"));
    EXPECT_EQ(flags(2, 2), cell_flags::STRING_INPUT);
    EXPECT_EQ(text(2, 2), "first note h");
    EXPECT_EQ(text(2, 3), padded("abc", 9));
    // Along a string table's other dimensions a calculated element is stored like any other.
    EXPECT_TRUE(type(4, 3, "sum"));
    EXPECT_EQ(text(4, 3), padded("sum", 9));
    // With the strings down the lines every data col is as wide as the longest string.
    ASSERT_TRUE(tableview::buildPositionScreen());
    tableview::setColsDimension(1);
    data();
    EXPECT_EQ(sheet::columnWidth(2), 12);
    EXPECT_EQ(text(2, 2), padded("first note h", 12));
    EXPECT_EQ(text(3, 2), padded("abc", 12));

    tableview::setMinColumnWidth(15);
    ASSERT_TRUE(tableview::setDataWidths());
    EXPECT_EQ(sheet::columnWidth(2), 15);
    EXPECT_EQ(tables::currentTable()->minColumnWidth, 15);
}

// A col name as long as the col keeps its last letter before the heading's closing mark, and from line 100
// on col 1 starts with a blank, so that its names do not run on from the three-digit line numbers.
TEST_F(TableView, HeadingsAndNamesStandApartFromMarksAndLineNumbers) {
    writeFile("TEN.dix", dixFile({{"abcdefghij", 'n'}, {"klmnopqrst", 'n'}}));
    std::vector<El> many;
    for (int i = 1; i <= 120; ++i) many.push_back({"e" + std::to_string(i), 'n'});
    writeFile("MANY.dix", dixFile(many));
    view("LETTERS", {"PRODUCT", "TEN"});
    data();
    EXPECT_EQ(sheet::columnWidth(2), 11);
    EXPECT_EQ(text(1, 2), heading("abcdefghij", 11));
    EXPECT_EQ(text(2, 1), padded("nuts", 6));  // few lines: col 1 as before

    view("LONG", {"MANY", "PRODUCT"});
    EXPECT_EQ(sheet::header().lineCount, 123);
    EXPECT_EQ(sheet::columnWidth(1), 10);  // max(longest name + 1, 9), and the blank
    EXPECT_EQ(text(3, 1), padded(" e1", 10));
    EXPECT_EQ(text(1, 1), " " + heading("MANY", 9));
    data();
    EXPECT_EQ(sheet::columnWidth(1), 6);  // longest name + 1, and the blank
    EXPECT_EQ(text(2, 1), " e1   ");
    EXPECT_EQ(text(121, 1), " e120 ");
    EXPECT_DOUBLE_EQ(value(2, 2), 0);
}

// The places a view lists: only totals, only leaves, a total opened to its members a level deeper; the
// position screen holds what it lists, and the data screen reads the cells of what it lists.
TEST_F(TableView, OutlinesListLeavesTotalsAndOpenedMembers) {
    view("TWO", {"REGION", "PERIOD"});
    tableview::listOnly(2, tableview::Listing::TOTALS);
    ASSERT_TRUE(tableview::buildPositionScreen());
    EXPECT_EQ(text(3, 2), padded("q1", 9));
    EXPECT_EQ(text(4, 2), "<empty>");
    ASSERT_TRUE(tableview::setPosition(3, 2));
    EXPECT_EQ(tables::currentElement(1), 3);  // q1 is held
    EXPECT_FALSE(tableview::setPosition(4, 2));
    ASSERT_TRUE(tableview::toggleMembers(2, 1));
    ASSERT_TRUE(tableview::buildPositionScreen());
    EXPECT_EQ(text(4, 2), padded("  jan", 9));
    EXPECT_EQ(text(5, 2), padded("  feb", 9));
    ASSERT_TRUE(tableview::setPosition(5, 2));
    EXPECT_EQ(tables::currentElement(1), 2);
    EXPECT_FALSE(tableview::toggleMembers(2, 2));  // jan has no members
    // Only the leaves of REGION down the lines of the data screen.
    tableview::listOnly(1, tableview::Listing::LEAVES);
    data();
    EXPECT_EQ(sheet::header().lineCount, 3);
    EXPECT_EQ(sheet::header().colCount, 4);  // q1, jan, feb
    ASSERT_TRUE(type(3, 3, "7"));            // west, jan
    EXPECT_DOUBLE_EQ(value(3, 2), 7);        // west, q1
    EXPECT_EQ(text(1, 3), heading("jan", 9));
    // Asking again for the listing in force lists every element again.
    tableview::listOnly(1, tableview::Listing::LEAVES);
    ASSERT_TRUE(tableview::reshapeDataScreen());
    EXPECT_EQ(sheet::header().lineCount, 4);
    EXPECT_EQ(text(4, 1), padded("total", 6));
    EXPECT_DOUBLE_EQ(value(4, 2), 7);
}

TEST_F(TableView, LongNamesAndEmptyDimensionsStayWithinTheWorksheet) {
    // Element names of 72 characters: no col may pass 72, and the title stops at 80 characters. On the
    // data screen col 1 gives way to 10 places so that a data col still fits beside it on the screen.
    std::string a(72, 'a'), b(72, 'b');
    writeFile("LONG.dix", dixFile({{a, 'n'}, {b, 'n'}}));
    view("WIDE", {"LONG", "LONG", "LONG"});
    EXPECT_EQ(sheet::columnWidth(1), 72);
    ASSERT_TRUE(tableview::setPosition(4, 1));
    data();
    EXPECT_EQ(sheet::columnWidth(1), 10);
    EXPECT_EQ(sheet::columnWidth(2), 66);
    EXPECT_EQ(tableview::state().viewTitle.view(), b + " *LIN* ");

    // A lines or cols dimension without elements still leaves line 2, col 2 to stand on, holding nothing.
    view("HOLLOW", {"EMPTY", "REGION"});
    EXPECT_EQ(sheet::header().lineCount, 6);
    data();
    EXPECT_EQ(sheet::header().lineCount, 2);
    EXPECT_EQ(text(2, 2), "<empty>");
    EXPECT_FALSE(type(2, 2, "1"));
    EXPECT_FALSE(tables::tablesModified());
}

}  // namespace

namespace {
using namespace testing_support;
using namespace testing_support::table_files;

// The view as the user drives it: picking the table, the TABLE menu, the data screen, the reduced
// worksheet menu, the widths command, dbsave, and leaving with and without "vutabl".
TEST(TableViewSession, ViewEditSaveAndViewAnother) {
    ScratchDir scratch;
    writeDimensions();
    PString<8> names[3] = {PString<8>("REGION"), PString<8>("PERIOD"), PString<8>("PRODUCT")};
    ASSERT_TRUE(tables::createTableFile("THREE", names, 3, {1, 0}).ok);
    Bytes empty = readFile("THREE.tab");
    // Printing goes to a file of this directory.
    writeFile("plx.prf", Bytes{'p', 'f', 'o', 'u', 't', '.', 'p', 'r', 'n', '\r', '\n'});
    Session s;
    s.type("2 1 'THREE' /");
    // print: the PRINT FUNCTIONS menu without documt, then back to the TABLE menu.
    s.type("7");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    EXPECT_EQ(trimRight(s.row(25)), " 1print  2block  3skip   4layout 5contrl 6       7save   8use");
    s.type("E");
    EXPECT_EQ(trimRight(s.row(2)), "1   REGION \xDE PERIOD \xDEPRODUCT \xDE");
    EXPECT_EQ(trimRight(s.row(3)), "2    east  \xDE *LIN*  \xDE *COL*  \xDE");
    EXPECT_EQ(trimRight(s.row(24)).substr(0, 12), "TABLE: THREE");
    EXPECT_EQ(trimRight(s.row(25)), " 1vudata 2positn 3lines  4colmns 5dbsave 6vutabl 7print");
    // positn below PERIOD's last element beeps; on west it holds REGION there.
    s.resetBells();
    s.type("D D D R 2");
    EXPECT_EQ(s.bells(), 1);
    s.type("U U L 2");
    EXPECT_EQ(trimRight(s.row(3)), "2    west  \xDE *LIN*  \xDE *COL*  \xDE");
    // "lines" on REGION: it goes down the lines, PERIOD is held at its first element.
    s.type("3");
    EXPECT_EQ(trimRight(s.row(3)), "2   *LIN*  \xDE  jan   \xDE *COL*  \xDE");

    s.type("1");
    EXPECT_EQ(trimRight(s.row(24)).substr(0, 16), "*LIN* jan *COL* ");
    EXPECT_EQ(trimRight(s.row(2)), "1          nuts  \xDE bolts  \xDE");
    EXPECT_EQ(trimRight(s.row(3)), "2  east         0        0");
    EXPECT_EQ(s.text(25, 1, 8), " 1      ");
    s.resetBells();
    s.type("1");  // no formulas in a view
    EXPECT_EQ(s.bells(), 1);
    s.type("'12' D '3' D");
    EXPECT_EQ(trimRight(s.row(5)), "4  total       15        0");
    EXPECT_EQ(trimRight(s.row(23)), "");  // no cell line in a view
    // MODIFY widths: the table's minimum col width.
    s.type("3 5");
    EXPECT_EQ(trimRight(s.row(25)), "set minimum width of cols to 9 chars");
    s.type("B '12' /");
    EXPECT_EQ(trimRight(s.row(3)), "2  east           12           0");
    // INPUT OUTPUT dbsave writes the table.
    s.type("2 4");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "Do you want to update file: THREE.tab? - Press Y/N.");
    s.type("'y'");
    EXPECT_NE(readFile("THREE.tab"), empty);
    EXPECT_EQ(readFile("THREE.tab")[2], 12);  // the width is kept with the table

    // Esc leaves the data screen at once; a change since the save makes Esc and vutabl ask.
    s.type("U U '4' D E");
    EXPECT_EQ(trimRight(s.row(24)).substr(0, 12), "TABLE: THREE");
    s.type("6");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "Do you want to ignore data base changes? - Press Y/N.");
    s.type("'n'");
    EXPECT_EQ(trimRight(s.row(24)).substr(0, 12), "TABLE: THREE");
    // vutabl goes straight to picking another table; cancelling that ends at the main menu.
    s.type("6 'y'");
    EXPECT_EQ(trimRight(s.row(25)).substr(0, 16), "view .TAB file: ");
    s.type("E");
    EXPECT_EQ(trimRight(s.row(24)).substr(0, 20), "     PICK OPTION USI");
    // The table was saved with 12 and 3 for east and west; the 4 was dropped.
    s.type("2 1 'THREE' / L 3 1");
    EXPECT_EQ(trimRight(s.row(3)), "2  east           12           0");
    s.type("E E");
    EXPECT_EQ(trimRight(s.row(24)).substr(0, 20), "     PICK OPTION USI");
}
// A paste (or a file loaded into a block) stores numbers and texts as they come: a table cell takes only
// its own kind, and a field of the other kind leaves it as it was.
TEST(TableViewSession, APastedFieldOfTheOtherKindLeavesTheTableCell) {
    ScratchDir scratch;
    writeDimensions();
    PString<8> two[2] = {PString<8>("REGION"), PString<8>("PERIOD")};
    ASSERT_TRUE(tables::createTableFile("TWO", two, 2, {1, 0}).ok);
    PString<8> memo[2] = {PString<8>("REGION"), PString<8>("NOTES")};
    ASSERT_TRUE(tables::createTableFile("MEMO", memo, 2, {1, 0}).ok);
    Session s;
    s.type("2 1 'TWO' / 1 R '6' L");
    s.backend().pushPaste("4\tx\n");
    ASSERT_TRUE(s.idle());
    s.type("'y'");  // a table cell is never empty
    EXPECT_EQ(trimRight(s.row(3)), "2  east         4        6       10");
    // The slice's cells copied out hold what the view shows.
    s.type("3 3 4 '[2,2]' T '[2,4]' /");
    EXPECT_EQ(s.backend().clipboard(), "4\t6\t10\n");
    s.type("E E 'y' 2 1 'MEMO' / E 1 R 'abc' L");  // Esc: the message that NOTES holds strings
    s.backend().pushPaste("hello\t5\n");
    ASSERT_TRUE(s.idle());
    s.type("'y'");
    EXPECT_EQ(trimRight(s.row(3)), "2  east  hello       abc");
}

// The position screen takes no typing: the digit of an item's key number chooses it, as at any menu.
TEST(TableViewSession, DigitsChooseThePositionScreensItems) {
    ScratchDir scratch;
    writeDimensions();
    PString<8> names[3] = {PString<8>("REGION"), PString<8>("PERIOD"), PString<8>("PRODUCT")};
    ASSERT_TRUE(tables::createTableFile("THREE", names, 3, {1, 0}).ok);
    Session s;
    s.type("2 1 'THREE' / D '2'");
    EXPECT_EQ(trimRight(s.row(3)), "2    west  \xDE *LIN*  \xDE *COL*  \xDE");
    s.type("'1'");
    EXPECT_EQ(trimRight(s.row(24)).substr(0, 16), "west *LIN* *COL*");
    s.resetBells();
    s.type("E '9'");  // no item
    EXPECT_EQ(s.bells(), 1);
    EXPECT_EQ(trimRight(s.row(24)).substr(0, 11), "TABLE: THRE");
}
}  // namespace
