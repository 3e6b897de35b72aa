// Printed output byte for byte: strips, bands, frames, titles, page numbers, control codes, the
// documented cells and the pages that leave no room, written to a file as the print device.
#include "print/print_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_fixture.h"
#include "files/print_device.h"
#include "print/print_settings.h"
#include "sheet/worksheet.h"
#include "support/cells.h"

namespace {

using testing_support::putNumber;
using testing_support::putText;

std::string pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

sheet::CellRef at(int line, int col) { return sheet::CellRef{0, int16_t(line), int16_t(col)}; }

const std::string CRLF = "\r\n";
const std::string FF = "\f";

class PrintOutput : public files_test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        ASSERT_TRUE(sheet::createNewWorksheet());
        options::setPrintDevice("out.prn");
    }
    void TearDown() override {
        files::closePrintDevice();
        testing_support::endWorksheet();
        ScratchDir::TearDown();
    }
    // Runs the output on the print device and returns what it added to the file.
    template <typename Output>
    std::string printed(Output output) {
        files::FileRec rec;
        EXPECT_TRUE(files::openPrintDevice(rec));
        output(rec);
        files::flushPrintDevice(rec);
        std::string all = files_test::readAll(dir + "/out.prn");
        std::string added = all.substr(seen_);
        seen_ = all.size();
        return added;
    }
    std::string printBlock(print::PrintOutcome expected = print::PrintOutcome::PRINTED) {
        return printed([&](files::FileRec& rec) {
            EXPECT_EQ(print::printBlock(print::worksheetSource(), rec, job), expected);
        });
    }
    std::string documentBlock() {
        return printed([&](files::FileRec& rec) {
            EXPECT_EQ(print::documentBlock(rec, job), print::PrintOutcome::PRINTED);
        });
    }
    print::Job job{"26-12-24", nullptr};

private:
    size_t seen_ = 0;
};

TEST_F(PrintOutput, TenColsOfWidthNineMakeAStripOfEightAndOneOfTwo) {
    for (int c = 1; c <= 10; ++c) putText(1, c, "c" + std::to_string(c));
    putText(2, 1, "x");
    print::setBlock(at(1, 1), at(2, 10));
    std::string first, second;
    for (int c = 1; c <= 8; ++c) first += pad("c" + std::to_string(c), 9);
    second = pad("c9", 9) + pad("c10", 9);
    EXPECT_EQ(printBlock(), first + CRLF + pad("x", 72) + CRLF + FF + second + CRLF + pad("", 18) + CRLF);
}

TEST_F(PrintOutput, PagesThatLeaveNoRoomPrintNothing) {
    putText(1, 1, "a");
    print::setBlock(at(1, 1), at(3, 3));
    print::setTitle("title");
    sheet::setWidths(1, 1, 40);
    sheet::setWidths(2, 2, 35);
    print::setFrameCols(1, 2);  // 75 of the 80 characters
    EXPECT_EQ(printBlock(print::PrintOutcome::NOTHING), "");

    // One frame line too many for the page: no line would be left for the block.
    print::clearFrames();
    print::setPageSize(2, 80);
    print::setFrameLines(1, 2);
    EXPECT_EQ(printBlock(print::PrintOutcome::NOTHING), "");
    print::setPageSize(0, 80);
    print::clearFrames();
    EXPECT_EQ(printBlock(print::PrintOutcome::NOTHING), "");
    // The title is still due: nothing was printed.
    EXPECT_TRUE(print::settings().newPage);
    EXPECT_EQ(print::settings().pageNumber, 1);
}

// A page of 4 lines and 30 characters with frame line 1 and frame col 1: bands of 3 lines, strips of
// 2 cols, a title on each of the four pages.
TEST_F(PrintOutput, StripsAndBandsRepeatTheFrameOnEveryPage) {
    for (int c = 1; c <= 5; ++c) putText(1, c, "h" + std::to_string(c));
    for (int l = 2; l <= 6; ++l) {
        putText(l, 1, "r" + std::to_string(l));
        for (int c = 2; c <= 5; ++c) putText(l, c, std::to_string(l) + std::to_string(c));
    }
    print::setBlock(at(2, 2), at(6, 5));
    print::setPageSize(4, 30);
    print::setFrameLines(1, 1);
    print::setFrameCols(1, 1);
    print::setTitle("T#");
    const std::string expected =
        "T1\r\n"
        "h1       h2       h3       \r\n"
        "r2       22       23       \r\n"
        "r3       32       33       \r\n"
        "r4       42       43       \r\n"
        "\f"
        "T2\r\n"
        "h1       h4       h5       \r\n"
        "r2       24       25       \r\n"
        "r3       34       35       \r\n"
        "r4       44       45       \r\n"
        "\f"
        "T3\r\n"
        "h1       h2       h3       \r\n"
        "r5       52       53       \r\n"
        "r6       62       63       \r\n"
        "\f"
        "T4\r\n"
        "h1       h4       h5       \r\n"
        "r5       54       55       \r\n"
        "r6       64       65       \r\n";
    EXPECT_EQ(printBlock(), expected);
}

TEST_F(PrintOutput, TitlesTakeTheDateAndRunningPageNumbers) {
    putText(1, 1, "a");
    print::setBlock(at(1, 1), at(1, 2));
    print::setTitle("Page # of report dated @ #@");
    EXPECT_EQ(printBlock(), "Page 1 of report dated 26-12-24 #@\r\n" + pad("a", 18) + CRLF);
    // Within the page no new title; a skipped page brings the next number, and so does the next
    // print command of the turn.
    EXPECT_EQ(printBlock(), pad("a", 18) + CRLF);
    EXPECT_EQ(printed([](files::FileRec& rec) { print::skipPage(rec); }), FF);
    EXPECT_EQ(printBlock(), "Page 2 of report dated 26-12-24 #@\r\n" + pad("a", 18) + CRLF);
    // The next turn of the main loop starts at page 1 with the title it had before the turn gone.
    print::resetForTurn();
    print::setTitle("p#");
    EXPECT_EQ(printBlock(), "p1\r\n" + pad("a", 18) + CRLF);
    EXPECT_EQ(printed([](files::FileRec& rec) { print::skipLine(rec); }), CRLF);
}

TEST_F(PrintOutput, ControlCodesGoBeforeEveryLine) {
    putText(1, 1, "a");
    putText(2, 1, "b");
    print::setBlock(at(1, 1), at(2, 1));
    print::setTitle("t");
    for (const char* text : {"27,15", "27,15,", " 27 ,15, 300,-1,x,2.5,"}) {
        SCOPED_TRACE(text);
        print::setControlChars(text);
        print::setNewPage(true);
        const std::string c = "\x1b\x0f";
        EXPECT_EQ(printBlock(), c + "t\r\n" + c + c + pad("a", 9) + CRLF + c + pad("b", 9) + CRLF);
    }
    EXPECT_EQ(print::controlBytes("0,255,256"), std::string("\0\xff", 2));
    EXPECT_EQ(print::controlBytes(""), "");
}

TEST_F(PrintOutput, NumbersAndLongTextsAreCutAtTheirStrip) {
    putNumber(1, 1, 12);
    putText(1, 2, "a text longer than its col");
    print::setBlock(at(1, 1), at(1, 2));
    print::setPageSize(60, 10);  // one col per strip: the text is cut at its col's edge
    std::string number = testing_support::shownAt(1, 1);
    EXPECT_EQ(printBlock(), pad(number, 9) + CRLF + FF + "a text lo" + CRLF);
}

TEST_F(PrintOutput, NoToContinueStopsAtOnceAndKeepsWhatWasWritten) {
    for (int l = 1; l <= 5; ++l) putText(l, 1, std::to_string(l));
    print::setBlock(at(1, 1), at(5, 1));
    static int checks;
    checks = 0;
    job.goOn = [] { return ++checks < 3; };
    EXPECT_EQ(printBlock(print::PrintOutcome::STOPPED), pad("1", 9) + CRLF + pad("2", 9) + CRLF);
}

// Any grid of lines and cols can be printed: a table view gives its data screen this way.
TEST_F(PrintOutput, AnySourceOfLinesAndColsPrints) {
    struct Grid : print::PrintSource {
        int lineCount() const override { return 2; }
        int colCount() const override { return 2; }
        int colWidth(int col) const override { return col == 1 ? 6 : 12; }
        void lineText(int line, int a, int b, int n, std::string& out) override {
            std::string full = line == 1 ? "      " "   Total" : "east  " "     30.00";
            int start = a == 1 ? 0 : 6;
            int end = b == 1 ? 6 : 18;
            out = full.substr(size_t(start), size_t(std::min(end - start, n)));
            while (!out.empty() && out.back() == ' ') out.pop_back();
        }
    } grid;
    print::setBlock(at(1, 2), at(2, 2));
    print::setFrameCols(1, 1);
    print::setPageSize(60, 20);
    std::string out = printed([&](files::FileRec& rec) { (void)print::printBlock(grid, rec, job); });
    EXPECT_EQ(out, "         Total    \r\neast       30.00  \r\n");
}

TEST_F(PrintOutput, DocumentingListsEveryCellColByCol) {
    putText(1, 1, "abc");
    putNumber(2, 1, 12);
    testing_support::putFormula(1, 2, "[2,1]*2");
    print::setBlock(at(1, 1), at(2, 2));
    std::string number = testing_support::shownAt(2, 1);
    EXPECT_EQ(documentBlock(),
              "   1   1 : string: abc\r\n"
              "   2   1 : number: " + number + "\r\n"
              "\r\n"
              "   1   2 : [2,1]*2\r\n"
              "   2   2 : string: \r\n"
              "\r\n");
}

TEST_F(PrintOutput, DocumentingBreaksPagesByTheLinesTheTextsTake) {
    for (int l = 1; l <= 4; ++l) putText(l, 1, std::string(size_t(l * 5), 'x'));
    print::setBlock(at(1, 1), at(4, 1));
    // 10 characters wide: the texts of 13, 18, 23 and 28 characters count 3, 3, 4 and 4 lines; the
    // page breaks after the line that takes the count past the page's 5 lines.
    print::setPageSize(5, 10);
    print::setTitle("P#");
    print::setControlChars("7");
    const std::string expected =
        "\aP1\r\n"
        "\a   1   1 : string: xxxxx\r\n"
        "\a   2   1 : string: xxxxxxxxxx\r\n"
        "\a   3   1 : string: xxxxxxxxxxxxxxx\f\r\n"
        "\aP2\r\n"
        "\a   4   1 : string: xxxxxxxxxxxxxxxxxxxx\r\n"
        "\r\n";
    EXPECT_EQ(documentBlock(), expected);

    // A page too narrow to divide by prints nothing.
    print::setPageSize(3, 0);
    EXPECT_EQ(printed([&](files::FileRec& rec) {
                  EXPECT_EQ(print::documentBlock(rec, job), print::PrintOutcome::NOTHING);
              }),
              "");
}

}  // namespace
