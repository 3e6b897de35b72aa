// Encodings of other programs' text files: DIF, positional and comma text in UTF-8 or code page 437, the
// dBase language driver's code pages, and the encoding option of the files Plexo writes.
#include "interchange/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/options.h"
#include "files/file_fixture.h"
#include "interchange/dif_file.h"
#include "interchange/text_files.h"
#include "support/cells.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;

const std::string CAFE_437 =
    "caf\x82 M\x81ller stra\xE1"
    "e";
const std::string CAFE_UTF8 =
    "caf\xC3\xA9 M\xC3\xBCller stra\xC3\x9F"
    "e";

class TextEncodingTest : public WorksheetTest<files_test::RecordingBackend> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        backend.answer('y');
    }
    void TearDown() override {
        options::setUtf8Output(false);
        WorksheetTest::TearDown();
    }
    ScratchDir scratch;
};

std::string difWith(const std::string& text) {
    return "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,1\r\n\"\"\r\nTUPLES\r\n0,1\r\n\"\"\r\nDATA\r\n0,"
           "0\r\n\"\"\r\n-1,0\r\n"
           "BOT\r\n1,0\r\n\"" +
           text + "\"\r\n-1,0\r\nEOD\r\n";
}

TEST_F(TextEncodingTest, TextFilesReadAsUtf8OnlyWhenTheWholeFileIsUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string cell;
    };
    const std::vector<Case> cases = {
        {"UTF-8 (Gnumeric)", CAFE_UTF8, CAFE_437},
        {"code page 437 (Plexo's own)", CAFE_437, CAFE_437},
        // Code page 1252 (LibreOffice's DIF) is no valid UTF-8: its bytes read as code page 437.
        {"code page 1252", "caf\xE9", "caf\xE9"},
        {"code page 437 bytes that look like a UTF-8 character", "\xC3\xA9 and \x82", "\xC3\xA9 and \x82"},
        {"UTF-8 beyond code page 437", "\xD0\x9F\xD1\x80\xE2\x82\xAC!", "?\?\?!"},
        {"ASCII", "plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files_test::writeAll("e.dif", difWith(c.bytes));
        ASSERT_TRUE(interchange::loadDif("e", 1, 1, 40, 20));
        EXPECT_EQ(stringAt(1, 1), c.cell);
        for (char kind : {'T', 'C'}) {
            files_test::writeAll(kind == 'T' ? "e.txt" : "e.cma",
                                 (kind == 'C' ? "\"" + c.bytes + "\"" : c.bytes) + "\r\n");
            sheet::setFileKind(kind);
            sheet::setWidths(1, 1, 40);
            ASSERT_TRUE(sheet::loadText("e", 2, 1, 2, 1));
            EXPECT_EQ(stringAt(2, 1), c.cell) << kind;
        }
    }
}

// A dBase file of one character field of 12 and one record, with the language-driver byte.
std::string dbase(uint8_t driver, const std::string& text) {
    std::string h(32, '\0');
    h[0] = 3;
    h[4] = 1;          // one record
    h[8] = char(65);   // header: 32 + one descriptor + 0D
    h[10] = char(13);  // record: deletion byte + 12
    h[29] = char(driver);
    std::string field(32, '\0');
    field.replace(0, 4, "NAME");
    field[11] = 'C';
    field[16] = 12;
    std::string record = " " + text;
    record.resize(13, ' ');
    return h + field + "\x0d" + record + "\x1a";
}

TEST_F(TextEncodingTest, DbaseLanguageDriverChoosesTheCodePage) {
    struct Case {
        uint8_t driver;
        std::string bytes;
        std::string cell;
    };
    const std::vector<Case> cases = {
        {0x01, "caf\x82", "caf\x82"},              // code page 437
        {0x02, "caf\x82 M\x81", "caf\x82 M\x81"},  // code page 850 shares the letters
        {0x03, "caf\xE9 M\xFC", "caf\x82 M\x81"},  // Windows ANSI (1252)
        {0x57, "\xDF\xE4", "\xE1\x84"},            // ANSI too
        {0x65, "\x8F\xE0", "??"},                  // code page 866: Cyrillic has no form here
        {0xC9, "\xCF\xF0", "??"},                  // code page 1251
        {0x00, "caf\xC3\xA9 x", "caf\x82 x"},      // no driver, UTF-8 texts: the field keeps its width
        {0x00, "caf\x82", "caf\x82"},              // no driver, no UTF-8: as it stands
    };
    sheet::setFileKind('B');
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.driver));
        files_test::writeAll("d.dbf", dbase(c.driver, c.bytes));
        sheet::setWidths(1, 1, 1);   // the deletion byte
        sheet::setWidths(2, 2, 12);  // the field
        ASSERT_TRUE(sheet::loadText("d", 1, 1, 1, 2));
        EXPECT_EQ(stringAt(1, 2), c.cell);
    }
    EXPECT_STREQ(sheet::dbaseCodePage(0xC8), "CP1250");
    EXPECT_EQ(sheet::dbaseCodePage(0x01), nullptr);
    EXPECT_EQ(sheet::dbaseCodePage(0x00), nullptr);
}

TEST_F(TextEncodingTest, TheEncodingOptionWritesUtf8AndCodePage437StaysTheDefault) {
    putText(1, 1, CAFE_437);
    ASSERT_TRUE(interchange::saveDif("o", 1, 1, 1, 1));
    EXPECT_NE(files_test::readAll("o.dif").find("\"" + CAFE_437 + "\""), std::string::npos);
    sheet::setFileKind('C');
    ASSERT_TRUE(sheet::saveText("o", 1, 1, 1, 1));
    EXPECT_EQ(files_test::readAll("o.cma"), "\"" + CAFE_437 + "\"\r\n\x1a");

    options::setUtf8Output(true);
    ASSERT_TRUE(interchange::saveDif("u", 1, 1, 1, 1));
    EXPECT_NE(files_test::readAll("u.dif").find("\"" + CAFE_UTF8 + "\""), std::string::npos);
    ASSERT_TRUE(sheet::saveText("u", 1, 1, 1, 1));
    EXPECT_EQ(files_test::readAll("u.cma"), "\"" + CAFE_UTF8 + "\"\r\n\x1a");
    // Both read back the same, whichever the encoding.
    ASSERT_TRUE(interchange::loadDif("u", 2, 1, 2, 1));
    EXPECT_EQ(stringAt(2, 1), CAFE_437);
}

}  // namespace
