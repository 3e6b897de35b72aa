// CSV files: the reader's quoting, line ends and text conversion, numbers that read back exactly, the
// bytes the writer produces, and the loads into a block and into a new worksheet.
#include "interchange/csv_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "base/values.h"
#include "files/file_fixture.h"
#include "sheet/worksheet.h"
#include "support/cells.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;
using interchange::CsvField;

// Flattens the parsed records so a whole file compares in one EXPECT_EQ. A quoted field gets the
// prefix "q:", which keeps an empty text apart from an empty field: the bytes `"",` give {"q:",
// ""}.
std::vector<std::vector<std::string>> texts(std::string_view bytes) {
    std::vector<std::vector<std::string>> out;
    for (const interchange::CsvRecord& r : interchange::parseCsv(bytes)) {
        std::vector<std::string> row;
        for (const CsvField& f : r) row.push_back((f.quoted ? "q:" : "") + f.text);
        out.push_back(row);
    }
    return out;
}

// Each row pairs the raw bytes with the records expected from them. A line end closes a record and
// does not open another, so "a\rb\r" gives two records and not three, and no bytes at all give no
// records.
TEST(CsvParse, QuotesCommasLineBreaksAndLineEnds) {
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        const char* bytes;
        Rows rows;
    } cases[] = {
        {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},                       // LF only, no last line end
        {"a\rb\r", {{"a"}, {"b"}}},                                   // CR only
        {"\"x,y\",\"say \"\"hi\"\"\"\r\n", {{"q:x,y", "q:say \"hi\""}}},
        {"\"two\r\nlines\",z\r\n", {{"q:two\r\nlines", "z"}}},
        {",,\r\n", {{"", "", ""}}},                                   // empty fields kept
        {"\"\"\r\n", {{"q:"}}},                                       // an empty text
        {"\xEF\xBB\xBFh\r\n", {{"h"}}},                               // byte order mark dropped
        {"\"open", {{"q:open"}}},                                     // a quote never closed ends at the end
        {"", {}},
    };
    // The bytes pass as a C string, so a case ends at its first zero byte and cannot contain one.
    for (const Case& c : cases) EXPECT_EQ(texts(c.bytes), c.rows) << c.bytes;
}

TEST(CsvParse, TextsComeFromUtf8AndGoBack) {
    // é is 0x82, ½ 0xAB, α 0xE0; an emoji has no byte and becomes "?"; a lone 0x82 is taken as the byte.
    EXPECT_EQ(texts("caf\xC3\xA9,\xC2\xBD\xCE\xB1,\xF0\x9F\x98\x80,\x82\n"),
              (std::vector<std::vector<std::string>>{{"caf\x82", "\xAB\xE0", "?", "\x82"}}));
    // The way back: sheet bytes become UTF-8 again. The true flag marks a text but does not by
    // itself bring quotes, and the line comes without a line end.
    EXPECT_EQ(interchange::csvLine({{"caf\x82", true}, {"\xAB\xE0", false}}), "caf\xC3\xA9,\xC2\xBD\xCE\xB1");
}

TEST(CsvLine, QuotesTextsOnlyWhereTheyWouldReadOtherwise) {
    std::vector<CsvField> fields = {{"plain", true}, {"a,b", true},    {"say \"hi\"", true}, {"x\ny", true},
                                    {"", true},      {"12.5", true},   {" pad", true},       {"12.5", false},
                                    {"", false}};
    // The two 12.5 fields differ only in the flag: the text is quoted so that it does not read
    // back as a number, the number stays bare. In the same way an empty text becomes "" and an
    // empty field becomes nothing, which leaves the comma at the end.
    EXPECT_EQ(interchange::csvLine(fields), "plain,\"a,b\",\"say \"\"hi\"\"\",\"x\ny\",\"\",\"12.5\",\" pad\",12.5,");
}

TEST(CsvLine, QuotesTextsAnotherSpreadsheetWouldTakeForAFormula) {
    std::vector<interchange::CsvField> fields = {{"=1+2", true}, {"+x", true},  {"-y", true},
                                                 {"@sum", true}, {"a=b", true}, {"-5", false}};
    // Only a sign at the start counts, so a=b stays bare, and -5 stays bare because its flag says
    // it is not a text.
    EXPECT_EQ(interchange::csvLine(fields), "\"=1+2\",\"+x\",\"-y\",\"@sum\",a=b,-5");
}

TEST(CsvNumbers, ShortestTextReadsBackToTheSameNumber) {
    const double cases[] = {0.1, 1.0 / 3, -2.5, 1e300, 5e-324, 123456789012345678.0, 0.30000000000000004,
                            std::nextafter(1.0, 2.0), -0.0, 65535};
    for (double v : cases) {
        std::string text;
        ASSERT_TRUE(interchange::csvNumberText(v, text)) << v;
        double back = 0;
        ASSERT_TRUE(interchange::csvNumber(text, back)) << text;
        // -0.0 == 0.0 holds, so the comparison of values alone would not notice a lost minus sign.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
        EXPECT_EQ(back, v) << text;
    }
    std::string text;
    // A value with no finite number has no text; the writer has to handle the false return.
    EXPECT_FALSE(interchange::csvNumberText(values::UNDEFINED, text));
    EXPECT_FALSE(interchange::csvNumberText(std::numeric_limits<double>::infinity(), text));
    double v = 0;
    // The whole text must be a decimal number: a valid start as in "12a" or "1,5" is not enough.
    // Blanks around a number and a leading plus are accepted, blanks alone are not.
    for (const char* no : {"inf", "nan", "1,5", "12a", "", " ", "--1", "0x10"}) EXPECT_FALSE(interchange::csvNumber(no, v)) << no;
    EXPECT_TRUE(interchange::csvNumber(" +7 ", v));
    EXPECT_EQ(v, 7);
}

class CsvFileTest : public WorksheetTest<files_test::RecordingBackend> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        backend.answer('y');
    }
    // Binary mode keeps CR LF as written, so tests compare exact bytes. A file that cannot be
    // opened reads as an empty string.
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a load opens it.
        std::ofstream(name, std::ios::binary) << bytes;
    }
    testing_support::ScratchDir scratch;
};

TEST_F(CsvFileTest, WritesTheBlockAndReadsItBackIntoANewWorksheet) {
    putNumber(1, 1, 0.1);
    putText(1, 2, "caf\x82, \"ok\"");
    putText(1, 3, "42");          // a text that reads as a number stays a text
    putNumber(2, 1, -1e-300);
    putFormula(2, 2, "[1,1]*3");  // its value, in full
    putFormula(2, 3, "[9,9]/0");  // no number: an empty field
    putNumber(3, 3, 1e21);        // (3,1) and (3,2) empty

    // The name comes without its extension, which the call adds; the numbers are first line, first
    // column, last line, last column.
    ASSERT_TRUE(interchange::saveCsv("t", 1, 1, 3, 3));
    EXPECT_EQ(read("t.csv"), "0.1,\"caf\xC3\xA9, \"\"ok\"\"\",\"42\"\r\n"
                             "-1e-300,0.30000000000000004,\r\n"
                             ",,1e+21\r\n");
    // A block that starts inside the sheet.
    ASSERT_TRUE(interchange::saveCsv("u", 2, 2, 3, 3));
    EXPECT_EQ(read("u.csv"), "0.30000000000000004,\r\n,1e+21\r\n");

    // The new worksheet takes its size from the file, three records of three fields. The formula
    // comes back as a plain number, since only its value was written.
    ASSERT_TRUE(interchange::loadCsvReform("t"));
    EXPECT_EQ(sheet::header().lineCount, 3);
    EXPECT_EQ(sheet::header().colCount, 3);
    EXPECT_EQ(numberAt(1, 1), 0.1);
    EXPECT_EQ(stringAt(1, 2), "caf\x82, \"ok\"");
    EXPECT_EQ(stringAt(1, 3), "42");
    EXPECT_EQ(numberAt(2, 1), -1e-300);
    EXPECT_EQ(numberAt(2, 2), 0.30000000000000004);
    EXPECT_TRUE(emptyAt(2, 3));
    EXPECT_TRUE(emptyAt(3, 1));
    EXPECT_EQ(numberAt(3, 3), 1e21);
    EXPECT_TRUE(backend.messages.empty());
}

// The file is 3 by 3 and the block 2 by 2, so the 3 at (1,3) and the 7 at (3,1) must not reach the
// sheet.
TEST_F(CsvFileTest, LoadsIntoABlockAndDropsWhatLiesOutside) {
    putText(2, 2, "kept");
    write("b.csv", "1,2,3\n4,,6\n7,8,9\n");
    ASSERT_TRUE(interchange::loadCsv("b", 1, 1, 2, 2));
    EXPECT_EQ(numberAt(1, 1), 1);
    EXPECT_EQ(numberAt(1, 2), 2);
    EXPECT_TRUE(emptyAt(1, 3));
    EXPECT_EQ(stringAt(2, 2), "kept");  // an empty field leaves the cell
    EXPECT_TRUE(emptyAt(3, 1));
}

TEST_F(CsvFileTest, RefusesFilesLargerThanAWorksheetAndMissingFiles) {
    putText(1, 1, "before");
    std::string lines;
    for (int k = 0; k < 10000; ++k) lines += "1\n";
    write("long.csv", lines);
    EXPECT_FALSE(interchange::loadCsvReform("long"));
    // 9000 commas make 9001 fields, which fit on one line. The ten empty lines after it make 11
    // lines, and 11 * 9001 = 99011 cells pass the limit of 65535.
    write("wide.csv", std::string(9000, ',') + "\n" + std::string(10, '\n'));
    EXPECT_FALSE(interchange::loadCsvReform("wide"));
    EXPECT_FALSE(interchange::loadCsvReform("missing"));
    EXPECT_EQ(backend.messages, (std::vector<std::string>{"csv file too big: over 9999 lines",
                                                          "csv file too big: 9001 fields, over 65535 cells",
                                                          "file not found: missing.csv"}));
    // A refused load must leave the current worksheet as it was, so the size has to be checked
    // before anything is replaced.
    EXPECT_EQ(stringAt(1, 1), "before");
}

}  // namespace
