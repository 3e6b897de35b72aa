// The INPUT OUTPUT menu as a user meets it: its bars by mode, saving and loading through LOAD and SAVE,
// the question before printing, and the start-up worksheet.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>

#include "files/file_fixture.h"
#include "support/session.h"

using testing_support::Session;

namespace {

std::string padded(std::string s) {
    s.resize(80, ' ');
    return s;
}

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

const std::string IO_BAR = padded(" 1load   2save   3print  4dbsave 5drives 6proc   7files  ");

// Each session runs in a scratch directory of its own.
using InputOutputMenu = files_test::ScratchDir;

TEST_F(InputOutputMenu, BarsAndLabelsFollowTheMode) {
    Session s;
    s.type("1 2");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "INPUT OUTPUT");
    EXPECT_EQ(s.row(25), IO_BAR);
    s.type("1");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "LOAD");
    EXPECT_EQ(s.row(25), padded(" 1wrksht 2text   3dif    4wks    5csv    6tsv    7office"));
    s.type("4");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "LOAD .WKS FILE");
    EXPECT_EQ(s.row(25), padded(" 1block  2reform"));
    s.type("E 2 2");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "SAVE");
    EXPECT_EQ(s.row(25), padded(" 1wrksht 2text   3dif    4csv    5tsv    6office"));
    s.type("E");
    EXPECT_EQ(s.bells(), 0);

    // dbsave with no changed tables has nothing to write.
    s.type("2 4");
    EXPECT_EQ(s.bells(), 0);
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");

    s.type("E 'y' 3 2 1");
    EXPECT_EQ(s.row(25), padded(" 1dimens 2text   3dif    4wks    5csv    6tsv    7office"));
    s.type("E 2 2");
    EXPECT_EQ(s.row(25), padded(" 1dimens 2text   3dif    4csv    5tsv    6office"));
}

TEST_F(InputOutputMenu, SaveAndLoadThroughTheMenus) {
    Session s;
    s.type("1 'abc' D 2 2 1");
    EXPECT_EQ(trimRight(s.row(25)), "save .WRK file: ???");
    s.type("'budget' /");
    EXPECT_EQ(files_test::readAll(dir + "/budget.wrk").size(), 92u + 12u);
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "WORKSHEET: budget");

    // A changed worksheet is given up only when the user says so; the prompt offers its name.
    s.type("'xyz' D 2 1 1");
    EXPECT_EQ(s.text(24, 1, 56), "Do you want to ignore changes to worksheet? - Press Y/N.");
    s.type("'n'");
    EXPECT_EQ(s.text(3, 4, 9), "xyz      ");
    s.type("2 1 1 'y'");
    EXPECT_EQ(trimRight(s.row(25)), "load .WRK file: budget");
    s.type("/");
    EXPECT_EQ(s.text(2, 4, 9), "abc      ");
    EXPECT_EQ(s.text(3, 4, 9), "         ");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "WORKSHEET: budget");

    // Saving over the file asks; no leaves it as it was.
    std::string before = files_test::readAll(dir + "/budget.wrk");
    s.type("'more' D 2 2 1 /");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "Do you want to update file: budget.wrk? - Press Y/N.");
    s.type("'n'");
    EXPECT_EQ(files_test::readAll(dir + "/budget.wrk"), before);
    s.type("2 2 1 / 'y'");
    EXPECT_NE(files_test::readAll(dir + "/budget.wrk"), before);
    // No new contents left behind; the lock that tells other sessions the file is open here stands.
    EXPECT_EQ(files_test::listDir(dir), (std::vector<std::string>{".budget.wrk.lock", "budget.wrk"}));
    EXPECT_EQ(s.bells(), 0);
}

// A workbook of two sheets through the menus: the format, reform, the file, then the sheet from its list.
TEST_F(InputOutputMenu, OfficeWorkbookLoadsTheSheetPickedFromItsList) {
    files_test::writeAll(
        dir + "/book.xlsx",
        files_test::readAll(PLEXO_SOURCE_DIR "/tests/interchange/office/gnumeric-sheets.xlsx"));
    Session s;
    s.type("1 2 1 7");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "OFFICE FILE FORMAT");
    EXPECT_EQ(s.row(25), padded(" 1xlsx   2ods   "));
    s.type("1");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "LOAD OFFICE FILE");
    s.type("2");
    EXPECT_EQ(trimRight(s.row(25)), "reformat worksheet and load .XLSX file: ???");
    s.type("'book' /");
    EXPECT_EQ(trimRight(s.row(25)), "pick sheet: hard.csv");
    EXPECT_EQ(s.text(23, 1, 18), "hard.csv second.c ");
    s.type("R");
    EXPECT_EQ(trimRight(s.row(25)), "pick sheet: second.csv");
    s.type("/");
    EXPECT_EQ(trimRight(s.text(2, 4, 18)), "second         42");
    EXPECT_EQ(s.bells(), 0);
    s.type("2 2 6");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "OFFICE FILE FORMAT");
    s.type("2");
    EXPECT_EQ(trimRight(s.row(25)).substr(0, 31), "save .ODS file: ???, from block");
}

TEST_F(InputOutputMenu, PrintAsksAboutRecalculatingOnlyWhenDue) {
    files_test::writeAll(dir + "/plx.prf", "pfout.prn\r\n");
    Session s;
    s.type("1 2 3");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    s.type("E");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
    s.type("'5' D 2 3");
    EXPECT_EQ(s.text(24, 1, 56), "Do you want to recalculate before printing? - Press Y/N.");
    s.type("'n'");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    EXPECT_EQ(s.text(24, 70, 6), "RECALC");
    // Yes recalculates as the recalc item does, then goes on to print.
    s.type("E 2 3 'y'");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    EXPECT_NE(s.text(24, 70, 6), "RECALC");
    EXPECT_EQ(s.bells(), 0);
}

TEST_F(InputOutputMenu, TheStartUpWorksheetIsLoadedFirst) {
    std::string file;
    file += std::string("\x28\x00\x14\x00\x01\x00\x00\x00", 8);
    for (int c = 1; c <= 20; ++c) file += std::string("\x09\x00\x00\x00", 4);
    // No numbers; the text "hello" in cell 1; the end mark.
    file += std::string("\xFF\xFF" "\x00\xA0" "\x05hello" "\x00\x00" "\x01\x00\xFF\xFF" "\xFF\xFF", 18);
    files_test::writeAll(dir + "/autoexec.wrk", file);

    Session s;
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "WORKSHEET: autoexec");
    EXPECT_EQ(s.text(2, 4, 9), "hello    ");
    // Loaded and unchanged: leaving only asks whether to exit, and the main menu comes back.
    s.type("E");
    EXPECT_EQ(s.text(24, 1, 43), "Do you want to exit worksheet? - Press Y/N.");
    s.type("'y'");
    EXPECT_EQ(s.text(25, 1, 8), " 1wrksht");
    // The next worksheet is a new one.
    s.type("1");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "WORKSHEET:");
    EXPECT_EQ(s.text(2, 4, 9), "         ");
}

}  // namespace

namespace {

// CSV and TSV through the menus, with the prompts of the other kinds: a block saved, a file loaded into a
// block, and one loaded as a worksheet of its own size.
TEST_F(InputOutputMenu, CsvAndTsvSaveAndLoadThroughTheMenus) {
    Session s;
    s.type("1 '1' R 'a, b' H");
    s.type("2 2 4");
    EXPECT_EQ(trimRight(s.row(25)), "save .CSV file: ???, from block [1,1][]");
    s.type("'out' T T R /");
    EXPECT_EQ(files_test::readAll("out.csv"), "1,\"a, b\"\r\n");
    s.type("2 2 5 'out' T '[1,1]' T '[1,2]' /");
    EXPECT_EQ(files_test::readAll("out.tsv"), "1\ta, b\r\n");

    files_test::writeAll("in.tsv", "7\t8\t9\nx\ty\tz\n");
    s.type("8 '5' T '1' / 2 1 6");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "LOAD .TSV FILE");
    s.type("1");
    EXPECT_EQ(trimRight(s.row(25)), "load .TSV file: out, into block [1,1][1,2]");
    s.type("'in' T '[5,1]' T '[6,2]' /");
    // The fields beyond the block are said once, after the load.
    EXPECT_EQ(trimRight(s.text(24, 1, 58)), "2 cells beyond the block dropped");
    s.type("' '");
    s.type("8 '5' T '2' /");
    EXPECT_EQ(trimRight(s.row(23)), "[5,2] N: 8");
    s.type("D");
    EXPECT_EQ(trimRight(s.row(23)), "[6,2] S: y");
    s.type("D");
    EXPECT_EQ(trimRight(s.row(23)), "[7,2]");  // outside the block: dropped

    // Reform: the changed worksheet is given up first, then a worksheet of 2 lines and 3 cols.
    s.type("2 1 6 2");
    EXPECT_EQ(trimRight(s.row(24)), "Do you want to ignore changes to worksheet? - Press Y/N.");
    s.type("'y'");
    EXPECT_EQ(trimRight(s.row(25)), "reformat worksheet and load .TSV file: in");
    s.type("/ N D N R");
    EXPECT_EQ(trimRight(s.row(23)), "[2,3] S: z");
    EXPECT_EQ(s.bells(), 1);  // the report's message
}

}  // namespace
