// Fact files: dimensions made and extended from the names a file holds, round trips of tables through
// facts, the lines left out and their reports, adding or replacing values, header mistakes, a view's
// slice, the record splitter over cut pieces, and the TABLES menu's FACT FILES.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/file_kinds.h"
#include "interchange/delimited_records.h"
#include "interchange/fact_file.h"
#include "sheet/dimension_compiler.h"
#include "sheet/table_view.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "store/dimensions.h"
#include "store/tables.h"
#include "support/answering_backend.h"
#include "support/cells.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class Facts : public WorksheetTest<YesBackend> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        newTurn();
    }
    void TearDown() override {
        tableview::reset();
        WorksheetTest::TearDown();
    }
    static void newTurn() {
        dimensions::initialiseRegistries();
        tables::initialiseCellSpace();
        tables::clearMessages();
    }
    static bool load(const char* file, const char* table, bool add = false, const char* ext = ".csv") {
        interchange::FactLoad how;
        how.add = add;
        return interchange::loadFacts(file, ext, table, how);
    }
    static double cell(const char* table, std::vector<PString<72>> keys) {
        return tables::readNumber(table, keys.data(), int(keys.size())).result.number;
    }
    static std::string element(const char* dimension, int k) {
        return dimensions::elementNameInNamed(dimension, k);
    }
    // REGION: east, west, total = east + west, typed in and compiled; then a new turn.
    static void makeRegion() {
        makeDimension("REGION",
                      {{"n", "east"}, {"n", "west"}, {"c", "total"}, {"", "east", ""}, {"", "west", ""}});
        newTurn();
    }
    // The dimension worksheet of a dimension typed in and compiled, as the user makes one.
    static void makeDimension(const char* name, const std::vector<std::vector<std::string>>& lines) {
        ASSERT_TRUE(sheet::createDimensionWorksheet());
        for (size_t l = 0; l < lines.size(); ++l)
            for (size_t c = 0; c < lines[l].size(); ++c)
                if (!lines[l][c].empty()) putText(int(l) + 1, int(c) + 1, lines[l][c]);
        ASSERT_TRUE(sheet::saveWorksheet(name, file_kinds::DIMENSION_WORKSHEET.ext));
        ASSERT_TRUE(sheet::compileDimension(name).ok);
    }
    ScratchDir scratch;
};

TEST_F(Facts, DimensionsAreMadeFromAFileAndTablesRoundTripThroughFacts) {
    // A byte order mark, a quoted name with a comma, UTF-8, a blank line, an exponent, a negative number,
    // and a name that differs from an earlier one only in letter case and blanks.
    writeAll("facts.csv",
             "\xEF\xBB\xBFRegion,Product,Sales\r\n"
             "north,tea,10\r\n"
             "north,\"Nuts, salted\",2.5e3\r\n"
             "\r\n"
             "south,Caf\xC3\xA9,-0.125\n"
             "SOUTH , tea ,7\n"
             "south,\"Nuts, salted\",1");
    ASSERT_TRUE(load("facts", "sales"));
    EXPECT_EQ(backend.asked("make dimension REGION of 2 elements"), 1);
    EXPECT_EQ(backend.asked("make dimension PRODUCT of 3 elements"), 1);
    EXPECT_EQ(backend.seen("loaded 5 facts into SALES"), 1);
    EXPECT_TRUE(std::filesystem::exists("REGION.diw"));
    EXPECT_TRUE(std::filesystem::exists("PRODUCT.dix"));
    EXPECT_TRUE(std::filesystem::exists("SALES.tab"));
    // The elements in the order the file first names them, as it spells them first.
    newTurn();
    EXPECT_EQ(element("REGION", 1), "north");
    EXPECT_EQ(element("REGION", 2), "south");
    EXPECT_EQ(element("PRODUCT", 2), "Nuts, salted");
    EXPECT_EQ(element("PRODUCT", 3), "Caf\x82");  // code page 437
    EXPECT_EQ(cell("sales", {"north", "Nuts, salted"}), 2500);
    EXPECT_EQ(cell("sales", {"south", "tea"}), 7);

    // The table into facts, the facts into a new table: every cell the same, and the same facts again.
    ASSERT_TRUE(interchange::saveTableFacts("sales", "out", ".tsv"));
    EXPECT_EQ(readAll("out.tsv"),
              "REGION\tPRODUCT\tVALUE\r\n"
              "north\ttea\t10\r\n"
              "north\tNuts, salted\t2500\r\n"
              "south\ttea\t7\r\n"
              "south\tNuts, salted\t1\r\n"
              "south\tCaf\xC3\xA9\t-0.125\r\n");
    newTurn();
    backend.messages.clear();
    ASSERT_TRUE(load("out", "copy", false, ".tsv"));
    EXPECT_EQ(backend.asked("make dimension REGION of 2 elements"), 0);  // they are there now
    newTurn();
    for (const char* r : {"north", "south"})
        for (const char* p : {"tea", "Nuts, salted", "Caf\x82"})
            EXPECT_EQ(cell("copy", {r, p}), cell("sales", {r, p}));
    ASSERT_TRUE(interchange::saveTableFacts("copy", "again", ".tsv"));
    EXPECT_EQ(readAll("again.tsv"), readAll("out.tsv"));
}

// A table over one dimension twice: the names of both its cols make the dimension, asked for once.
TEST_F(Facts, ADimensionNamedTwiceIsMadeOnceFromBothItsCols) {
    writeAll("pairs.csv", "city,city,km\nparis,rome,1100\nrome,oslo,2000\n");
    ASSERT_TRUE(load("pairs", "routes"));
    EXPECT_EQ(backend.asked("make dimension CITY of 3 elements"), 1);
    newTurn();
    EXPECT_EQ(element("CITY", 3), "oslo");
    EXPECT_EQ(cell("routes", {"rome", "oslo"}), 2000);
    writeAll("more.csv", "city,city,km\nlima,paris,10000\nparis,quito,9000\n");
    backend.messages.clear();
    ASSERT_TRUE(load("more", "routes"));
    EXPECT_EQ(backend.asked("add 2 elements to dimension CITY"), 1);
    newTurn();
    EXPECT_EQ(cell("routes", {"paris", "quito"}), 9000);
    EXPECT_EQ(cell("routes", {"paris", "rome"}), 1100);
}

TEST_F(Facts, NewNamesGoAtTheEndAndCalculatedElementsTakeNoFacts) {
    makeRegion();
    writeAll("f.csv", "period,region,v\njan,east,1\njan,north,2\njan,total,5\n");
    ASSERT_TRUE(load("f", "sales"));
    EXPECT_EQ(backend.asked("make dimension PERIOD of 1 element"), 1);
    EXPECT_EQ(backend.asked("add 1 element to dimension REGION"), 1);
    EXPECT_EQ(backend.seen("line 4: a calculated element: nothing stored"), 1);
    EXPECT_EQ(backend.seen("loaded 2 facts into SALES, 1 line left out"), 1);
    newTurn();
    EXPECT_EQ(element("REGION", 4), "north");
    EXPECT_EQ(cell("sales", {"jan", "north"}), 2);
    EXPECT_EQ(cell("sales", {"jan", "total"}), 1);  // still east + west
    // The dimension worksheet took the element after its last line, as if typed there.
    ASSERT_TRUE(sheet::readWorksheet("REGION", file_kinds::DIMENSION_WORKSHEET.ext));
    EXPECT_EQ(textAt(6, 1), "n");
    EXPECT_EQ(textAt(6, 2), "north");
    EXPECT_EQ(textAt(5, 2), "west");
}

TEST_F(Facts, LinesLeftOutAreReported) {
    writeAll("first.csv", "region,product,v\neast,tea,1\n");
    ASSERT_TRUE(load("first", "sales"));
    newTurn();
    backend.messages.clear();
    // "no" to the new element; "yes" to saving.
    backend.setAutoKeys({charKey('n'), charKey('y')});
    writeAll("more.csv",
             "region,product,v\n"
             "east,tea,4\n"
             "moon,tea,1\n"
             ",tea,1\n"
             "east,tea\n"
             "east,tea,many\n"
             "east,tea,\n");
    ASSERT_TRUE(load("more", "sales", true));
    EXPECT_EQ(backend.asked("add 1 element to dimension REGION"), 1);
    EXPECT_EQ(backend.seen("line 3: moon is no element of REGION"), 1);
    EXPECT_EQ(backend.seen("line 4: no element name of REGION: \"\""), 1);
    EXPECT_EQ(backend.seen("line 5: 2 fields, the header has 3"), 1);
    EXPECT_EQ(backend.seen("line 6: no number: many"), 1);
    EXPECT_EQ(backend.seen("line 7: no number"), 1);
    EXPECT_EQ(backend.seen("loaded 1 fact into SALES, 5 lines left out"), 1);
    newTurn();
    EXPECT_EQ(cell("sales", {"east", "tea"}), 5);  // added to the 1 there
    EXPECT_EQ(dimensions::elementNumberInNamed("REGION", "moon"), 0);

    // Past ten lines only the count tells.
    std::string many = "region,product,v\n";
    for (int i = 0; i < 25; ++i) many += "east,tea,x\n";
    writeAll("many.csv", many);
    backend.messages.clear();
    ASSERT_TRUE(load("many", "sales"));
    int reported = 0;
    for (const std::string& m : backend.messages) reported += m.rfind("line ", 0) == 0;
    EXPECT_EQ(reported, 10);
    EXPECT_EQ(backend.seen("loaded 0 facts into SALES, 25 lines left out"), 1);
}

TEST_F(Facts, ValuesReplaceOrAddAndAFileSumsItsOwnFacts) {
    writeAll("a.csv", "region,product,v\neast,tea,1\neast,cocoa,2\n");
    ASSERT_TRUE(load("a", "sales"));
    writeAll("b.csv", "product,region,v\ntea,east,10\ntea,east,5\n");  // the header in another order
    newTurn();
    ASSERT_TRUE(load("b", "sales"));
    newTurn();
    EXPECT_EQ(cell("sales", {"east", "tea"}), 15);   // the file's two facts, in place of the 1
    EXPECT_EQ(cell("sales", {"east", "cocoa"}), 2);  // not named: kept
    ASSERT_TRUE(load("b", "sales", true));
    newTurn();
    EXPECT_EQ(cell("sales", {"east", "tea"}), 30);
}

TEST_F(Facts, HeaderMistakesChangeNothing) {
    writeAll("a.csv", "region,product,v\neast,tea,1\n");
    ASSERT_TRUE(load("a", "sales"));
    struct Case {
        const char* bytes;
        const char* table;
        const char* message;
    };
    const Case cases[] = {
        {"", "sales", "bad.csv: no header line"},
        {"region,v\neast,1\n", "other", "bad.csv: the header names 1 dimensions, not 2 to 8"},
        {"region,period,v\neast,jan,1\n", "sales", "bad.csv names no dimension PRODUCT of SALES"},
        {"region,product,period,v\n", "sales", "bad.csv names 3 dimensions, SALES has 2"},
        {"region,product,v\n", "junk", "bad table JUNK"},
        // A name that holds a directory would make or change a dimension file elsewhere.
        {"../per,product,v\neast,tea,1\n", "other", "bad.csv: ../PER is no dimension name"},
        {"region,/tmp/p,v\neast,tea,1\n", "other", "bad.csv: /TMP/P is no dimension name"},
        {"a:per,product,v\neast,tea,1\n", "other", "bad.csv: A:PER is no dimension name"},
    };
    writeAll("JUNK.tab", "not a table");
    std::string before = readAll("SALES.tab");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        newTurn();
        backend.messages.clear();
        writeAll("bad.csv", c.bytes);
        EXPECT_FALSE(load("bad", c.table));
        EXPECT_EQ(backend.seen(c.message), 1);
        EXPECT_EQ(readAll("SALES.tab"), before);
        EXPECT_FALSE(std::filesystem::exists("PERIOD.dix"));
        EXPECT_FALSE(std::filesystem::exists("../PER.dix"));
        EXPECT_FALSE(std::filesystem::exists("OTHER.tab"));
    }
    // A dimension to make that the user will not have: nothing is made.
    backend.setAutoKey(charKey('n'));
    writeAll("new.csv", "season,product,v\nspring,tea,1\n");
    EXPECT_FALSE(load("new", "weather"));
    EXPECT_FALSE(std::filesystem::exists("SEASON.dix"));
    EXPECT_FALSE(std::filesystem::exists("WEATHER.tab"));
}

TEST_F(Facts, AViewsSliceIsWrittenWithItsTotals) {
    makeRegion();
    writeAll("f.csv", "region,product,v\neast,tea,1\nwest,tea,2\neast,milk,4\n");
    ASSERT_TRUE(load("f", "sales"));
    newTurn();
    shell::setWorkMode(shell::TABLE_VIEW);
    ASSERT_TRUE(sheet::createWorksheet(1, 1));
    ASSERT_TRUE(tables::openTable("SALES"));
    ASSERT_TRUE(tableview::begin());
    ASSERT_TRUE(tableview::buildDataScreen());
    ASSERT_TRUE(interchange::saveViewFacts("slice", ".csv"));
    EXPECT_EQ(readAll("slice.csv"),
              "REGION,PRODUCT,VALUE\r\n"
              "east,tea,1\r\neast,milk,4\r\n"
              "west,tea,2\r\nwest,milk,0\r\n"
              "total,tea,3\r\ntotal,milk,4\r\n");
    shell::setWorkMode(shell::WORKSHEET);
}

// The reader takes a file in pieces: a record cut anywhere between two of them reads as in one piece.
TEST(RecordSplitter, RecordsCutAnywhereReadAsWhole) {
    const std::string text = "a,\"b \"\"q\"\", c\"x,\r\n\"multi\nline\",,\r\nlast\",";
    auto whole = [&](std::string_view bytes) {
        std::vector<std::vector<std::string>> out;
        interchange::forEachRecord(bytes, ',', [&](const std::vector<interchange::DelimitedField>& f) {
            std::vector<std::string> r;
            for (const auto& x : f) r.push_back(std::string(x.text) + (x.quoted ? "'" : ""));
            out.push_back(r);
        });
        return out;
    };
    const std::vector<std::vector<std::string>> expected = {
        {"a", "b \"q\", cx'", ""}, {"multi\nline'", "", ""}, {"last\"", ""}};
    ASSERT_EQ(whole(text), expected);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        interchange::RecordSplitter splitter(',');
        std::vector<std::vector<std::string>> got;
        size_t pos = 0;
        std::string_view bytes(text.data(), cut);
        bool atEnd = false;
        for (;;) {
            interchange::RecordSplitter::Step step = splitter.next(bytes, pos, atEnd);
            if (step == interchange::RecordSplitter::Step::END) break;
            if (step == interchange::RecordSplitter::Step::NEED_MORE) {
                ASSERT_FALSE(atEnd);
                bytes = text;
                atEnd = true;
                continue;
            }
            std::vector<std::string> r;
            for (const auto& x : splitter.fields()) r.push_back(std::string(x.text) + (x.quoted ? "'" : ""));
            got.push_back(r);
        }
        EXPECT_EQ(got, expected);
    }
    // A tab-separated record keeps its commas.
    interchange::RecordSplitter tabs('\t');
    size_t pos = 0;
    ASSERT_EQ(tabs.next("a,b\tc\r\n", pos, true), interchange::RecordSplitter::Step::RECORD);
    ASSERT_EQ(tabs.fields().size(), 2u);
    EXPECT_EQ(tabs.fields()[0].text, "a,b");
}

// The TABLES menu's F3: the fact file, the table (the file's name offered), replace or add.
TEST(FactFilesMenu, LoadsAndWritesFromTheTablesMenu) {
    ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    writeAll("sales.csv", "region,product,v\neast,tea,3\n");
    Session s;
    s.type("2");
    EXPECT_EQ(trimRight(s.row(25)), " 1view   2create 3facts");
    s.type("3");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "FACT FILES");
    EXPECT_EQ(trimRight(s.row(25)), " 1load   2write");
    s.type("1");
    EXPECT_EQ(trimRight(s.row(25)), "load .CSV file: ???");
    s.type("'sales' /");
    EXPECT_EQ(trimRight(s.row(25)), "load the facts into table: sales");
    s.type("/");
    EXPECT_EQ(trimRight(s.row(25)), " 1replac 2add");
    s.type("1");
    EXPECT_EQ(trimRight(s.row(24)), "Do you want to make dimension REGION of 1 element? - Press Y/N.");
    s.type("'y' 'y'");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "loaded 1 fact into SALES");
    s.type("E");
    EXPECT_EQ(trimmed(s.text(24, 1, 40)), "PICK OPTION USING FUNCTION KEYS --");
    EXPECT_NE(readAll("SALES.tab").size(), 0u);
    // And back out as tab-separated facts.
    s.type("2 3 2 'sales' / 'copy.tsv' /");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "wrote 1 fact of SALES to copy.tsv");
    s.type("E");
    EXPECT_EQ(readAll("copy.tsv"), "REGION\tPRODUCT\tVALUE\r\neast\ttea\t3\r\n");
}

}  // namespace
