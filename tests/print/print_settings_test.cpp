// Print settings: the reset at each turn, the ranges a print may reach, and the 200-byte settings file
// through save and use.
#include "print/print_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "files/file_fixture.h"
#include "sheet/worksheet.h"
#include "support/worksheet_fixture.h"

namespace {

// The casts narrow to 16 bits, and the first member stays 0, which setAll's block end writes to
// the file as word(0).
sheet::CellRef at(int line, int col) { return sheet::CellRef{0, int16_t(line), int16_t(col)}; }

// Low byte first: 132 becomes 0x84 0x00. The braces build a two-character string, so a zero byte
// counts as content and does not end it.
std::string word(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// A length byte, the text, and zeros up to 74 bytes.
std::string field74(const std::string& text) {
    std::string f(1, char(text.size()));
    f += text;
    // "Report #" gives 1 + 8 bytes and 65 zeros, so what follows the field stays at a fixed offset
    // whatever the text's length.
    f.resize(74, '\0');
    return f;
}

// setAll and fixture must change together: fixture is the byte image of exactly the values setAll
// stores.
class PrintSettings : public files_test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        // If this fails, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(sheet::createNewWorksheet());
    }
    void TearDown() override {
        // Reverse order of SetUp: the worksheet ends before the base class tears down.
        testing_support::endWorksheet();
        ScratchDir::TearDown();
    }
    void setAll() {
        print::setBlock(sheet::CellRef{0x20, 2, 3}, at(10, 5));
        print::setPageSize(66, 132);
        print::setControlChars("27,15");
        print::setFrameLines(1, 2);
        print::setFrameCols(1, 1);
        print::setTitle("Report #");
    }
    // Eight words fill bytes 0 to 15, the control characters 16 to 89, the four frame words 90 to
    // 97, the title 98 to 171, and 28 zeros complete the 200. The tests below cut and damage the
    // file at these offsets.
    const std::string fixture = word(0x20) + word(2) + word(3) + word(0) + word(10) + word(5) + word(66) +
                                word(132) + field74("27,15") + word(1) + word(2) + word(1) + word(1) +
                                field74("Report #") + std::string(28, '\0');
};

TEST_F(PrintSettings, EachTurnStartsFromTheDefaultsButKeepsTheBlock) {
    setAll();
    // Neither value is a default, so the checks below can tell that the reset put back 1 and true.
    print::setPageNumber(7);
    print::setNewPage(false);
    print::resetForTurn();
    const print::Settings& s = print::settings();
    EXPECT_EQ(s.pageLines, 60);
    EXPECT_EQ(s.pageWidth, 80);
    EXPECT_TRUE(s.controlChars.empty());
    EXPECT_TRUE(s.title.empty());
    EXPECT_EQ(s.frameFirstLine, print::NO_FRAME);
    EXPECT_EQ(s.frameLastCol, print::NO_FRAME);
    EXPECT_EQ(s.pageNumber, 1);
    EXPECT_TRUE(s.newPage);
    EXPECT_TRUE(s.blockDefined);
    EXPECT_EQ(s.blockLast, at(10, 5));
    // The full reset drops the block too, which resetForTurn keeps.
    print::resetPrintState();
    EXPECT_FALSE(print::settings().blockDefined);
}

TEST_F(PrintSettings, TheFileHoldsTwoHundredBytesAndReadsBack) {
    setAll();
    auto bytes = print::encodePrc(print::settings());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), fixture);

    ASSERT_TRUE(print::savePrc("layout"));
    EXPECT_EQ(files_test::readAll(dir + "/layout.prc"), fixture);
    // Emptied first, so the values checked after loading can come only from the file.
    print::resetPrintState();
    print::setPageNumber(4);
    // Saved in small letters and asked for in capitals, the name must still find layout.prc.
    ASSERT_TRUE(print::usePrc("LAYOUT"));
    const print::Settings& s = print::settings();
    // Encoding again compares every stored field at once.
    EXPECT_EQ(print::encodePrc(s), bytes);
    EXPECT_TRUE(s.blockDefined);
    EXPECT_EQ(s.pageNumber, 4);  // not in the file

    // Replacing asks first; no keeps the old file.
    backend.answer('n');
    print::setTitle("other");
    EXPECT_FALSE(print::savePrc("layout"));
    EXPECT_EQ(backend.messages.back(), "Do you want to update file: layout.prc? - Press Y/N.");
    EXPECT_EQ(files_test::readAll(dir + "/layout.prc"), fixture);

    // A missing file is reported and changes nothing.
    backend.messages.clear();
    EXPECT_FALSE(print::usePrc("none"));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"file not found: none.prc"});
    // The refused save left this title in memory, and the failed load must not replace it.
    EXPECT_EQ(print::settings().title.view(), "other");
}

TEST_F(PrintSettings, ShortOrDamagedFilesAreReadSafely) {
    // Ends before the 70th word (138 bytes): the title is emptied; 140 bytes keep it.
    files_test::writeAll(dir + "/old.prc", fixture.substr(0, 138));
    ASSERT_TRUE(print::usePrc("old"));
    EXPECT_TRUE(print::settings().title.empty());
    // The frame words end at byte 98, before the cut, so they are still read although the title is
    // dropped.
    EXPECT_EQ(print::settings().frameFirstLine, 1);
    files_test::writeAll(dir + "/old.prc", fixture.substr(0, 140));
    ASSERT_TRUE(print::usePrc("old"));
    EXPECT_EQ(print::settings().title.view(), "Report #");

    // Length bytes above 72 are cut to what the strings hold.
    std::string damaged = fixture;
    // Bytes 16 and 98 are the length bytes of the control characters and the title.
    damaged[16] = char(200);
    damaged[98] = char(255);
    files_test::writeAll(dir + "/bad.prc", damaged);
    ASSERT_TRUE(print::usePrc("bad"));
    EXPECT_EQ(print::settings().controlChars.length(), 72);
    EXPECT_EQ(print::settings().title.length(), 72);
    EXPECT_EQ(print::settings().controlChars.view().substr(0, 5), "27,15");
    EXPECT_TRUE(backend.messages.empty());
}

TEST_F(PrintSettings, APrintReachesOnlyCellsOfTheWorksheet) {
    struct Case {
        sheet::CellRef first, last;
        // In the order first line, last line, first col, last col, with -1 in the case that has no
        // frames.
        int frames[4];
        print::Layout expected;
    };
    // The default worksheet has 40 lines and 20 cols.
    const Case cases[] = {
        {at(2, 3), at(10, 5), {-1, -1, -1, -1}, {2, 3, 10, 5, {}, {}}},
        {at(10, 5), at(2, 3), {3, 1, 2, 2}, {2, 3, 10, 5, {1, 3}, {2, 2}}},
        {at(500, 50), at(-3, 0), {0, 5, 30, 90}, {1, 1, 40, 20, {}, {20, 20}}},
        {at(0, 0), at(0, 0), {45, 41, -7, 2}, {1, 1, 1, 1, {40, 40}, {}}},
    };
    for (const Case& c : cases) {
        print::Settings s;
        s.blockFirst = c.first;
        s.blockLast = c.last;
        s.frameFirstLine = c.frames[0];
        s.frameLastLine = c.frames[1];
        s.frameFirstCol = c.frames[2];
        s.frameLastCol = c.frames[3];
        print::Layout l = print::effectiveLayout(s, 40, 20);
        // Names the failing case by its first cell.
        SCOPED_TRACE(testing::Message() << c.first.line << "," << c.first.col);
        EXPECT_EQ(l.line1, c.expected.line1);
        EXPECT_EQ(l.col1, c.expected.col1);
        EXPECT_EQ(l.line2, c.expected.line2);
        EXPECT_EQ(l.col2, c.expected.col2);
        EXPECT_EQ(l.frameLines.first, c.expected.frameLines.first);
        EXPECT_EQ(l.frameLines.last, c.expected.frameLines.last);
        EXPECT_EQ(l.frameCols.first, c.expected.frameCols.first);
        EXPECT_EQ(l.frameCols.last, c.expected.frameCols.last);
    }
    // Frames typed backwards are kept in order.
    print::setFrameLines(9, 4);
    // Here the setter itself does the sorting, before any layout is worked out.
    EXPECT_EQ(print::settings().frameFirstLine, 4);
    EXPECT_EQ(print::settings().frameLastLine, 9);
}

}  // namespace
