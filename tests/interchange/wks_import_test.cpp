// Worksheet-program files: formats, the reform and block loads of small files built byte by byte, damaged
// and mutated files, other programs' files, and the LOAD .WKS FILE menu.
#include "interchange/wks_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/values.h"
#include "commands/display.h"
#include "console/prompt.h"
#include "files/file_fixture.h"
#include "sheet/worksheet.h"
#include "support/cells.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;

// ---- Building files.

std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string realBytes(double v) {
    char b[8];
    std::memcpy(b, &v, 8);
    return std::string(b, 8);
}
std::string record(int opcode, const std::string& data) { return le16(opcode) + le16(int(data.size())) + data; }
std::string cellHead(int format, int col, int row) { return std::string(1, char(format)) + le16(col) + le16(row); }

const std::string BOF = record(0, le16(0x0404));
const std::string END = record(1, "");
std::string range(int c1, int r1, int c2, int r2) { return record(6, le16(c1) + le16(r1) + le16(c2) + le16(r2)); }
std::string width(int col, int w) { return record(8, le16(col) + std::string(1, char(w))); }
std::string integer(int col, int row, int v, int format = 0xFF) { return record(13, cellHead(format, col, row) + le16(v)); }
std::string number(int col, int row, double v, int format = 0xFF) {
    return record(14, cellHead(format, col, row) + realBytes(v));
}
std::string label(int col, int row, const std::string& text, int format = 0xFF) {
    return record(15, cellHead(format, col, row) + text + std::string(1, '\0'));
}
std::string formula(int col, int row, double v, int format = 0xFF) {
    const std::string code = "\x01\x00\x00\x00\x80\x03";  // a reference and the end, never read
    return record(16, cellHead(format, col, row) + realBytes(v) + le16(int(code.size())) + code);
}
std::string stringValue(int col, int row, const std::string& text) {
    return record(51, cellHead(0xFF, col, row) + text + std::string(1, '\0'));
}

class WksImportTest : public WorksheetTest<files_test::RecordingBackend> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        backend.answer('y');
    }
    std::string path(const std::string& name) { return scratch.path() + "/" + name; }
    void write(const std::string& name, const std::string& bytes) { files_test::writeAll(path(name + ".wks"), bytes); }
    bool isEmpty(int line, int col) { return !loadAt(line, col).stored; }
    double numberAt(int line, int col, uint16_t expectedFlags = cell_flags::INPUT) {
        EXPECT_EQ(loadAt(line, col).flags, expectedFlags) << "[" << line << "," << col << "]";
        return loadAt(line, col).number;
    }
    std::string textAt(int line, int col) {
        EXPECT_EQ(loadAt(line, col).flags, cell_flags::STRING_INPUT) << "[" << line << "," << col << "]";
        return loadAt(line, col).text.str();
    }
    int cellCount() {
        int count = 0, line = 1, col = 0;
        while (sheet::nextNonEmptyCell(line, col)) ++count;
        return count;
    }
    testing_support::ScratchDir scratch;
};

TEST(WksFormat, TypesBecomeFormatKinds) {
    struct Case {
        int byte;
        int format;  // kind * 16 + decimals
    } cases[] = {
        {0xFF, 0x00},  // default
        {0x02, 0x12},  // fixed, 2 places
        {0x13, 0x23},  // scientific
        {0x22, 0x32},  // currency: dollar
        {0x32, 0x52},  // percent
        {0x41, 0x41},  // comma: commas
        {0x52, 0x02},  // unused types and the special formats: default
        {0x71, 0x01},
        {0x82, 0x12},  // the protection bit is not part of the format
        {0xF9, 0x09},
    };
    for (const Case& c : cases) EXPECT_EQ(interchange::wksFormat(uint8_t(c.byte)), c.format) << c.byte;
}

TEST_F(WksImportTest, ReformMakesTheFilesWorksheet) {
    putNumber(1, 1, 99);
    sheet::setFileName("old");
    write("t", BOF + range(0, 0, 2, 3) + width(0, 15) + width(1, 200) + width(7, 3) +
                   integer(0, 0, -5, 0x22) + number(0, 1, 1.5) + label(1, 0, "'hello") +
                   label(2, 0, "^" + std::string(100, 'x')) + formula(1, 1, 42, 0x32) +
                   stringValue(2, 2, "abc") + record(0x1234, "skipped by its length") + integer(0, 9, 7) +
                   label(5, 0, "'beyond") + label(0, 3, "'ends in blanks  ") + END + integer(2, 3, 8));
    ASSERT_TRUE(interchange::loadWksReform("t"));
    // What the load lost, once after it: cells beyond the range are dropped, long texts cut.
    EXPECT_EQ(backend.messages,
              (std::vector<std::string>{"1 text cut to 72 characters, 1 text lost trailing blanks",
                                        "2 cells beyond the block dropped"}));
    EXPECT_EQ(sheet::header().lineCount, 4);
    EXPECT_EQ(sheet::header().colCount, 3);
    EXPECT_EQ(sheet::columnWidth(1), 15);
    EXPECT_EQ(sheet::columnWidth(2), sheet::MAX_WIDTH);
    EXPECT_EQ(sheet::columnWidth(3), sheet::DEFAULT_WIDTH);
    EXPECT_EQ(sheet::columnStart(2), 15);
    EXPECT_EQ(sheet::columnStart(3), 15 + sheet::MAX_WIDTH);

    EXPECT_EQ(numberAt(1, 1, cell_flags::INPUT | 0x32), -5.0);
    EXPECT_EQ(numberAt(2, 1), 1.5);
    EXPECT_EQ(textAt(1, 2), "hello");
    EXPECT_EQ(textAt(1, 3), std::string(72, 'x'));
    EXPECT_EQ(numberAt(2, 2, cell_flags::INPUT | 0x52), 42.0);  // the formula's value only
    EXPECT_EQ(textAt(3, 3), "abc");                         // a string value has no prefix to drop
    EXPECT_EQ(textAt(4, 1), "ends in blanks");
    EXPECT_EQ(cellCount(), 7);
    EXPECT_TRUE(sheet::header().fileName.empty());
    EXPECT_TRUE(sheet::header().changed);
    EXPECT_TRUE(sheet::nameExists("hello"));
}

// Files that begin with record 0xFF: cell records hold the column, the row and a 16-bit style before
// their value, and labels have no alignment prefix. The range and column-width records are as above.
TEST_F(WksImportTest, FilesThatBeginWithRecordFFReadTheirCells) {
    auto head = [](int col, int row, int style) { return le16(col) + le16(row) + le16(style); };
    const std::string bytes =
        record(0xFF, le16(0x0404)) + range(0, 0, 2, 2) + width(1, 20) + record(13, head(0, 0, 0) + le16(-5)) +
        record(14, head(1, 0, 1) + realBytes(2.5)) + record(16, head(2, 0, 0) + realBytes(7.25) + le16(0)) +
        record(15, head(0, 1, 1) + "Normal" + std::string(1, '\0')) +
        record(15, head(1, 1, 0) + std::string(80, 'y') + std::string(1, '\0')) +
        record(0x5401, std::string(12, '\0')) + record(15, head(2, 2, 0) + "'q") + END;
    write("ff", bytes);
    ASSERT_TRUE(interchange::loadWksReform("ff"));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"1 text cut to 72 characters"});
    EXPECT_EQ(sheet::header().lineCount, 3);
    EXPECT_EQ(sheet::header().colCount, 3);
    EXPECT_EQ(sheet::columnWidth(2), 20);
    EXPECT_EQ(numberAt(1, 1), -5.0);  // the style is no number format
    EXPECT_EQ(numberAt(1, 2), 2.5);
    EXPECT_EQ(numberAt(1, 3), 7.25);
    EXPECT_EQ(textAt(2, 1), "Normal");
    EXPECT_EQ(textAt(2, 2), std::string(72, 'y'));
    EXPECT_EQ(textAt(3, 3), "'q");  // a text without its zero byte, kept whole
    EXPECT_EQ(cellCount(), 6);

    ASSERT_TRUE(sheet::createNewWorksheet());
    ASSERT_TRUE(interchange::loadWksBlock("ff", 2, 2, 3, 40));
    EXPECT_EQ(numberAt(2, 3), 2.5);
    EXPECT_EQ(textAt(3, 2), "Normal");
    EXPECT_TRUE(isEmpty(4, 4));  // beyond the block's last line
    EXPECT_EQ(cellCount(), 5);
}

TEST_F(WksImportTest, ReformSizesTheWorksheetToTheRange) {
    struct Case {
        const char* what;
        int endCol, endRow;
        int lines, cols;  // 0: the old worksheet stays
    } cases[] = {
        {"10 cols by 20 rows", 9, 19, 20, 10},
        {"an empty range", -1, -1, 1, 1},
        {"one col, many lines", 0, 9998, 9999, 1},
        {"too many lines", 0, 9999, 0, 0},
        {"too many cells", 255, 8191, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sheet::createNewWorksheet());
        putNumber(1, 1, 99);
        write("r", BOF + range(0, 0, c.endCol, c.endRow) + integer(0, 0, 1) + END);
        ASSERT_TRUE(interchange::loadWksReform("r"));
        EXPECT_TRUE(backend.messages.empty());
        if (c.lines == 0) {
            EXPECT_EQ(sheet::header().lineCount, 40);
            EXPECT_EQ(sheet::header().colCount, 20);
            EXPECT_EQ(numberAt(1, 1), 99.0);
        } else {
            EXPECT_EQ(sheet::header().lineCount, c.lines);
            EXPECT_EQ(sheet::header().colCount, c.cols);
            EXPECT_EQ(numberAt(1, 1), 1.0);
        }
    }

    // Without a range record there is no new worksheet, and no place for the cells.
    ASSERT_TRUE(sheet::createNewWorksheet());
    write("norange", BOF + integer(0, 0, 1) + label(1, 1, "'a") + END);
    ASSERT_TRUE(interchange::loadWksReform("norange"));
    EXPECT_EQ(sheet::header().lineCount, 40);
    EXPECT_EQ(cellCount(), 0);
}

TEST_F(WksImportTest, BlockFillsOnlyCellsThatTakeInput) {
    putFormula(2, 3, "[1,1]*2");  // keeps its formula
    putNumber(3, 2, 5);            // a number refuses a word
    putText(3, 3, "was text");     // a string takes a number
    putNumber(5, 2, 1, cell_flags::INPUT | 0x12);
    write("b", BOF + range(0, 0, 200, 200) + width(0, 30) + integer(0, 0, 11) + number(1, 0, 2.5) +
                   formula(0, 1, 77) + label(1, 1, "'word") + number(1, 1, 3.25) + label(0, 2, "'abc") +
                   integer(0, 3, 4, 0x22) + label(0, 4, "'12") + label(2, 0, "'beyond") + integer(0, 6, 9) + END);
    // Row 0, col 0 lands on [2,2]; the block ends at [6,3].
    ASSERT_TRUE(interchange::loadWksBlock("b", 2, 2, 6, 3));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"2 cells beyond the block dropped"});
    EXPECT_EQ(sheet::header().lineCount, 40);
    EXPECT_EQ(sheet::columnWidth(2), sheet::DEFAULT_WIDTH);
    EXPECT_EQ(numberAt(2, 2), 11.0);
    EXPECT_TRUE(loadAt(2, 3).flags & cell_flags::FORMULA);
    EXPECT_EQ(numberAt(3, 2), 77.0);  // a formula cell's value
    EXPECT_EQ(numberAt(3, 3), 3.25);  // the word went in, then the number over it
    EXPECT_EQ(textAt(4, 2), "abc");
    EXPECT_EQ(numberAt(5, 2, cell_flags::INPUT | 0x12), 4.0);  // the cell keeps its own format
    EXPECT_EQ(textAt(6, 2), "12");                         // a label stays a text
    EXPECT_TRUE(isEmpty(2, 4));
    EXPECT_TRUE(isEmpty(8, 2));
    EXPECT_TRUE(sheet::header().changed);
}

// A formula whose value is a text is a formula record followed by a string record for the same cell:
// the cell takes the text as it would a label's, and a formula record followed by anything else brings
// its number.
TEST_F(WksImportTest, BlockTakesTheTextOfAStringFormula) {
    const double textValue = std::nan("");
    putNumber(1, 2, 5);  // a number refuses the text
    write("s", BOF + formula(0, 0, textValue) + stringValue(0, 0, "abc") + formula(1, 0, textValue) +
                   stringValue(1, 0, "xyz") + formula(0, 1, 8) + stringValue(1, 1, "other") + formula(0, 2, 9));
    ASSERT_TRUE(interchange::loadWksBlock("s", 1, 1, 40, 20));
    EXPECT_EQ(textAt(1, 1), "abc");
    EXPECT_EQ(numberAt(1, 2), 5.0);
    EXPECT_EQ(numberAt(2, 1), 8.0);
    EXPECT_EQ(textAt(2, 2), "other");
    EXPECT_EQ(numberAt(3, 1), 9.0);  // held until the file ended
    EXPECT_EQ(cellCount(), 5);
}

TEST_F(WksImportTest, DamagedFilesStopQuietlyKeepingWhatWasRead) {
    const std::string good = BOF + range(0, 0, 3, 3) + integer(0, 0, 1) + label(1, 0, "'a");
    struct Case {
        const char* what;
        std::string bytes;
        int cells;  // stored by the reform
    } cases[] = {
        {"no end record", good, 2},
        {"range record cut short", BOF + record(6, le16(0) + le16(0) + le16(3)), 0},
        {"cut inside a cell", good + integer(0, 1, 5).substr(0, 7), 2},
        {"a length beyond the end", good + le16(14) + le16(60000) + cellHead(0xFF, 0, 2), 2},
        {"cells too short for their fields",
         good + record(13, cellHead(0xFF, 0, 2)) + record(14, cellHead(0xFF, 1, 2) + "\x01") +
             record(16, std::string(4, '\0')) + record(15, "") + record(8, "\x01") + integer(2, 2, 3) + END, 3},
        {"a label without its zero byte", good + record(15, cellHead(0xFF, 2, 2) + "'xyz") + END, 3},
        // Another program's records share a low byte with an end and a range record: passed over.
        {"a record whose low byte is an end record's", good + record(0x5401, "") + integer(2, 2, 3), 3},
        {"a record whose low byte is a range record's",
         good + integer(2, 2, 3) + record(0x5406, le16(0) + le16(0) + le16(0) + le16(0)) + END, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sheet::createNewWorksheet());
        backend.messages.clear();
        write("bad", c.bytes);
        ASSERT_TRUE(interchange::loadWksReform("bad"));
        EXPECT_TRUE(backend.messages.empty());
        EXPECT_EQ(cellCount(), c.cells);
    }

    // A file that does not begin as a worksheet file does is another kind of file: refused at once, with
    // the worksheet as it was (a file of zeros, of any length, is one such).
    const Case others[] = {
        {"empty file", "", 0},
        {"half a record head", std::string("\x06\x00\x08", 3), 0},
        {"no beginning record", range(0, 0, 3, 3) + integer(0, 0, 1) + END, 0},
        {"zeros", std::string(4096, '\0'), 0},
        {"a beginning record of another length", record(0, "") + good, 0},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sheet::createNewWorksheet());
        putNumber(1, 1, 7);
        backend.messages.clear();
        write("bad", c.bytes);
        EXPECT_FALSE(interchange::loadWksReform("bad"));
        EXPECT_FALSE(interchange::loadWksBlock("bad", 1, 1, 40, 20));
        EXPECT_EQ(backend.messages,
                  (std::vector<std::string>{"not a .wks file: bad.wks", "not a .wks file: bad.wks"}));
        EXPECT_EQ(cellCount(), 1);
    }

    ASSERT_TRUE(sheet::createNewWorksheet());
    write("nozero", good + record(15, cellHead(0xFF, 2, 2) + "'xyz"));
    ASSERT_TRUE(interchange::loadWksReform("nozero"));
    EXPECT_EQ(textAt(3, 3), "xyz");
}

TEST_F(WksImportTest, AMissingFileChangesNothing) {
    putNumber(1, 1, 3);
    EXPECT_FALSE(interchange::loadWksReform("none"));
    EXPECT_FALSE(interchange::loadWksBlock("none", 1, 1, 40, 20));
    EXPECT_EQ(backend.messages, (std::vector<std::string>{"file not found: none.wks", "file not found: none.wks"}));
    EXPECT_EQ(numberAt(1, 1), 3.0);
    EXPECT_EQ(sheet::header().lineCount, 40);
}

class WksLowMemoryTest : public WorksheetTest<files_test::RecordingBackend> {
protected:
    WksLowMemoryTest() : WorksheetTest(size_t(512) << 10) {}
    testing_support::ScratchDir scratch;
};

TEST_F(WksLowMemoryTest, TheImportStopsWhenMemoryRunsLow) {
    backend.answer('y');
    std::string bytes = BOF + range(0, 0, 0, 9998);
    for (int row = 0; row < 9999; ++row) bytes += label(0, row, "'" + std::to_string(row) + std::string(60, '-'));
    files_test::writeAll(scratch.path() + "/many.wks", bytes + END);
    ASSERT_TRUE(interchange::loadWksReform(scratch.path() + "/many"));
    EXPECT_TRUE(arena::memoryLow());
    EXPECT_EQ(backend.messages, std::vector<std::string>{"out of memory, save and reload"});
    EXPECT_EQ(sheet::header().lineCount, 9999);
    int line = 1, col = 0, count = 0;
    while (sheet::nextNonEmptyCell(line, col)) ++count;
    EXPECT_GT(count, 100);
    EXPECT_LT(count, 9999);
    EXPECT_EQ(loadAt(1, 1).text.str(), "0" + std::string(60, '-'));
}

// Damage of every kind (a smoke test: the .wks fuzz target goes much further): each load reads what it
// can, never lands a cell outside its area, and never makes a worksheet larger than one may be.
TEST_F(WksImportTest, MutatedFilesNeverLeaveTheirArea) {
    const std::string good = BOF + range(0, 0, 3, 4) + width(1, 12) + integer(0, 0, 1, 0x22) + number(1, 1, 2.5) +
                             label(2, 2, "'text") + formula(3, 3, 9) + stringValue(3, 3, "s") + END;
    std::mt19937 rng(8202);
    for (int round = 0; round < 300; ++round) {
        std::string s = good;
        int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits && !s.empty(); ++e) {
            size_t at = rng() % s.size();
            switch (rng() % 5) {
                case 0: s[at] = char(rng()); break;
                case 1: s[at] = char(s[at] ^ (1 << (rng() % 8))); break;
                case 2: s.resize(at); break;
                case 3: s.insert(at, 1, char(rng())); break;
                default: s.erase(at, 1 + rng() % 8); break;
            }
        }
        write("m", s);
        arena::markLow();
        ASSERT_TRUE(sheet::createNewWorksheet());
        backend.messages.clear();
        bool reform = round % 2 == 0;
        // A mutation of the beginning record makes it another kind of file, refused as such.
        bool worksheetFile = s.size() >= BOF.size() && s.compare(0, 4, BOF, 0, 4) == 0;
        if (reform) {
            ASSERT_EQ(interchange::loadWksReform("m"), worksheetFile) << round;
            ASSERT_LE(int32_t(sheet::header().lineCount) * sheet::header().colCount, 65535) << round;
        } else {
            ASSERT_EQ(interchange::loadWksBlock("m", 3, 3, 5, 6), worksheetFile) << round;
            ASSERT_EQ(sheet::header().lineCount, 40) << round;
        }
        // A worksheet file may be reported for what its load lost, another kind of file is refused.
        if (!worksheetFile) {
            EXPECT_EQ(backend.messages.size(), 1u) << round;
        }
        for (const std::string& m : backend.messages)
            EXPECT_EQ(m.rfind("not a .wks file", 0) == 0, !worksheetFile) << round << ": " << m;
        int line = 1, col = 0;
        while (sheet::nextNonEmptyCell(line, col)) {
            ASSERT_TRUE(line <= sheet::header().lineCount && col <= sheet::header().colCount) << round;
            if (!reform) {
                ASSERT_TRUE(line >= 3 && line <= 5 && col >= 3 && col <= 6) << round;
            }
        }
        for (int c = 1; c <= sheet::header().colCount; ++c) {
            ASSERT_TRUE(sheet::columnWidth(c) >= 1 && sheet::columnWidth(c) <= sheet::MAX_WIDTH) << round;
        }
        arena::releaseLow();
    }
}

// Other programs' files, read where they stand.
TEST_F(WksImportTest, OtherProgramsFiles) {
    const std::string samples = PLEXO_SOURCE_DIR "/../shared/samples/wks/";
    if (!std::filesystem::is_directory(samples)) GTEST_SKIP() << "no sample folder at " << samples;

    // Labels, integers and formulas with their values.
    ASSERT_TRUE(interchange::loadWksReform(samples + "testLotus123"));
    EXPECT_TRUE(backend.messages.empty());
    EXPECT_EQ(sheet::header().lineCount, 11);
    EXPECT_EQ(sheet::header().colCount, 3);
    EXPECT_EQ(cellCount(), 33);
    EXPECT_EQ(textAt(1, 1), "X");
    EXPECT_EQ(textAt(1, 3), "Z");
    EXPECT_EQ(numberAt(2, 1), 1.0);
    EXPECT_EQ(numberAt(4, 3), 24.0);
    EXPECT_EQ(numberAt(11, 3), 10.0);

    // A range record longer than its four words; a number of the special format 0xF9.
    ASSERT_TRUE(interchange::loadWksReform(samples + "write_L1"));
    EXPECT_EQ(sheet::header().lineCount, 4);
    EXPECT_EQ(sheet::header().colCount, 4);
    EXPECT_EQ(numberAt(3, 3, cell_flags::INPUT | 0x09), 41689.0);
    EXPECT_DOUBLE_EQ(numberAt(3, 4), 0.3);
    EXPECT_EQ(textAt(2, 4), "sheetjs");
    EXPECT_EQ(textAt(4, 3), "qux");
    EXPECT_EQ(cellCount(), 12);

    // Blank cells are skipped; a label keeps its line end.
    ASSERT_TRUE(interchange::loadWksReform(samples + "crlfq9"));
    EXPECT_EQ(sheet::header().lineCount, 32);
    EXPECT_EQ(textAt(2, 2), "abc\r\ndef");
    EXPECT_EQ(cellCount(), 5);

    // Release-2 files are not .wks files; copied under that extension, their cells read all the same.
    ASSERT_TRUE(sheet::createNewWorksheet());
    EXPECT_FALSE(interchange::loadWksBlock(samples + "CRLFR9", 1, 1, 40, 20));
    ASSERT_EQ(backend.messages.size(), 1u);
    EXPECT_EQ(backend.messages[0].substr(0, 16), "file not found: ");
    std::filesystem::copy_file(samples + "CRLFR9.WK1", path("r2.wks"));
    ASSERT_TRUE(interchange::loadWksReform("r2"));
    EXPECT_EQ(textAt(1, 2), "abcdef");
    EXPECT_EQ(textAt(2, 2), "abcdef");  // the string record after the formula: all of its text
    std::filesystem::copy_file(samples + "testLotus123.wk1", path("big.wks"));
    ASSERT_TRUE(interchange::loadWksReform("big"));
    EXPECT_EQ(sheet::header().lineCount, 85);
    EXPECT_EQ(sheet::header().colCount, 15);
    EXPECT_EQ(sheet::columnWidth(2), 12);
    EXPECT_EQ(textAt(1, 15), "KSAV");
    EXPECT_EQ(numberAt(3, 1, cell_flags::INPUT | 0x10), 4001.0);
}

using WksSession = files_test::ScratchDir;

TEST_F(WksSession, BlockAndReformThroughTheMenus) {
    console::resetFilePrompt();
    files_test::writeAll(dir + "/s.wks", BOF + range(0, 0, 1, 2) + width(0, 12) + integer(0, 0, 12) +
                                             label(1, 0, "'abc") + integer(0, 2, 3) + END);
    Session s;
    s.type("1 '7' D H");
    s.type("2 1 4");
    EXPECT_EQ(s.row(24).substr(0, 14), "LOAD .WKS FILE");
    EXPECT_EQ(s.row(25).substr(0, 16), " 1block  2reform");
    s.type("1");
    EXPECT_EQ(s.row(25).substr(0, 31), "load .WKS file: ???, into block");
    // Into [1,1]..[1,2]: the file's second and third rows are dropped (said after the load), the
    // worksheet keeps its layout.
    s.type("'s' T T R /");
    EXPECT_EQ(s.text(24, 1, 31), "1 cell beyond the block dropped");
    s.type("' '");
    EXPECT_EQ(s.text(2, 1, 22), "1        12 abc       ");
    EXPECT_EQ(s.text(4, 1, 22), "3                     ");
    EXPECT_EQ(s.bells(), 1);  // the report's

    // Reform asks to give up the changes first, then offers the name just used.
    const std::string question = "Do you want to ignore changes to worksheet? - Press Y/N.";
    s.type("2 1 4 2");
    EXPECT_EQ(s.text(24, 1, int(question.size())), question);
    s.type("'y'");
    EXPECT_EQ(s.row(25).substr(0, 42), "reformat worksheet and load .WKS file: s  ");
    s.type("/");
    // Three lines of two cols, the first 12 wide.
    EXPECT_EQ(s.text(2, 1, 27), "1           12 abc         ");
    EXPECT_EQ(s.text(4, 1, 27), "3            3             ");
    EXPECT_EQ(s.text(5, 1, 4), "    ");
    EXPECT_EQ(s.bells(), 1);

    // The imported worksheet is not saved anywhere yet: a second reform asks again, and no keeps it.
    s.type("2 1 4 2");
    EXPECT_EQ(s.text(24, 1, int(question.size())), question);
    s.type("'n'");
    EXPECT_EQ(s.text(2, 1, 27), "1           12 abc         ");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
}

}  // namespace
