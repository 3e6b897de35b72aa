// Tables and the table file: placing a table in the cell space, reads with consolidations and strings,
// writes, saving and reopening byte for byte, the older layout, damaged files, and table references in
// formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/options.h"
#include "base/values.h"
#include "files/file_fixture.h"
#include "formula/evaluator.h"
#include "formula/recalculation.h"
#include "formula/table_access.h"
#include "sheet/worksheet.h"
#include "store/dimensions.h"
#include "store/paging_store.h"
#include "store/tables.h"
#include "support/answering_backend.h"
#include "support/cells.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/table_files.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;
using namespace testing_support::table_files;

// REGION: east, west, total = east + west, dbl = 2 east. PERIOD: jan, feb, q1 = 3 jan.
// MONTHS: jan, feb, q1 = 3 jan, note (a string of 10).
void writeDimensions() {
    writeFile("REGION.dix", dixFile({{"east", 'n'}, {"west", 'n'}, {"total", 'c', 0, {{0, 1.0}, {1, 1.0}}},
                                     {"dbl", 'c', 0, {{0, 2.0}}}}));
    writeFile("PERIOD.dix", dixFile({{"jan", 'n'}, {"feb", 'n'}, {"q1", 'c', 0, {{0, 3.0}}}}));
    writeFile("MONTHS.dix",
              dixFile({{"jan", 'n'}, {"feb", 'n'}, {"q1", 'c', 0, {{0, 3.0}}}, {"note", 's', 10}}));
}

// The header and element lists of a table over REGION and PERIOD as a new file has them.
Bytes numLayout(int magic = 1311) {
    Bytes b;
    w16(b, magic);
    if (magic == 1311) w16(b, 9), w16(b, 1), w16(b, 0);
    wName(b, "REGION"), w16(b, 2), wName(b, "PERIOD"), w16(b, 2), wName(b, "");
    wName(b, "east"), w16(b, 1), w16(b, 1), wName(b, "west"), w16(b, 2), w16(b, 1), wName(b, "");
    wName(b, "jan"), w16(b, 1), w16(b, 1), wName(b, "feb"), w16(b, 2), w16(b, 1), wName(b, "");
    wName(b, "");
    return b;
}
Bytes numFile(int magic = 1311) {
    Bytes b = numLayout(magic);
    w16(b, -1);
    return b;
}

class Tables : public WorksheetTest<YesBackend> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        dimensions::initialiseRegistries();
        tables::initialiseCellSpace();
        tables::clearMessages();
        writeDimensions();
    }
    void newTurn() {
        dimensions::initialiseRegistries();
        tables::initialiseCellSpace();
        tables::clearMessages();
    }
    int seen(const std::string& text) const { return backend.seen(text); }
    static std::vector<PString<72>> keys(std::initializer_list<const char*> k) {
        return std::vector<PString<72>>(k.begin(), k.end());
    }
    // Reads keep their whole result in last.
    double num(const char* table, std::initializer_list<const char*> k) {
        auto v = keys(k);
        last = tables::readNumber(table, v.data(), int(v.size())).result;
        return last.number;
    }
    bool readText(const char* table, const std::vector<PString<72>>& k, PString<72>& out) {
        tables::Read read = tables::readString(table, k.data(), int(k.size()));
        last = read.result;
        out = last.text;
        return read.ok;
    }
    static tables::DefaultFormat worksheetFormat() {
        return {sheet::header().defaultFormatKind, sheet::header().defaultDecimals};
    }
    bool put(const char* table, std::initializer_list<const char*> k, double value) {
        auto v = keys(k);
        return tables::writeNumber(table, v.data(), int(v.size()), value);
    }
    ScratchDir scratch;
    tables::ReadResult last{};
};

TEST_F(Tables, OpeningPlacesTheTableInTheCellSpace) {
    writeFile("NUM.tab", numFile());
    writeFile("STR.tab", numFile());  // placed after NUM
    ASSERT_TRUE(tables::openTable("num"));
    const tables::TableRecord* t = tables::currentTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dimCount, 2);
    EXPECT_EQ(t->extent[0], 2);
    EXPECT_EQ(t->extent[1], 2);
    EXPECT_EQ(t->stride[0], 2u);
    EXPECT_EQ(t->stride[1], 1u);
    EXPECT_EQ(t->base, 0u);
    EXPECT_FALSE(t->stringTable);
    EXPECT_EQ(t->minColumnWidth, 9);
    ASSERT_TRUE(tables::openTable("STR"));
    EXPECT_EQ(tables::currentTable()->base, 4u);
    int p[2] = {2, 1};
    EXPECT_EQ(tables::cellNumber(*tables::currentTable(), p), 6u);
    ASSERT_TRUE(tables::openTable("NUM"));  // already open: made current again
    EXPECT_EQ(tables::currentTable()->base, 0u);
}

TEST_F(Tables, ReadsComputeWeightedConsolidations) {
    writeFile("NUM.tab", numFile());
    ASSERT_TRUE(put("num", {"east", "jan"}, 5));
    ASSERT_TRUE(put("num", {"west", "jan"}, 7));
    ASSERT_TRUE(put("num", {"east", "feb"}, 11));
    EXPECT_TRUE(tables::tablesModified());
    EXPECT_EQ(num("num", {"east", "jan"}), 5);
    EXPECT_EQ(last.kind, cell_flags::INPUT);
    EXPECT_EQ(num("num", {"total", "jan"}), 12);
    EXPECT_EQ(last.kind, cell_flags::COMPUTED_NUMBER);
    EXPECT_EQ(num("num", {"dbl", "feb"}), 22);
    EXPECT_EQ(num("num", {"dbl", "q1"}), 30);    // weights multiply: 2 x 3 x cell(east, jan)
    EXPECT_EQ(num("num", {"total", "q1"}), 36);  // 3 x (5 + 7)
    EXPECT_EQ(num("num", {"west", "feb"}), 0);   // never written
    // Writing a computed cell stores nothing but still marks the table changed.
    ASSERT_TRUE(put("num", {"total", "jan"}, 100));
    EXPECT_EQ(num("num", {"total", "jan"}), 12);
    EXPECT_TRUE(tables::currentTable()->modified);
}

TEST_F(Tables, StringsAlongTheLastDimension) {
    Bytes b;
    w16(b, 1311), w16(b, 12), w16(b, 1), w16(b, 2);
    wName(b, "REGION"), w16(b, 4), wName(b, "MONTHS"), w16(b, 4), wName(b, "");
    wName(b, "");  // no elements known to the file yet
    wName(b, ""), wName(b, "");
    w16(b, -1);
    writeFile("STR.tab", b);
    ASSERT_TRUE(tables::openTable("STR"));
    const tables::TableRecord& t = *tables::currentTable();
    EXPECT_TRUE(t.stringTable);
    EXPECT_EQ(t.extent[0], 4);  // by element number, calculated elements included
    EXPECT_EQ(t.extent[1], 4);
    EXPECT_EQ(t.minColumnWidth, 12);
    EXPECT_EQ(sheet::header().defaultDecimals, 2);

    auto k = keys({"east", "note"});
    EXPECT_TRUE(tables::writeString("STR", k.data(), 2, PString<72>("fifteen chars!!")));
    PString<72> s;
    ASSERT_TRUE(readText("STR", k, s));
    EXPECT_EQ(s.view(), "fifteen ch");
    EXPECT_EQ(last.kind, cell_flags::STRING_INPUT);
    EXPECT_TRUE(tables::writeString("STR", k.data(), 2, PString<72>("ab   ")));
    (void)readText("STR", k, s);  // the text is what is checked
    EXPECT_EQ(s.view(), "ab");
    EXPECT_FALSE(tables::writeNumber("STR", k.data(), 2, 3.0));  // a number into a string element
    auto kn = keys({"east", "jan"});
    EXPECT_FALSE(tables::writeString("STR", kn.data(), 2, PString<72>("x")));

    // Along the first dimension a calculated element is an ordinary stored cell.
    ASSERT_TRUE(put("STR", {"total", "jan"}, 4));
    ASSERT_TRUE(put("STR", {"east", "jan"}, 1));
    EXPECT_EQ(num("STR", {"total", "jan"}), 4);
    EXPECT_EQ(num("STR", {"total", "q1"}), 12);
    // A consolidation along the last dimension reads as a computed number, its text the error text.
    auto kq = keys({"east", "q1"});
    (void)readText("STR", kq, s);  // a computed cell: its text and kind are checked
    EXPECT_EQ(s.view(), "*ERR*");
    EXPECT_EQ(last.kind, cell_flags::COMPUTED_NUMBER);
    EXPECT_EQ(last.number, 3);
    // Reads at current elements, as table views make them.
    tables::setCurrentElement(0, 1);
    tables::setCurrentElement(1, 4);
    tables::ReadResult r = tables::readCurrent();
    EXPECT_EQ(r.kind, cell_flags::STRING_INPUT);
    EXPECT_EQ(r.text.view(), "ab");
    EXPECT_TRUE(std::isnan(r.number));
    tables::setCurrentElement(1, 5);  // beyond the dimension: the failure value, nothing written
    EXPECT_EQ(tables::readCurrent().text.view(), "*ERR*");
    tables::writeCurrent(1.0, PString<72>("x"));
    tables::setCurrentElement(1, 4);
    EXPECT_EQ(tables::readCurrent().text.view(), "ab");
}

TEST_F(Tables, SaveWritesNonZeroCellsWithSharedPositionsAndReopens) {
    writeFile("NUM.tab", numFile());
    ASSERT_TRUE(put("num", {"east", "feb"}, 1.5));
    ASSERT_TRUE(put("num", {"west", "jan"}, -2));
    ASSERT_TRUE(put("num", {"west", "feb"}, 4));
    ASSERT_TRUE(put("num", {"east", "jan"}, -0.0));  // negative zero counts as empty
    sheet::setDefaultFormat(2, 3);
    tables::saveTables(worksheetFormat());
    EXPECT_FALSE(tables::tablesModified());
    EXPECT_FALSE(tables::currentTable()->modified);

    Bytes expected = numLayout();
    expected[4] = 2, expected[6] = 3;  // the default format at the time of writing
    w16(expected, 1), w16(expected, 1), w16(expected, 2), wReal(expected, 1.5);  // (1, 2): s = 1
    w16(expected, 1), w16(expected, 2), w16(expected, 1), wReal(expected, -2);   // (2, 1): s = 1
    w16(expected, 2), w16(expected, 2), wReal(expected, 4);                      // (2, 2): s = 2
    w16(expected, -1);
    EXPECT_EQ(readFile("NUM.tab"), expected);

    newTurn();
    sheet::setDefaultFormat(1, sheet::header().defaultDecimals);
    EXPECT_EQ(num("NUM", {"west", "feb"}), 4);
    EXPECT_EQ(num("NUM", {"total", "feb"}), 5.5);
    EXPECT_EQ(sheet::header().defaultFormatKind, 2);  // taken from the file
    EXPECT_FALSE(tables::tablesModified());
}

TEST_F(Tables, ConsolidationsSumEveryMemberInOneRunningSum) {
    // Partial sums per level would cancel 1e16 against -1e16 only after each had swallowed a 1.
    writeFile("SIDE.dix", dixFile({{"x", 'n'}, {"y", 'n'}, {"both", 'c', 0, {{0, 1.0}, {1, 1.0}}}}));
    PString<8> names[2] = {PString<8>("SIDE"), PString<8>("SIDE")};
    ASSERT_TRUE(tables::createTableFile("TWO", names, 2, worksheetFormat()).ok);
    ASSERT_TRUE(put("two", {"x", "x"}, 1));
    ASSERT_TRUE(put("two", {"x", "y"}, 1e16));
    ASSERT_TRUE(put("two", {"y", "x"}, -1e16));
    ASSERT_TRUE(put("two", {"y", "y"}, 1));
    EXPECT_EQ(num("two", {"both", "both"}), 1);
}

// A save that does not write a changed table leaves it changed, so that leaving still asks about it.
TEST_F(Tables, TablesNotSavedStayChanged) {
    struct Case {
        const char* name;
        void (*arrange)(YesBackend&);
    };
    const Case cases[] = {
        {"update refused", [](YesBackend& b) { b.setAutoKey(charKey('n')); }},
        {"disk full", [](YesBackend&) { files::injectWriteFailures(1, ENOSPC); }},
        {"no backup file", [](YesBackend&) { files::injectCreateFailure(ENOSPC); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newTurn();
        writeFile("NUM.tab", numFile());
        ASSERT_TRUE(put("num", {"east", "jan"}, 3));
        c.arrange(backend);
        tables::saveTables(worksheetFormat());
        files::clearInjectedFailures();
        backend.setAutoKey(charKey('y'));
        EXPECT_TRUE(tables::tablesModified());
        EXPECT_TRUE(tables::currentTable()->modified);
        EXPECT_EQ(readFile("NUM.tab"), numFile());
        // A later save that goes through writes the change and clears the flag.
        tables::saveTables(worksheetFormat());
        EXPECT_FALSE(tables::tablesModified());
        EXPECT_NE(readFile("NUM.tab"), numFile());
    }
}

// Two sessions that dbsave one table: the second is asked before its save replaces the first one's.
TEST_F(Tables, ADbsaveAsksBeforeReplacingATableChangedOnDisk) {
    writeFile("NUM.tab", numFile());
    ASSERT_TRUE(put("num", {"east", "jan"}, 3));
    // Another session saves the table meanwhile (a new file put in the old one's place).
    Bytes theirs = numFile();
    w16(theirs, 1), w16(theirs, 2), w16(theirs, 1), wReal(theirs, 9);
    writeFile("NUM.new", theirs);
    ASSERT_EQ(std::rename("NUM.new", "NUM.tab"), 0);
    backend.messages.clear();
    backend.setAutoKey(charKey('n'));
    tables::saveTables(worksheetFormat());
    EXPECT_EQ(backend.messages,
              std::vector<std::string>{
                  "Do you want to replace NUM.tab, changed on disk since it was read? - Press Y/N."});
    EXPECT_EQ(readFile("NUM.tab"), theirs);
    EXPECT_TRUE(tables::tablesModified());
    backend.setAutoKey(charKey('y'));
    tables::saveTables(worksheetFormat());
    EXPECT_FALSE(tables::tablesModified());
    EXPECT_NE(readFile("NUM.tab"), theirs);
}

TEST_F(Tables, AllZeroTableSavesOnlyItsLayout) {
    writeFile("NUM.tab", numFile());
    ASSERT_TRUE(put("num", {"east", "jan"}, 3));
    ASSERT_TRUE(put("num", {"east", "jan"}, 0));
    tables::saveTables(worksheetFormat());
    EXPECT_EQ(readFile("NUM.tab"), numFile());
}

TEST_F(Tables, OlderLayoutIsRead) {
    Bytes b = numLayout(1310);
    w16(b, 1), w16(b, 2), w16(b, 1), wReal(b, 8);
    w16(b, -1);
    writeFile("OLD.tab", b);
    sheet::setDefaultFormat(1, sheet::header().defaultDecimals);
    EXPECT_EQ(num("old", {"west", "jan"}), 8);
    EXPECT_EQ(tables::currentTable()->minColumnWidth, 9);
    EXPECT_EQ(sheet::header().defaultFormatKind, 1);
}

TEST_F(Tables, ElementNamesConnectTheFileToChangedDimensions) {
    // The file knows PERIOD as feb (position 1), gone (2), jan (3): gone's cells are dropped and
    // feb and jan find their new places.
    Bytes b;
    w16(b, 1311), w16(b, 9), w16(b, 1), w16(b, 0);
    wName(b, "REGION"), w16(b, 2), wName(b, "PERIOD"), w16(b, 3), wName(b, "");
    wName(b, "east"), w16(b, 1), w16(b, 1), wName(b, "west"), w16(b, 2), w16(b, 1), wName(b, "");
    wName(b, "feb"), w16(b, 1), w16(b, 1), wName(b, "gone"), w16(b, 2), w16(b, 1);
    wName(b, "jan"), w16(b, 3), w16(b, 1), wName(b, "");
    wName(b, "");
    w16(b, 1), w16(b, 1), w16(b, 1), wReal(b, 10);  // (east, feb)
    w16(b, 2), w16(b, 2), wReal(b, 20);             // (east, gone)
    w16(b, 2), w16(b, 3), wReal(b, 30);             // (east, jan)
    w16(b, -1);
    writeFile("MOVED.tab", b);
    EXPECT_EQ(num("moved", {"east", "feb"}), 10);
    EXPECT_EQ(num("moved", {"east", "jan"}), 30);
    EXPECT_EQ(num("moved", {"west", "jan"}), 0);
}

TEST_F(Tables, DamagedFilesAreRefused) {
    Bytes goodStart = numLayout();
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    Bytes wrongMagic = numFile();
    wrongMagic[0] = 0x20;
    Bytes nineDims;
    w16(nineDims, 1311), w16(nineDims, 9), w16(nineDims, 1), w16(nineDims, 0);
    for (int i = 0; i < 9; ++i) wName(nineDims, "REGION"), w16(nineDims, 2);
    wName(nineDims, "");
    Bytes positionZero = goodStart;
    w16(positionZero, 1), w16(positionZero, 0), w16(positionZero, 1), wReal(positionZero, 1);
    w16(positionZero, -1);
    Bytes beyondExtent = goodStart;
    w16(beyondExtent, 1), w16(beyondExtent, 1), w16(beyondExtent, 3), wReal(beyondExtent, 1);
    w16(beyondExtent, -1);
    Bytes cutInCell = goodStart;
    w16(cutInCell, 1), w16(cutInCell, 1), w16(cutInCell, 1), cutInCell.push_back(7);
    Bytes noEndMark = goodStart;
    Bytes badFirstWord = goodStart;
    w16(badFirstWord, 0), w16(badFirstWord, -1);
    std::vector<Case> cases = {
        {"wrong magic", wrongMagic, "bad table BAD"},
        {"nine dimensions", nineDims, "bad table BAD"},
        {"empty file", {}, "bad table BAD"},
        {"position 0", positionZero, "bad table"},
        {"position beyond the file's extent", beyondExtent, "bad table"},
        {"cut inside a cell", cutInCell, "bad table"},
        {"no end mark", noEndMark, "bad table"},
        {"dimension number 0", badFirstWord, "bad table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newTurn();
        backend.messages.clear();
        writeFile("BAD.tab", c.bytes);
        EXPECT_FALSE(tables::openTable("bad"));
        EXPECT_EQ(seen(c.message), 1);
        EXPECT_FALSE(tables::openTable("bad"));  // stays unopenable in this turn
        EXPECT_EQ(backend.messages.size(), 1u);
        EXPECT_EQ(tables::currentTable(), nullptr);
    }
}

// A file of many read blocks: 240 x 240 cells of 12-byte records (675 KB), so that records fall across
// the ends of the blocks the open reads; every cell comes back, and a file cut off or damaged anywhere
// in it is refused.
TEST_F(Tables, LargeFilesReadAcrossBlocks) {
    constexpr int N = 240;
    std::vector<El> items;
    for (int i = 0; i < N; ++i) items.push_back(El{"i" + std::to_string(i), 'n'});
    writeFile("ITEMS.dix", dixFile(items));
    Bytes layout;
    w16(layout, 1311), w16(layout, 9), w16(layout, 1), w16(layout, 0);
    wName(layout, "ITEMS"), w16(layout, N), wName(layout, "ITEMS"), w16(layout, N), wName(layout, "");
    for (int d = 0; d < 2; ++d) {
        for (int i = 0; i < N; ++i)
            wName(layout, "i" + std::to_string(i)), w16(layout, i + 1), w16(layout, 1);
        wName(layout, "");
    }
    wName(layout, "");
    auto value = [](int i, int j) { return i * 1000.0 + j + 0.5; };
    Bytes full = layout;
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) {
            if (j == 1) w16(full, 1), w16(full, i), w16(full, 1);
            else w16(full, 2), w16(full, j);
            wReal(full, value(i, j));
        }
    Bytes good = full;
    w16(good, -1);
    writeFile("BIG.tab", good);
    ASSERT_TRUE(tables::openTable("big"));
    bool all = true;
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) {
            tables::setCurrentElement(0, i);
            tables::setCurrentElement(1, j);
            all = all && tables::readCurrent().number == value(i, j);
        }
    EXPECT_TRUE(all);
    Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() - 5));
    Bytes damaged = good;
    // s = 9 in the first record of line 130, far into the file: each line is one record of 14 bytes and
    // N - 1 of 12.
    damaged[layout.size() + size_t(129) * (14 + 12 * (N - 1))] = 9;
    for (const Bytes& bytes : {cut, damaged}) {
        newTurn();
        backend.messages.clear();
        writeFile("BIG.tab", bytes);
        EXPECT_FALSE(tables::openTable("big"));
        EXPECT_EQ(seen("bad table"), 1);
    }
}

TEST_F(Tables, StringsOutsideTheLastDimensionAreRefused) {
    Bytes b;
    w16(b, 1311), w16(b, 9), w16(b, 1), w16(b, 0);
    wName(b, "MONTHS"), w16(b, 4), wName(b, "REGION"), w16(b, 2), wName(b, "");
    wName(b, ""), wName(b, ""), wName(b, "");
    w16(b, -1);
    writeFile("WRONG.tab", b);
    EXPECT_FALSE(tables::openTable("wrong"));
    EXPECT_EQ(seen("dimension other than last one contains strings"), 1);
}

TEST_F(Tables, ResolvingMessagesShowOncePerEvaluation) {
    writeFile("NUM.tab", numFile());
    EXPECT_TRUE(std::isnan(num("num", {"east", "jan", "x"})));
    EXPECT_EQ(seen("number of keys wrong for file:num"), 1);
    tables::clearMessages();
    EXPECT_TRUE(std::isnan(num("num", {"east", "north"})));
    EXPECT_TRUE(std::isnan(num("num", {"east", "north"})));
    EXPECT_EQ(seen("could not find:north"), 1);
    tables::clearMessages();
    EXPECT_TRUE(std::isnan(num("num", {"east", "  "})));  // an empty key fails silently
    EXPECT_FALSE(put("num", {"east", ""}, 1));
    EXPECT_EQ(backend.messages.size(), 2u);
    EXPECT_FALSE(tables::tablesModified());
    // The cached keys do not hide a later change of key.
    ASSERT_TRUE(put("num", {"west", "jan"}, 2));
    EXPECT_EQ(num("num", {"west", "jan"}), 2);
    EXPECT_EQ(num("num", {"east", "jan"}), 0);
    EXPECT_EQ(num("num", {"East", "Jan"}), 0);
}

TEST_F(Tables, CellSpaceIsLimited) {
    // BIG: 2,048 number elements; BIG x BIG is exactly 4,194,304 cells, one too many.
    std::vector<El> els;
    for (int i = 0; i < 2048; ++i) els.push_back({"e" + std::to_string(i), 'n'});
    writeFile("BIG.dix", dixFile(els));
    Bytes b;
    w16(b, 1311), w16(b, 9), w16(b, 1), w16(b, 0);
    wName(b, "BIG"), w16(b, 2048), wName(b, "BIG"), w16(b, 2048), wName(b, "");
    wName(b, ""), wName(b, ""), wName(b, "");
    w16(b, -1);
    writeFile("HUGE.tab", b);
    writeFile("NUM.tab", numFile());
    ASSERT_TRUE(tables::openTable("num"));
    EXPECT_FALSE(tables::openTable("huge"));
    EXPECT_EQ(seen("total size of tables exceeds 32M bytes"), 1);
}

TEST_F(Tables, FormulasReadAndWriteTableCells) {
    writeFile("NUM.tab", numFile());
    putFormula(1, 1, "db('num','east','jan')");
    putNumber(2, 1, 6);
    formula::setTableWrites(true);
    putFormula(3, 1, "[2,1]*2>>db('num','west','jan')");
    formula::setTableWrites(false);
    EXPECT_EQ(num("num", {"west", "jan"}), 12);
    EXPECT_TRUE(tables::tablesModified());
    putFormula(4, 1, "db('num','total','jan')");
    EXPECT_EQ(valueAt(4, 1), 12);
    putFormula(5, 1, "db('num','east','nowhere')");
    EXPECT_TRUE(std::isnan(valueAt(5, 1)));
}

// One recalculation is enough: a formula that reads a cell written by a formula after it in the order
// reads the written value, as does a total over written cells.
TEST_F(Tables, OneRecalculationReadsWhatItsOwnWritesWrote) {
    writeFile("NUM.tab", numFile());
    putFormula(1, 1, "db('num','total','jan')");
    putFormula(2, 1, "db('num','east','jan')");
    putFormula(3, 1, "5>>db('num','east','jan')");
    putFormula(4, 1, "7>>db('num','west','jan')");
    formula::setTableWrites(true);
    ASSERT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(1, 1), 12);
    EXPECT_EQ(valueAt(2, 1), 5);
    // The next recalculation, along the order now recorded, writes nothing new and reads the same.
    putNumber(5, 1, 1);
    ASSERT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(1, 1), 12);
    // Without table writes (the recalculation after a load) nothing is written and nothing repeated.
    formula::setTableWrites(false);
    putFormula(3, 1, "9>>db('num','east','jan')");
    ASSERT_TRUE(formula::recalculate());
    EXPECT_EQ(valueAt(2, 1), 5);
}

// Every cell of a recalculation shows its own bad reference, not only the first cell that had one.
TEST_F(Tables, EachCellOfARecalculationShowsItsOwnTableMessage) {
    writeFile("NUM.tab", numFile());
    putFormula(1, 1, "db('num','east','nowhere')");
    putFormula(2, 1, "db('num','east','elsewhere')");
    putFormula(3, 1, "db('num','east','nowhere')+db('num','east','nowhere')");
    (void)num("num", {"east", "jan"});  // a good key last: no bad key is remembered
    backend.messages.clear();
    ASSERT_TRUE(formula::recalculate());
    EXPECT_EQ(seen("could not find:nowhere"), 2);  // once in each of its two cells
    EXPECT_EQ(seen("could not find:elsewhere"), 1);
    EXPECT_EQ(backend.messages.size(), 3u);
}

// After a paging failure the cells are not all there: they read as unavailable (not as 0), take no
// input, and dbsave says that it saved nothing instead of asking and then doing nothing.
TEST_F(Tables, AfterAPagingFailureCellsAreUnavailableAndNothingIsSaved) {
    writeFile("NUM.tab", numFile());
    ASSERT_TRUE(put("num", {"east", "jan"}, 3));
    options::setPagingDrive(scratch.path() + "/missing");
    (void)arena::allocLow(size_t(arena::freeKB()) * 1024 * 9 / 10);  // the store keeps to two frames
    for (uint32_t c : {1000u, 2000u, 3000u}) paging::writeCell(c, "12345678");
    ASSERT_TRUE(paging::failed());
    EXPECT_EQ(seen("paging disk full or error"), 1);
    EXPECT_TRUE(std::isnan(num("num", {"east", "jan"})));
    EXPECT_FALSE(last.kind & cell_flags::INPUT);  // no input
    tables::setCurrentElement(0, 1);
    tables::setCurrentElement(1, 1);
    EXPECT_TRUE(std::isnan(tables::readCurrent().number));
    backend.messages.clear();
    tables::saveTables(worksheetFormat());
    EXPECT_EQ(seen("tables cannot be saved"), 1);
    EXPECT_EQ(backend.messages.size(), 1u);  // no "update file" question before it
    EXPECT_EQ(readFile("NUM.tab"), numFile());
    EXPECT_TRUE(tables::tablesModified());
    options::setPagingDrive("");
}

// A table that could never be placed in the cell space is refused when it is created, with its sizes;
// a table of strings says what its string dimension means for the others.
TEST_F(Tables, CreateRefusesATableTooLargeToOpenAndTellsOfStrings) {
    std::vector<El> els;
    for (int i = 0; i < 2048; ++i) els.push_back({"e" + std::to_string(i), 'n'});
    writeFile("BIG.dix", dixFile(els));
    PString<8> big[2] = {PString<8>("BIG"), PString<8>("BIG")};
    tables::CreateOutcome done = tables::createTableFile("HUGE", big, 2, worksheetFormat());
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.message, "table too big: 2048x2048 = 4194304 cells, max 4194303");
    EXPECT_FALSE(std::filesystem::exists("HUGE.tab"));
    PString<8> fits[2] = {PString<8>("BIG"), PString<8>("REGION")};
    EXPECT_TRUE(tables::createTableFile("WIDE", fits, 2, worksheetFormat()).ok);

    PString<8> strings[2] = {PString<8>("REGION"), PString<8>("MONTHS")};
    done = tables::createTableFile("STR", strings, 2, worksheetFormat());
    EXPECT_TRUE(done.ok);
    EXPECT_TRUE(done.stringTable);
    EXPECT_FALSE(tables::createTableFile("NUM", fits + 1, 1, worksheetFormat()).stringTable);
    EXPECT_EQ(tables::stringTableNotice("MONTHS"), "strings in MONTHS: other dimensions' totals not summed");
}

// The census of a table file: its stored cells, without its dimensions.
TEST_F(Tables, StoredCellsInAFileAreCounted) {
    writeFile("NUM.tab", numFile());
    EXPECT_EQ(tables::storedCellsInFile("NUM"), 0);
    ASSERT_TRUE(put("num", {"east", "feb"}, 1.5));
    ASSERT_TRUE(put("num", {"west", "jan"}, -2));
    tables::saveTables(worksheetFormat());
    EXPECT_EQ(tables::storedCellsInFile("num"), 2);
    EXPECT_EQ(tables::storedCellsInFile("NONE"), -1);
    Bytes cut = readFile("NUM.tab");
    cut.resize(cut.size() - 3);
    writeFile("CUT.tab", cut);
    EXPECT_EQ(tables::storedCellsInFile("CUT"), -1);
    writeFile("JUNK.tab", Bytes{1, 2, 3});
    EXPECT_EQ(tables::storedCellsInFile("JUNK"), -1);
}

TEST_F(Tables, ForeignTablesAreNeverSaved) {
    std::filesystem::create_directory("other");
    writeFile("other/NUM.tab", numFile());
    options::setSearchOrder("other");
    ASSERT_TRUE(put("num", {"east", "jan"}, 9));
    EXPECT_TRUE(tables::currentTable()->foreign);
    tables::saveTables(worksheetFormat());
    EXPECT_EQ(seen("warning: foreign table not saved"), 1);
    EXPECT_EQ(readFile("other/NUM.tab"), numFile());
    EXPECT_FALSE(std::filesystem::exists("NUM.tab"));
}

TEST_F(Tables, LowMemoryGivesTheDefaultsAndIgnoresWrites) {
    writeFile("NUM.tab", numFile());
    ASSERT_TRUE(put("num", {"east", "jan"}, 9));
    tables::saveTables(worksheetFormat());
    (void)arena::allocLow(size_t(arena::freeKB() - 3) * 1024);
    arena::checkMemory();
    ASSERT_TRUE(arena::memoryLow());
    EXPECT_TRUE(std::isnan(num("num", {"east", "jan"})));
    EXPECT_EQ(last.kind, cell_flags::INPUT);
    EXPECT_EQ(last.text.view(), "*ERR*");
    EXPECT_TRUE(put("num", {"east", "jan"}, 1));
    EXPECT_FALSE(tables::tablesModified());
}

// Session tests: the whole program, in a scratch directory of their own.
using TablesSession = files_test::ScratchDir;

// Types text that may hold apostrophes, which the key notation cannot quote.
void typeText(Session& s, const std::string& text) {
    for (char c : text) s.backend().pushKey(charKey(uint8_t(c)));
    s.idle();
}

TEST_F(TablesSession, CreateWritesAnEmptyTableFile) {
    writeDimensions();
    Session s;
    s.type("2 2");
    EXPECT_EQ(trimRight(s.row(25)), "create .TAB file: ???");
    s.type("'NUM' /");
    // The pick field offers the first dimension file; the other seven start as "???".
    EXPECT_EQ(trimRight(s.row(25)), "enter dimensions: MONTHS,???,???,???,???,???,???,???");
    s.type("'REGION' T 'PERIOD' /");
    EXPECT_EQ(readFile(dir + "/NUM.tab"), numFile());

    // One dimension is not enough; nothing is written.
    s.type("2 2 'ONE' / 'REGION' /");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "not enough dimensions specified");
    s.type("E");
    EXPECT_FALSE(std::filesystem::exists(dir + "/ONE.tab"));
    // Strings only along the last dimension.
    s.type("2 2 'BAD' / 'MONTHS' T 'REGION' /");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "dimension other than last one contains strings");
    s.type("E");
    EXPECT_FALSE(std::filesystem::exists(dir + "/BAD.tab"));
    // A dimension without its file is reported as its load reports it; an emptied field is not skipped.
    // A single missing dimension too: it is loaded before the dimensions are counted.
    for (const char* fields : {"'NOPE'", "'REGION' T 'x' B T 'PERIOD'"}) {
        SCOPED_TRACE(fields);
        s.type(std::string("2 2 'MISS' / ") + fields + " /");
        EXPECT_EQ(trimRight(s.text(24, 1, 58)), fields[1] == 'N' ? "file not found: NOPE.dix" : "file not found: .dix");
        s.type("E");
        EXPECT_EQ(trimRight(s.text(24, 1, 58)), "load and save all dimensions");
        s.type("E");
        EXPECT_FALSE(std::filesystem::exists(dir + "/MISS.tab"));
    }
}

// Creating a table over one that holds data says what goes before the file layer's "update file".
TEST_F(TablesSession, ReplacingATableWithDataSaysWhatGoes) {
    writeDimensions();
    Bytes full = numLayout();
    w16(full, 1), w16(full, 1), w16(full, 2), wReal(full, 1.5);
    w16(full, 1), w16(full, 2), w16(full, 1), wReal(full, -2);
    w16(full, -1);
    writeFile(dir + "/NUM.tab", full);
    Session s;
    s.type("2 2 'NUM' / 'REGION' T 'PERIOD' /");
    EXPECT_EQ(trimRight(s.row(24)),
              "Do you want to replace NUM.tab and lose its 2 stored cells? - Press Y/N.");
    s.type("'n'");
    EXPECT_EQ(readFile(dir + "/NUM.tab"), full);
    s.type("2 2 'NUM' / 'REGION' T 'PERIOD' / 'y'");
    EXPECT_EQ(trimRight(s.row(24)), "Do you want to update file: NUM.tab? - Press Y/N.");
    s.type("'y'");
    EXPECT_EQ(readFile(dir + "/NUM.tab"), numFile());
    // An empty table is replaced after "update file" alone.
    s.type("2 2 'NUM' / 'REGION' T 'PERIOD' /");
    EXPECT_EQ(trimRight(s.row(24)), "Do you want to update file: NUM.tab? - Press Y/N.");
    s.type("'y'");
}

// A table whose last dimension holds strings adds up no totals in its other dimensions: its create and
// every view of it say so.
TEST_F(TablesSession, StringTablesSayTheirTotalsAreNotSummed) {
    writeDimensions();
    Session s;
    s.type("2 2 'STR' / 'REGION' T 'MONTHS' /");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "strings in MONTHS: other dimensions' totals not summed");
    s.type("E");
    EXPECT_TRUE(std::filesystem::exists(dir + "/STR.tab"));
    s.type("2 1 'STR' /");
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "strings in MONTHS: other dimensions' totals not summed");
    s.type("E");
    EXPECT_EQ(s.text(24, 1, 10), "TABLE: STR");
    s.type("E");
}

TEST_F(TablesSession, ValueTypedIntoATableLinkedCellIsWrittenToTheTable) {
    writeDimensions();
    writeFile(dir + "/NUM.tab", numFile());
    Session s;
    s.type("1 1");
    typeText(s, ">>db('num','east','jan')");
    s.type("/ D 1");
    typeText(s, "db('num','total','jan')");
    s.type("/ U '7' D");
    EXPECT_EQ(trimmed(screenCell(s, 1, 1)), "7");
    EXPECT_EQ(trimmed(screenCell(s, 2, 1)), "0");  // read before the value was typed
    s.type("7");  // recalc: the table holds the 7, and the total reads it
    EXPECT_EQ(trimmed(screenCell(s, 1, 1)), "7");
    EXPECT_EQ(trimmed(screenCell(s, 2, 1)), "7");
    s.type("E");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "Do you want to ignore data base changes? - Press Y/N.");
    s.type("'y' 'y'");
}

TEST_F(TablesSession, LeavingWithUnsavedTableChangesAsksAndDbsaveWritesThem) {
    writeDimensions();
    writeFile(dir + "/NUM.tab", numFile());
    Session s;
    s.type("1 1");
    typeText(s, "5>>db('num','west','feb')");
    s.type("/ 7");  // recalc writes the value into the table
    s.type("E");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "Do you want to ignore data base changes? - Press Y/N.");
    s.type("'n'");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
    s.type("2 4");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "Do you want to update file: NUM.tab? - Press Y/N.");
    s.type("'y'");
    Bytes expected = numLayout();
    w16(expected, 1), w16(expected, 2), w16(expected, 2), wReal(expected, 5);
    w16(expected, -1);
    EXPECT_EQ(readFile(dir + "/NUM.tab"), expected);
    // Saved: leaving asks only about the worksheet.
    s.type("E");
    EXPECT_EQ(s.text(24, 1, 56), "Do you want to ignore changes to worksheet? - Press Y/N.");
    s.type("'y'");
}

}  // namespace
