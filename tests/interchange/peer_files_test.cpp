// Other programs' files, read where they stand: the grid each loader makes of every sample, as a table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/cell_flags.h"
#include "files/file_fixture.h"
#include "interchange/dif_file.h"
#include "interchange/text_files.h"
#include "interchange/wks_import.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"
#include "support/worksheet_fixture.h"

namespace {

using namespace testing_support;

const std::string SAMPLES = PLEXO_SOURCE_DIR "/../shared/samples/";

enum class How { REFORM, BLOCK, DIF, DBASE };

// One cell as the table writes it: a number as printf's %.15g gives it, a text after an apostrophe
// with every byte outside printable ASCII (and "<") as <NN> in hexadecimal, an empty cell as "".
std::string cellAt(int line, int col) {
    const sheet::CellValue cell = sheet::cellValue(line, col);
    if (!cell.stored) return "";
    if (cell.isText()) {
        std::string text = "'";
        for (char ch : cell.text.view()) {
            uint8_t b = uint8_t(ch);
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", b);
            if (b >= 0x20 && b < 0x7F && ch != '<') text += ch;
            else text += hex;
        }
        return text;
    }
    char b[40];
    std::snprintf(b, sizeof b, "%.15g", cell.number);
    return b;
}

// Lines 1..lines of cols 1..cols (as far as the worksheet goes), cells separated by "|", lines by "/"; trailing empty cells and
// lines left out.
std::string grid(int lines, int cols) {
    if (lines > sheet::header().lineCount) lines = sheet::header().lineCount;
    if (cols > sheet::header().colCount) cols = sheet::header().colCount;
    std::vector<std::string> rows;
    for (int l = 1; l <= lines; ++l) {
        std::vector<std::string> cells;
        for (int c = 1; c <= cols; ++c) cells.push_back(cellAt(l, c));
        while (!cells.empty() && cells.back().empty()) cells.pop_back();
        std::string row;
        for (size_t k = 0; k < cells.size(); ++k) row += (k ? "|" : "") + cells[k];
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string out;
    for (size_t k = 0; k < rows.size(); ++k) out += (k ? "/" : "") + rows[k];
    return out;
}

int cellCount() {
    int count = 0, line = 1, col = 0;
    while (sheet::nextNonEmptyCell(line, col)) ++count;
    return count;
}

class PeerFilesTest : public WorksheetTest<files_test::RecordingBackend> {
protected:
    void SetUp() override {
        WorksheetTest::SetUp();
        backend.answer('y');
    }
    testing_support::ScratchDir scratch;
};

TEST_F(PeerFilesTest, EverySampleLoadsItsGrid) {
    if (!std::filesystem::is_directory(SAMPLES)) GTEST_SKIP() << "no sample folder at " << SAMPLES;
    struct Sample {
        const char* file;  // under the samples folder, without extension
        How how;           // block loads go into [2,2]..[40,20] of a new worksheet
        int lines, cols;   // the worksheet afterwards
        int cells;         // non-empty cells
        const char* top;   // the grid of its first lines and cols (see grid)
        int topLines, topCols;
        const char* message = "";  // the one message shown, if any
    } samples[] = {
        // Labels, integers, numbers and formulas with their values; records of another program
        // (opcodes 0x54xx) passed over by their length; blank cells skipped; a label keeps its line end.
        {"wks/testLotus123", How::REFORM, 11, 3, 33, "'X|'Y|'Z/1|10|10/2|9|18/3|8|24", 4, 4},
        {"wks/testLotus123", How::BLOCK, 40, 20, 33, "/|'X|'Y|'Z/|1|10|10/|2|9|18", 4, 4},
        {"wks/write_L1", How::REFORM, 4, 4, 12, "1|2|3/1|0||'sheetjs/'foo|'bar|41689|0.3/'baz||'qux", 4, 4},
        {"wks/write_L1", How::BLOCK, 40, 20, 12, "/|1|2|3/|1|0/|'foo|'bar|41689", 4, 4},
        {"wks/crlfq9", How::REFORM, 32, 2, 5, "'Normal|'abcdef/'Formula|'abc<0D><0A>def/'Test", 4, 4},
        {"wks/crlfq9", How::BLOCK, 40, 20, 5, "/|'Normal|'abcdef/|'Formula|'abc<0D><0A>def/|'Test", 4, 4},
        {"wks/crlfw4_2", How::REFORM, 2, 2, 3, "'Normal|'abc<0D><0A>def/'Formula", 4, 4},
        {"wks/crlfw4_2", How::BLOCK, 40, 20, 3, "/|'Normal|'abc<0D><0A>def/|'Formula", 4, 4},
        // Beginning record 0xFF: cells of the other layout (no format byte, no prefix); the peers read
        // these three cells.
        {"wks/crlfw4_3", How::REFORM, 2, 2, 3, "'Normal|'abc<0D><0A>def/'Formula", 4, 4},
        {"wks/crlfw4_3", How::BLOCK, 40, 20, 3, "/|'Normal|'abc<0D><0A>def/|'Formula", 4, 4},
        // A formula whose value is a text: the string record after it gives the cell its text.
        {"wks/CRLFR9.WK1", How::REFORM, 2, 2, 4, "'Normal|'abcdef/'Formula|'abcdef", 4, 4},
        {"wks/CRLFR9.WK1", How::BLOCK, 40, 20, 4, "/|'Normal|'abcdef/|'Formula|'abcdef", 4, 4},
        {"wks/testLotus123.wk1", How::REFORM, 85, 15, 1250,
         "'OBSERV|'DATE|'X|'Y//4001|35249|683.38|3133.59/4002|35249|683.38|3133.59", 4, 4},
        {"wks/testLotus123.wk1", How::BLOCK, 40, 20, 577, "/|'OBSERV|'DATE|'X//|4001|35249|683.38", 4, 4,
         "673 cells beyond the block dropped"},
        // TRUE and FALSE as 1 and 0, ERROR and NA as the undefined value, 2/19/14 in a value slot as
        // its day number.
        {"dif/ErrorTypes", How::DIF, 40, 20, 140,
         "'Error|'Bang|'Que|'Non/-nan|-nan|'#NULL?|'#NULL/-nan|-nan|'#DIV/0?|'#DIV/0/"
         "-nan|-nan|'#VALUE?|'#VALUE",
         4, 4},
        {"dif/write", How::DIF, 40, 20, 12, "1|2|3/1|0||'sheetjs/'foo|'bar|19773|'0.3/'baz||'qux", 4, 4},
        {"dif/wps-write", How::DIF, 40, 20, 12, "1|2|3/1|0||'sheetjs/'foo|'bar|19773|0.3/'baz||'qux", 4, 4},
        {"dif/quattro-write_", How::DIF, 40, 20, 12, "1|2|3/1|0||'sheetjs/'foo|'bar|41689|0.3/'baz||'qux", 4,
         4},
        // Records cut into cols of 9 characters, the deletion byte first; deleted records left out.
        // Cyrillic (language driver C9, code page 1251) has no code page 437 form: each letter is "?".
        {"dbf/cp1251", How::DBASE, 40, 20, 12,
         "'    1?\?\?\?|'?\?\?\?\?\?\?-?|'?\?\?\?\?\?\?\?\?/'    2?\?\?\?|'?\?\?\?\?\?/'    3?\?\?", 3, 3,
         "75 characters had no code page 437 form"},
        {"dbf/d11", How::DBASE, 40, 20, 41,
         "' test1|'  1111111|'.11/' 12345|'  1234567|'.89/' test2|'        1|'.10", 3, 3},
        {"dbf/dbase_02", How::DBASE, 40, 20, 113,
         "'   2Stegm|'an   Joe|'      442/'   3Hemer|'yick Beth/'   4Taylo|'r    Jim|'      101", 3, 3},
        {"dbf/dbase_03", How::DBASE, 40, 20, 112, "' 0507121|'    CMP/' 0507122|'    CMP/' 0507123|'    CMP",
         3, 3},
        {"dbf/dbase_30", How::DBASE, 40, 20, 0, "", 3, 3, "record size too big"},  // 3907-byte records
        {"dbf/dbase_31", How::DBASE, 40, 20, 346,
         "' <01><00><00><00>Chai/' <02><00><00><00>Chan|'g/' <03><00><00><00>Anis|'eed Syrup", 3, 3,
         "37 records beyond the block dropped"},
        {"dbf/dbase_83", How::DBASE, 40, 20, 348, "||'87/||'26/||'27", 3, 3,
         "27 records beyond the block dropped"},
        {"dbf/dbase_8b", How::DBASE, 40, 20, 60, "' One/' Two/' Three", 3, 3},
        {"dbf/dbase_8c", How::DBASE, 40, 20, 105,
         "' <80><00><00><01>Clow|'n Trigger|'fish/' <80><00><00><02>Gian|'t Maori W|'rasse/' "
         "<80><00><00><03>Blue|' Angelfis|'h",
         3, 3},
        {"dbf/people", How::DBASE, 40, 20, 6, "' Alice|'        1|'9870301/' Bob|'        1|'9801112", 3, 3},
        {"dbf/polygon", How::DBASE, 40, 20, 0, "", 3, 3},
        // UTF-8 texts without a language driver: each character one "?", the field padded to its width.
        {"dbf/testDBF", How::DBASE, 40, 20, 88,
         "' Whan tha|'t aprill/' ?\?\?\?\?\?/' ?\?\?\?\? ?\?|'?\?\?\?\?", 3, 3,
         "18 characters had no code page 437 form"},
        {"dbf/vfp3", How::DBASE, 40, 20, 30,
         "' test1|'  D<D6><12><00><00><00><00>|'<00>12.345/' Nullit|'  <00><00><00><00><00><00><00>|'<00> "
         "0.000/' moar|'  <1C><96><98><00><00><00><00>|'<00>99.99999",
         3, 3},
        {"dbf/wps-write", How::DBASE, 40, 20, 11,
         "' TRUE|'FALSE|'       sh/' foo|'bar     4|'1689   0./' baz|'        q|'ux", 3, 3},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.file);
        ASSERT_TRUE(sheet::createNewWorksheet());
        sheet::setWidths(1, 20, 9);
        backend.messages.clear();
        std::string name = SAMPLES + s.file;
        // Release-2 files are no .wks files; copied under that extension, they load all the same.
        if (name.find('.', SAMPLES.size()) != std::string::npos) {
            std::filesystem::copy_file(name, scratch.path() + "/peer.wks",
                                       std::filesystem::copy_options::overwrite_existing);
            name = scratch.path() + "/peer";
        }
        switch (s.how) {
            case How::REFORM: (void)interchange::loadWksReform(name); break;
            case How::BLOCK: (void)interchange::loadWksBlock(name, 2, 2, 40, 20); break;
            case How::DIF: (void)interchange::loadDif(name, 1, 1, 40, 20); break;
            case How::DBASE:
                sheet::setFileKind('B');
                (void)sheet::loadText(name, 1, 1, 40, 20);
                break;
        }
        EXPECT_EQ(sheet::header().lineCount, s.lines);
        EXPECT_EQ(sheet::header().colCount, s.cols);
        EXPECT_EQ(cellCount(), s.cells);
        EXPECT_EQ(grid(s.topLines, s.topCols), s.top);
        // The message's beginning: a name goes after it, cut where the message line ends.
        std::string message = backend.messages.empty() ? "" : backend.messages[0];
        EXPECT_EQ(message.substr(
                      0, std::string(s.message).empty() ? std::string::npos : std::string(s.message).size()),
                  s.message);
        EXPECT_LE(backend.messages.size(), 1u);
    }
}

}  // namespace
