// Text and dBase files: the bytes of saved text files, loading positional and comma-delimited files,
// dBase files made here and by other programs, damaged input, the raw-record preview with the record
// processing, and the menu items.
#include "interchange/text_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/cell_flags.h"
#include "console/prompt.h"
#include "files/file_fixture.h"
#include "sheet/number_format.h"
#include "sheet/worksheet.h"
#include "support/cells.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;

std::string word(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string longWord(uint32_t v) { return word(v & 0xFFFF) + word(v >> 16); }

// A dBase file of the common layout: version 3, header of 33 bytes plus 32 per field (the field
// descriptors are not read and are left as zeros), then the records.
std::string dbaseFile(const std::vector<std::string>& records, unsigned recordLength, uint32_t count,
                      unsigned fields = 1) {
    unsigned headerLength = 33 + 32 * fields;
    std::string out;
    out += char(3);
    out += std::string("\x7a\x0c\x16", 3);
    out += longWord(count);
    out += word(headerLength);
    out += word(recordLength);
    out.resize(headerLength, '\0');
    out.back() = '\x0d';
    for (const std::string& r : records) out += r;
    out += '\x1a';
    return out;
}

class TextFilesTest : public WorksheetTest<files_test::RecordingBackend> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        backend.answer('y');
        sheet::setFileKind('T');
    }
    void TearDown() override {
        sheet::setRecordPreview(false);
        WorksheetTest::TearDown();
    }
    std::string path(const std::string& name) { return scratch.path() + "/" + name; }
    bool load(char kind, const std::string& name, int l1, int c1, int l2, int c2) {
        sheet::setFileKind(kind);
        return sheet::loadText(name, l1, c1, l2, c2);
    }
    // The records a file yields, each cut to its first n characters with trailing blanks removed.
    std::vector<std::string> records(char kind, const std::string& name, size_t n = 12) {
        sheet::setFileKind(kind);
        std::vector<std::string> out;
        if (!sheet::openRecords(name)) return out;
        while (sheet::readRecord()) {
            EXPECT_EQ(sheet::currentRecord().size(), size_t(sheet::RECORD_SIZE));
            std::string r = sheet::currentRecord().substr(0, n);
            while (!r.empty() && r.back() == ' ') r.pop_back();
            out.push_back(r);
        }
        sheet::closeRecords();
        return out;
    }
    testing_support::ScratchDir scratch;
};

TEST_F(TextFilesTest, SavesPositionalAndCommaLines) {
    putNumber(1, 1, 12);
    putText(1, 2, "a text that runs on");  // over the empty (1,3)
    putNumber(2, 1, 1234, cell_flags::INPUT | sheet::makeFormat(sheet::FORMAT_COMMAS, 0));
    putFormula(2, 2, "[1,1]*2");
    putText(2, 3, "x");
    putNumber(9, 9, 5);  // outside the block

    sheet::setFileKind('T');
    ASSERT_TRUE(sheet::saveText("p", 1, 1, 3, 3));
    EXPECT_EQ(files_test::readAll(path("p.txt")),
              "      12 a text that runs on\r\n"
              "   1,234       24 x\r\n"
              "\r\n\x1a");

    // Numbers as shown, leading blanks included; texts and empty cells quoted.
    sheet::setFileKind('C');
    ASSERT_TRUE(sheet::saveText("c", 1, 1, 3, 3));
    EXPECT_EQ(files_test::readAll(path("c.cma")),
              "      12,\"a text that runs on\",\"\"\r\n"
              "\"   1,234 \",      24,\"x\"\r\n"
              "\"\",\"\",\"\"\r\n\x1a");
    EXPECT_TRUE(backend.messages.empty());

    // Read back, a number shown with a thousands separator is one field (quoted when saved).
    ASSERT_TRUE(sheet::createNewWorksheet());
    ASSERT_TRUE(load('C', "c", 1, 1, 3, 4));
    EXPECT_EQ(stringAt(1, 1), "      12");
    EXPECT_EQ(stringAt(1, 2), "a text th");
    EXPECT_EQ(stringAt(2, 1), "   1,234");
    EXPECT_EQ(stringAt(2, 2), "      24");
    EXPECT_EQ(stringAt(2, 3), "x");
    EXPECT_TRUE(emptyAt(2, 4));
    EXPECT_TRUE(emptyAt(3, 1));
}

// Texts with double quotes, commas and line ends, numbers with separators and numbers too wide for
// their cols: each cell is one field of one line, and reads back equal (a line end as one blank).
TEST_F(TextFilesTest, EveryCellReadsBackAsItsOwnField) {
    putText(1, 1, "say \"hi\", then go");
    putText(1, 2, "two\r\nlines");
    putNumber(1, 3, 1234567, cell_flags::INPUT | sheet::makeFormat(sheet::FORMAT_COMMAS, 0));
    putNumber(1, 4, 12.5, cell_flags::INPUT | sheet::makeFormat(sheet::FORMAT_FIXED, 1));
    putNumber(2, 1, 1e12, cell_flags::INPUT | sheet::makeFormat(sheet::FORMAT_FIXED, 2));
    putText(2, 2, "a\rb");
    putText(2, 3, "c\nd");
    putText(2, 4, "\"");

    sheet::setFileKind('C');
    ASSERT_TRUE(sheet::saveText("q", 1, 1, 2, 4));
    EXPECT_EQ(files_test::readAll(path("q.cma")),
              "\"say \"\"hi\"\", then go\",\"two lines\",\"1,234,567\",    12.5\r\n"
              "1000000000000.00,\"a b\",\"c d\",\"\"\"\"\r\n\x1a");
    // Positional: each line end one blank, the cols at their places.
    sheet::setFileKind('T');
    ASSERT_TRUE(sheet::saveText("q", 1, 2, 2, 4));
    EXPECT_EQ(files_test::readAll(path("q.txt")),
              "two lines*********    12.5\r\n"
              "a b      c d      \"\r\n\x1a");

    ASSERT_TRUE(sheet::createNewWorksheet());
    sheet::setWidths(1, 4, 20);
    putNumber(1, 4, 0);  // number cells take the numbers back
    putNumber(2, 1, 0);
    ASSERT_TRUE(load('C', "q", 1, 1, 2, 4));
    EXPECT_EQ(stringAt(1, 1), "say \"hi\", then go");
    EXPECT_EQ(stringAt(1, 2), "two lines");
    EXPECT_EQ(stringAt(1, 3), "1,234,567");
    EXPECT_EQ(numberAt(1, 4), 12.5);
    EXPECT_EQ(numberAt(2, 1), 1e12);
    EXPECT_EQ(stringAt(2, 2), "a b");
    EXPECT_EQ(stringAt(2, 3), "c d");
    EXPECT_EQ(stringAt(2, 4), "\"");
    EXPECT_TRUE(backend.messages.empty());
}

// A number too wide for any col goes out with all its digits; the load of the file's own size (a comma
// file is read as CSV) takes it back exactly.
TEST_F(TextFilesTest, ACommaFileReadsBackWholeIntoAWorksheetOfItsSize) {
    putNumber(1, 1, 1e300);
    putNumber(1, 2, -1.7976931348623157e308);
    putText(1, 3, "x");
    sheet::setFileKind('C');
    putText(2, 1, "y");
    ASSERT_TRUE(sheet::saveText("w", 1, 1, 2, 3));
    ASSERT_TRUE(sheet::loadTextReform("w"));
    // The Ctrl-Z after the last line ends the file: no line of its own.
    EXPECT_EQ(sheet::header().lineCount, 2);
    EXPECT_TRUE(emptyAt(3, 1));
    EXPECT_EQ(stringAt(2, 1), "y");
    EXPECT_EQ(numberAt(1, 1), 1e300);
    EXPECT_EQ(numberAt(1, 2), -1.7976931348623157e308);
    EXPECT_EQ(stringAt(1, 3), "x");
    EXPECT_TRUE(backend.messages.empty());
}

TEST_F(TextFilesTest, SavingOverAFileAsksAndNoKeepsIt) {
    files_test::writeAll(path("t.txt"), "old");
    backend.answer('n');
    EXPECT_FALSE(sheet::saveText("t", 1, 1, 1, 1));
    EXPECT_EQ(files_test::readAll(path("t.txt")), "old");
    ASSERT_EQ(backend.messages.size(), 1u);
    EXPECT_EQ(backend.messages[0], "Do you want to update file: t.txt? - Press Y/N.");
}

TEST_F(TextFilesTest, CommaLineStopsBeforeReachingItsLimit) {
    std::string text(70, 'x');
    for (int c = 1; c <= 20; ++c) sheet::setWidths(c, c, 72);
    for (int c = 1; c <= 20; ++c) putText(1, c, text);
    sheet::setFileKind('C');
    ASSERT_TRUE(sheet::saveText("w", 1, 1, 1, 20));
    std::string bytes = files_test::readAll(path("w.cma"));
    // Each field takes 73 characters with its comma: 28 fit below 2046, the line has 20.
    std::string field = "\"" + text + "\"";
    std::string line;
    for (int c = 1; c <= 20; ++c) line += (c > 1 ? "," : "") + field;
    EXPECT_EQ(bytes, line + "\r\n\x1a");
    EXPECT_LT(line.size(), 2046u);
}

TEST_F(TextFilesTest, PositionalLoadCutsRecordsByColWidths) {
    sheet::setWidths(2, 2, 4);
    putNumber(2, 1, 5);                 // a number cell takes only numbers
    putText(2, 2, "old");               // a string cell takes any text
    putFormula(3, 1, "[2,1]+1");        // formulas are never touched
    putNumber(1, 4, 99, 0);  // no input
    putText(2, 4, "kept");              // beyond the end of a short record
    files_test::writeAll(path("f.txt"),
                         "   left  abcd  tail   kept\r\n"
                         "   17    new\n"
                         "12345678912345\r\n"
                         "beyond the block\r\n");
    ASSERT_TRUE(load('T', "f", 1, 1, 3, 4));
    EXPECT_EQ(stringAt(1, 1), "   left");       // leading blanks kept, trailing ones dropped
    EXPECT_EQ(stringAt(1, 2), "abcd");
    EXPECT_EQ(stringAt(1, 3), "  tail");
    EXPECT_EQ(numberAt(1, 4), 99);
    EXPECT_EQ(numberAt(2, 1), 17);
    EXPECT_EQ(stringAt(2, 2), "new");
    EXPECT_TRUE(emptyAt(2, 3));              // the record has only blanks there
    EXPECT_EQ(stringAt(2, 4), "kept");         // the record ends before the col
    EXPECT_TRUE(loadAt(3, 1).flags & cell_flags::FORMULA);
    EXPECT_EQ(stringAt(3, 2), "1234");
    EXPECT_EQ(stringAt(3, 3), "5");            // the record fills only the cols it reaches
    EXPECT_TRUE(emptyAt(3, 4));
    EXPECT_TRUE(emptyAt(4, 1));              // below the block

    // A number cell refuses text: it keeps its number.
    files_test::writeAll(path("g.txt"), "\r\nabc\r\n");
    ASSERT_TRUE(load('T', "g", 1, 1, 2, 1));
    EXPECT_EQ(numberAt(2, 1), 17);
}

TEST_F(TextFilesTest, CommaFieldsGoToTheirCols) {
    struct Case {
        const char* line;
        std::vector<std::string> cells;  // cols 1..3
    } cases[] = {
        {"\"a,b\",12", {"a,b", "12", ""}},
        {"one,,three", {"one", "", "three"}},
        {"a very long field,b", {"a very lo", "b", ""}},  // cut by its col
        {"a very long field,,c", {"a very lo", "", "c"}},
        {"x,a very long field", {"x", "a very lo", ""}},       // the last field is cut at its col too
        {"\"unclosed,quote,x", {"unclosed,", "", ""}},         // one quoted field to the end
        {"\"a\"\"b\",\"\"\"\"\"\",x", {"a\"b", "\"\"", "x"}},  // a doubled quote inside quotes is one quote
        {"\"\",\"\"\"q\"", {"", "\"q", ""}},
        {"", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(sheet::createNewWorksheet());
        files_test::writeAll(path("c.cma"), std::string(c.line) + "\r\n");
        ASSERT_TRUE(load('C', "c", 1, 1, 1, 3));
        for (int col = 1; col <= 3; ++col) {
            if (c.cells[size_t(col - 1)].empty()) EXPECT_TRUE(emptyAt(1, col)) << col;
            else EXPECT_EQ(stringAt(1, col), c.cells[size_t(col - 1)]) << col;
        }
    }

    // A line of fewer fields leaves the cols after its last field as they are; an empty field is a
    // field, and empties its col.
    ASSERT_TRUE(sheet::createNewWorksheet());
    for (int col = 1; col <= 3; ++col) putText(1, col, "old");
    for (int col = 1; col <= 3; ++col) putText(2, col, "old");
    files_test::writeAll(path("s.cma"), "new\r\nnew,\r\n");
    ASSERT_TRUE(load('C', "s", 1, 1, 2, 3));
    EXPECT_EQ(stringAt(1, 1), "new");
    EXPECT_EQ(stringAt(1, 2), "old");
    EXPECT_EQ(stringAt(2, 1), "new");
    EXPECT_EQ(stringAt(2, 2), "");
    EXPECT_EQ(stringAt(2, 3), "old");

    // Fields beyond the last col are dropped.
    ASSERT_TRUE(sheet::createWorksheet(5, 2));
    std::string positions = sheet::commaFieldsToPositions("a,b,c,d");
    EXPECT_EQ(positions.size(), size_t(sheet::RECORD_SIZE));
    EXPECT_EQ(positions.substr(0, 19), std::string("a        b         "));
}

TEST_F(TextFilesTest, DamagedAndUnusualTextFiles) {
    // A Ctrl-Z ends the file; a last line without a line end counts.
    files_test::writeAll(path("z.txt"), "one\r\ntwo\r\n\x1athree\r\n");
    EXPECT_EQ(records('T', "z"), (std::vector<std::string>{"one", "two"}));
    files_test::writeAll(path("n.txt"), "one\ntwo");
    EXPECT_EQ(records('T', "n"), (std::vector<std::string>{"one", "two"}));
    // A line longer than a record ends the reading there.
    files_test::writeAll(path("l.txt"), "first\r\n" + std::string(3000, 'x') + "\r\nlast\r\n");
    EXPECT_EQ(records('T', "l"), (std::vector<std::string>{"first"}));
    // A line of exactly a record's length is read whole.
    files_test::writeAll(path("e.txt"), std::string(2048, 'y') + "\r\nnext\r\n");
    EXPECT_EQ(records('T', "e", 2048).size(), 2u);
    // Binary bytes are taken as they are.
    files_test::writeAll(path("b.txt"), std::string("a\0b\xff", 4));
    EXPECT_EQ(records('T', "b"), (std::vector<std::string>{std::string("a\0b\xff", 4)}));
    EXPECT_TRUE(backend.messages.empty());

    // A missing file is reported and nothing changes.
    EXPECT_FALSE(load('T', "absent", 1, 1, 5, 5));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"file not found: absent.txt"});
    EXPECT_TRUE(emptyAt(1, 1));
}

// The layout of a file larger than a worksheet is known as soon as it passes a worksheet's 9999 lines:
// the rest (of a file that may be gigabytes) is not read only to be refused.
TEST_F(TextFilesTest, TheLayoutOfAHugeFileStopsPastAWorksheetsLines) {
    std::string text;
    for (int k = 0; k < 20000; ++k) text += "x\r\n";
    files_test::writeAll(path("huge.txt"), text);
    int count = 0;
    std::vector<int> widths;
    ASSERT_TRUE(sheet::recordLayout("huge", count, widths));
    EXPECT_EQ(count, 10000);
    files_test::writeAll(path("full.txt"), text.substr(0, 3 * 9999));
    ASSERT_TRUE(sheet::recordLayout("full", count, widths));
    EXPECT_EQ(count, 9999);
    // The refusal does not give the count where it stopped for the file's size.
    sheet::setFileKind('T');
    EXPECT_FALSE(sheet::loadTextReform("huge"));
    EXPECT_EQ(backend.messages,
              std::vector<std::string>{"over 9,999 lines x 1 col; a worksheet holds 9,999 lines"});
}

TEST_F(TextFilesTest, DbaseRecordsSkipDeletedOnes) {
    files_test::writeAll(path("d.dbf"), dbaseFile({" Alice   10", "*Bob     20", " Carol   30"}, 11, 3));
    ASSERT_TRUE(load('B', "d", 1, 1, 10, 2));
    EXPECT_EQ(stringAt(1, 1), " Alice");
    EXPECT_EQ(stringAt(1, 2), "10");
    EXPECT_EQ(stringAt(2, 1), " Carol");
    EXPECT_EQ(stringAt(2, 2), "30");
    EXPECT_TRUE(emptyAt(3, 1));

    // dBase II: count, date, record length, records at 521.
    std::string old;
    old += char(2);
    old += word(2);
    old += std::string(3, '\0');
    old += word(6);
    old.resize(521, '\0');
    old += " one   two  ";
    old += char(0x1a);
    files_test::writeAll(path("two.dbf"), old);
    EXPECT_EQ(records('B', "two"), (std::vector<std::string>{" one", " two"}));
    EXPECT_TRUE(backend.messages.empty());
}

TEST_F(TextFilesTest, DamagedDbaseFiles) {
    // Records longer than a line are refused and nothing is loaded.
    files_test::writeAll(path("big.dbf"), dbaseFile({std::string(2049, 'x')}, 2049, 1));
    EXPECT_FALSE(load('B', "big", 1, 1, 5, 5));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"record size too big"});
    EXPECT_TRUE(emptyAt(1, 1));
    backend.messages.clear();
    // 2048 is still taken.
    files_test::writeAll(path("max.dbf"), dbaseFile({" " + std::string(2047, 'm')}, 2048, 1));
    EXPECT_EQ(records('B', "max"), (std::vector<std::string>{" mmmmmmmmmmm"}));

    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> expected;
    } cases[] = {
        // A count far beyond the records that are there: the file's end ends the reading, the
        // partial record included.
        {"count too big", dbaseFile({" a   ", " b   ", " c"}, 5, 0xFFFFFFFFu), {" a", " b"}},
        {"header cut short", std::string("\x03\x7a\x0c", 3), {}},
        {"records start beyond the file", dbaseFile({}, 5, 3, 200).substr(0, 40), {}},
        {"record length 0", dbaseFile({}, 0, 0xFFFFFFFFu), {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files_test::writeAll(path("bad.dbf"), c.bytes);
        EXPECT_EQ(records('B', "bad"), c.expected);
    }
    EXPECT_TRUE(backend.messages.empty());
}

TEST_F(TextFilesTest, DbaseFilesOfOtherPrograms) {
    const std::string samples = PLEXO_SOURCE_DIR "/../shared/samples/dbf/";
    if (!std::filesystem::exists(samples)) GTEST_SKIP() << "no sample files at " << samples;
    struct Sample {
        const char* file;
        size_t records;     // those not marked deleted
        std::string first;  // the first record's first 6 characters, trailing blanks removed
    } samplesRead[] = {
        {"cp1251", 4, "    1?"},
        {"d11", 4, " test1"},
        {"dbase_02", 9, "   2St"},
        {"dbase_03", 14, " 05071"},
        {"dbase_31", 77, std::string(" \x01\0\0\0C", 6)},
        {"dbase_83", 67, ""},
        {"dbase_8b", 10, " One"},
        {"dbase_8c", 10,
         std::string(" \x80\0\0\x01"
                     "C",
                     6)},
        {"people", 2, " Alice"},
        {"polygon", 1, ""},
        {"testDBF", 20, " Whan"},
        {"vfp3", 3, " test1"},
        {"wps-write", 3, " TRUE"},
    };
    for (const Sample& s : samplesRead) {
        SCOPED_TRACE(s.file);
        std::vector<std::string> got = records('B', samples + s.file, 6);
        ASSERT_EQ(got.size(), s.records);
        EXPECT_EQ(got[0], s.first);
    }
    EXPECT_TRUE(backend.messages.empty());

    // Its records of 3907 bytes do not fit a line.
    EXPECT_FALSE(load('B', samples + "dbase_30", 1, 1, 40, 20));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"record size too big"});

    // The deleted record of people is not loaded; the deletion byte comes first in each line.
    ASSERT_TRUE(sheet::createNewWorksheet());
    sheet::setWidths(1, 1, 17);
    ASSERT_TRUE(load('B', samples + "people", 1, 1, 40, 2));
    EXPECT_EQ(stringAt(1, 1), " Alice");
    EXPECT_EQ(stringAt(1, 2), "19870301");  // an empty cell takes the text as a string
    EXPECT_EQ(stringAt(2, 1), " Bob");
    EXPECT_TRUE(emptyAt(3, 1));
}

TEST_F(TextFilesTest, PreviewShowsTheRecordInLineOne) {
    putText(1, 1, "under");
    putNumber(1, 2, 6);
    putNumber(2, 1, 3);
    files_test::writeAll(path("r.txt"), "first    second\r\n");
    sheet::setFileKind('T');
    ASSERT_TRUE(sheet::openRecords("r"));
    ASSERT_TRUE(sheet::readRecord());
    sheet::closeRecords();
    sheet::setRecordPreview(true);
    EXPECT_EQ(loadAt(1, 2).flags, cell_flags::STRING);
    EXPECT_EQ(loadAt(1, 2).text.str(), "second   ");
    EXPECT_EQ(loadAt(1, 1).text.str(), "first    ");
    EXPECT_EQ(numberAt(2, 1), 3);  // other lines read as they stand
    // Block functions see the record's slices as texts, whatever the cells under them hold.
    putFormula(3, 1, "cnt([1,1]:[2,2])+sum([1,1]:[2,2])*10");
    evaluateAt(3, 1);
    sheet::setRecordPreview(false);
    EXPECT_EQ(valueAt(3, 1), 1 + 30);
    evaluateAt(3, 1);
    EXPECT_EQ(valueAt(3, 1), 2 + 90);
    // A col that ends beyond the record reads as it stands.
    ASSERT_TRUE(sheet::createWorksheet(5, 40));
    sheet::setWidths(1, 40, 72);
    putText(1, 28, "near");
    putText(1, 29, "far");  // ends at 2088
    sheet::setRecordPreview(true);
    EXPECT_EQ(loadAt(1, 28).text.str(), std::string(72, ' '));
    EXPECT_EQ(loadAt(1, 29).text.str(), "far");
    sheet::setRecordPreview(false);
    EXPECT_EQ(loadAt(1, 29).text.str(), "far");
}

TEST_F(TextFilesTest, ProcessingRecalculatesForEachRecord) {
    // (2,1) takes the text of line 1 under col 1.
    putFormula(2, 1, "@[1,1]");
    files_test::writeAll(path("r.cma"), "one,1\r\ntwo,2\r\nthree,3\r\n");
    sheet::setFileKind('C');
    ASSERT_TRUE(sheet::processRecords("r"));
    EXPECT_FALSE(sheet::recordPreview().rawRecordPreview);
    std::string shown = loadAt(2, 1).text.str();
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(shown, "three");
    EXPECT_TRUE(backend.messages.empty());

    EXPECT_FALSE(sheet::processRecords("absent"));
    EXPECT_FALSE(sheet::recordPreview().rawRecordPreview);
}

TEST_F(TextFilesTest, ProcessingStopsOnlyWhenEscIsConfirmed) {
    putFormula(2, 1, "@[1,1]");
    files_test::writeAll(path("r.txt"), "one\r\ntwo\r\n");
    sheet::setFileKind('T');
    struct Case {
        console::BiosKey waiting;
        char answer;
        const char* shown;  // (2,1) afterwards
    } cases[] = {
        {console::BiosKey{0x01, 0x1B}, 'n', ""},     // Esc, and no to "continue": no record is taken
        {console::BiosKey{0x01, 0x1B}, 'y', "two"},  // Esc, and yes: it goes on
        {charKey('x'), 'y', "two"},                  // other keys are passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        putFormula(2, 1, "@[1,1]");
        backend.messages.clear();
        backend.pushKey(c.waiting);
        backend.answer(c.answer);
        ASSERT_TRUE(sheet::processRecords("r"));
        std::string shown = loadAt(2, 1).text.str();
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        EXPECT_EQ(shown, c.shown);
        bool asked = c.waiting.ch == 0x1B;
        EXPECT_EQ(backend.messages.size(), asked ? 1u : 0u);
        if (asked) {
            EXPECT_EQ(backend.messages[0], "Do you want to continue? - Press Y/N.");
        }
    }
}

// Every cut of a real file gives no more records than it holds; changed header bytes give at most the
// refusal of a too long record.
TEST_F(TextFilesTest, MutatedDbaseFilesReadCleanly) {
    const std::string samples = PLEXO_SOURCE_DIR "/../shared/samples/dbf/";
    if (!std::filesystem::exists(samples + "people.dbf")) GTEST_SKIP() << "no sample files at " << samples;
    const std::string bytes = files_test::readAll(samples + "people.dbf");
    for (size_t n = 0; n < bytes.size(); ++n) {
        files_test::writeAll(path("cut.dbf"), bytes.substr(0, n));
        EXPECT_LE(records('B', "cut").size(), 2u) << n;
    }
    for (size_t i = 0; i < 12; ++i) {
        for (int v : {0x00, 0x02, 0x7F, 0xFF}) {
            std::string m = bytes;
            m[i] = char(v);
            files_test::writeAll(path("mut.dbf"), m);
            backend.messages.clear();
            records('B', "mut");
            EXPECT_TRUE(backend.messages.empty() || backend.messages[0] == "record size too big") << i;
        }
    }
}

using TextFilesSession = files_test::ScratchDir;

TEST_F(TextFilesSession, TheMenuItems) {
    console::resetFilePrompt();
    Session s;
    s.type("1 '12' R 'abc' H");
    s.type("2 2 2 2");
    EXPECT_EQ(s.row(25).substr(0, 37), "save .CMA file: ???, from block [1,1]");
    s.type("'out' T T R /");
    EXPECT_EQ(files_test::readAll(dir + "/out.cma"), "      12,\"abc\"\r\n\x1a");

    s.type("2 1 2 1 2");
    EXPECT_EQ(s.row(25).substr(0, 27), "load .CMA file: out, into b");
    s.type("T D D T D D /");
    EXPECT_EQ(s.text(4, 4, 9), "      12 ");
    EXPECT_EQ(s.text(4, 13, 3), "abc");

    files_test::writeAll(dir + "/p.dbf", dbaseFile({" x"}, 2, 1));
    s.type("2 6 2");
    EXPECT_EQ(s.row(25).substr(0, 34), "process, at line 1, .DBF file: ???");
    s.type("'p' /");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
    EXPECT_EQ(s.bells(), 0);
}

}  // namespace
