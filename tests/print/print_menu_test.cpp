// The PRINT FUNCTIONS menu as a user meets it: its bar and prompts, printing to a file and to the print
// queue, the settings file, documenting cells, and a device that is not ready.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "files/file_fixture.h"
#include "files/print_device.h"
#include "print/print_settings.h"
#include "sheet/worksheet.h"
#include "store/tables.h"
#include "support/session.h"
#include "support/table_files.h"

using testing_support::Session;

namespace {

std::string padded(std::string s, size_t n = 80) {
    s.resize(n, ' ');
    return s;
}

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

const std::string PRINT_BAR =
    padded(" 1print  2block  3skip   4layout 5contrl 6       7save   8use    9documt");

class PrintMenu : public files_test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        const char* path = getenv("PATH");
        oldPath_ = path ? path : "";
    }
    void TearDown() override {
        files::closePrintDevice();
        setenv("PATH", oldPath_.c_str(), 1);
        ScratchDir::TearDown();
    }
    // PATH holds only a folder of our own, with a stand-in lp when a script is given.
    void queueOnPath(const std::string& script) {
        std::filesystem::create_directories(dir + "/bin");
        if (!script.empty()) {
            files_test::writeAll(dir + "/bin/lp", script);
            ::chmod((dir + "/bin/lp").c_str(), 0755);
        }
        setenv("PATH", (dir + "/bin").c_str(), 1);
    }
    std::string oldPath_;
};

TEST_F(PrintMenu, SettingsPrintingAndDocumentingThroughTheMenus) {
    files_test::writeAll(dir + "/plx.prf", "pfout.prn\r\n");
    Session s;
    s.type("1 'abc' R 'def' D L '12' D");
    std::string twelve = s.text(3, 4, 9);
    s.type("2 3 'n'");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    EXPECT_EQ(s.row(25), PRINT_BAR);
    s.type("1");  // no block yet
    EXPECT_EQ(s.bells(), 1);
    s.type("6");  // the blank item
    EXPECT_EQ(s.bells(), 2);

    s.type("2");
    EXPECT_EQ(trimRight(s.row(25)), "define print block [3,1]:[]");
    s.type("'[2,2]' T '[1,1]' / 1");
    const std::string block = "abc      def      \r\n" + twelve + "         \r\n";
    EXPECT_EQ(files_test::readAll(dir + "/out.prn"), block);

    // Layout: every prompt starts with the current value.
    s.type("4");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PAGE LAYOUT");
    EXPECT_EQ(s.row(25), padded(" 1size   2frame  3title  "));
    s.type("1");
    EXPECT_EQ(trimRight(s.row(25)), "page size: 60 lins 80 chars wide");
    s.type("'30' T '40' /");
    EXPECT_EQ(print::settings().pageLines, 30);
    EXPECT_EQ(print::settings().pageWidth, 40);
    s.type("4 2");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "SET/CLEAR PAGE FRAME");
    EXPECT_EQ(s.row(25), padded(" 1lines  2cols   3clear  "));
    s.type("1");
    EXPECT_EQ(trimRight(s.row(25)), "frame lines:  :");
    s.type("'2' T '1' /");  // typed backwards, kept in order
    EXPECT_EQ(print::settings().frameFirstLine, 1);
    EXPECT_EQ(print::settings().frameLastLine, 2);
    s.type("4 2 1");
    EXPECT_EQ(trimRight(s.row(25)), "frame lines: 1:2");
    s.type("/ 4 2 2");
    EXPECT_EQ(trimRight(s.row(25)), "frame cols:  :");
    s.type("/");  // a blank is no col: it is looked up as a cell name, and the prompt stays
    EXPECT_EQ(trimRight(s.text(24, 1, 40)), "name: \"\" not found");
    s.type("/ '3' T '2' /");
    EXPECT_EQ(print::settings().frameFirstCol, 2);
    EXPECT_EQ(print::settings().frameLastCol, 3);
    s.type("4 2 3");
    EXPECT_EQ(print::settings().frameFirstLine, print::NO_FRAME);
    EXPECT_EQ(print::settings().frameLastCol, print::NO_FRAME);
    s.type("4 3");
    EXPECT_EQ(trimRight(s.row(25)), "report title:");
    s.type("'P#' / 5");
    EXPECT_EQ(trimRight(s.row(25)), "printer control chars:");
    s.type("'7' /");

    // A skipped page brings the title; the block prints with the control code before every line.
    s.type("3");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "SKIP");
    EXPECT_EQ(s.row(25), padded(" 1line   2page   "));
    s.type("2 1");
    EXPECT_EQ(files_test::readAll(dir + "/out.prn"), block + "\f\aP1\r\n\a\a" + "abc      def      \r\n\a" +
                                                         twelve + "         \r\n");

    // Saved and used again.
    s.type("7");
    EXPECT_EQ(trimRight(s.row(25)), "save .PRC file: ???");
    s.type("'lay' /");
    EXPECT_EQ(files_test::readAll(dir + "/lay.prc").size(), 200u);
    s.type("4 3 'other' /");
    s.type("8");
    EXPECT_EQ(trimRight(s.row(25)), "use .PRC file: lay");
    s.type("/");
    EXPECT_EQ(print::settings().title.view(), "P#");

    // documt offers the block.
    s.type("9");
    EXPECT_EQ(trimRight(s.row(25)), "document cells in block [1,1]:[2,2]");
    size_t before = files_test::readAll(dir + "/out.prn").size();
    s.type("/");
    EXPECT_EQ(files_test::readAll(dir + "/out.prn").substr(before),
              "\a   1   1 : string: abc\r\n"
              "\a   2   1 : number:       12\r\n\r\n"
              "\a   1   2 : string: def\r\n"
              "\a   2   2 : string: \r\n\r\n");
    EXPECT_EQ(s.bells(), 4);

    // Esc goes back to the worksheet; the next turn of the main loop starts from the defaults.
    s.type("E");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
    s.type("E 'y' 1 2 3 4 1");  // a new worksheet: nothing to recalculate
    EXPECT_EQ(trimRight(s.row(25)), "page size: 60 lins 80 chars wide");
}

TEST_F(PrintMenu, EscWhilePrintingAsksWhetherToContinue) {
    files_test::writeAll(dir + "/plx.prf", "pfout.prn\r\n");
    Session s;
    s.type("1 'a' D 'b' D 2 3 'n' 2 '[1,1]' T '[3,1]' /");
    // Esc waits in the keyboard when the print starts: no stops before the first line.
    s.typeAhead("1 E");
    ASSERT_TRUE(s.idle());
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "Do you want to continue? - Press Y/N.");
    s.type("'n'");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    EXPECT_EQ(files_test::readAll(dir + "/out.prn"), "");
    s.typeAhead("1 E");
    ASSERT_TRUE(s.idle());
    s.type("'y'");
    EXPECT_EQ(files_test::readAll(dir + "/out.prn"), "a        \r\nb        \r\n         \r\n");
    EXPECT_EQ(s.bells(), 0);
}

// In a table view the data screen prints as it is shown, consolidations included; documt is not offered.
TEST_F(PrintMenu, ATableViewPrintsItsDataScreen) {
    using testing_support::table_files::dixFile;
    using testing_support::table_files::writeFile;
    files_test::writeAll(dir + "/plx.prf", "pfout.prn\r\n");
    writeFile("REGION.dix", dixFile({{"east", 'n'}, {"west", 'n'}, {"total", 'c', 0, {{0, 1.0}, {1, 1.0}}}}));
    writeFile("PRODUCT.dix", dixFile({{"nuts", 'n'}, {"bolts", 'n'}}));
    PString<8> names[2] = {PString<8>("REGION"), PString<8>("PRODUCT")};
    ASSERT_TRUE(tables::createTableFile("SALES", names, 2, {1, 0}).ok);
    Session s;
    s.type("2 1 'SALES' / 1 '12' D '3' D");
    s.type("2 3");
    if (s.text(24, 1, 14) == "Do you want to") s.type("'n'");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    EXPECT_EQ(trimRight(s.row(25)), " 1print  2block  3skip   4layout 5contrl 6       7save   8use");
    s.type("2 '[1,1]' T '[4,3]' / 1 E");
    std::string shown;
    for (int line = 1; line <= 4; ++line) shown += s.text(line + 1, 4, 6 + 9 + 9) + "\r\n";
    EXPECT_NE(shown.find("total       15"), std::string::npos) << shown;
    // On paper the headings' closing marks are blanks, and a first line names the held elements.
    std::replace(shown.begin(), shown.end(), '\xDE', ' ');
    EXPECT_EQ(files_test::readAll(dir + "/out.prn"), "REGION: *LIN*  PRODUCT: *COL*\r\n" + shown);
}

// Each print command is one job of the queue, handed over when the command ends; skips join the next
// command's job, and those left when the menu is left are a job of their own. Together the jobs are the
// bytes a device file gets.
TEST_F(PrintMenu, EachPrintCommandIsOneJobOfTheQueue) {
    const std::string keys = "2 '[1,1]' T '[1,1]' / 1 3 2 1 3 1 9 / 3 1 E";
    std::string fileBytes;
    {
        files_test::writeAll(dir + "/plx.prf", "pfout.prn\r\n");
        Session s;
        s.type("1 'abc' D 2 3 'n' " + keys);
        fileBytes = files_test::readAll(dir + "/out.prn");
        std::filesystem::remove(dir + "/plx.prf");
    }
    files::closePrintDevice();
    std::filesystem::create_directories(dir + "/jobs");
    queueOnPath("#!/bin/sh\nn=$(/bin/ls '" + dir + "/jobs' | /bin/grep -c args)\nprintf '%s\\n' \"$@\" > '" + dir +
                "/jobs/'$n.args\nexec /bin/cat > '" + dir + "/jobs/'$n.data\n");
    Session s;
    s.type("1 'abc' D 2 3 'n'");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    s.type("2 '[1,1]' T '[1,1]' / 1");
    const std::string block = "abc      \r\n";
    EXPECT_EQ(files_test::readAll(dir + "/jobs/0.data"), block);  // there as the command ends
    EXPECT_EQ(files_test::readAll(dir + "/jobs/0.args"), "-t\nPlexo\n");
    s.type("3 2 1 3 1 9 / 3 1");
    const std::string documented = "   1   1 : string: abc\r\n\r\n";
    EXPECT_EQ(files_test::readAll(dir + "/jobs/1.data"), "\f" + block);
    EXPECT_EQ(files_test::readAll(dir + "/jobs/2.data"), "\r\n" + documented);
    EXPECT_FALSE(std::filesystem::exists(dir + "/jobs/3.args"));
    s.type("E");
    EXPECT_EQ(files_test::readAll(dir + "/jobs/3.data"), "\r\n");
    EXPECT_EQ(files_test::readAll(dir + "/jobs/0.data") + files_test::readAll(dir + "/jobs/1.data") +
                  files_test::readAll(dir + "/jobs/2.data") + files_test::readAll(dir + "/jobs/3.data"),
              fileBytes);
    // Entering and leaving the menu without printing is no job.
    s.type("2 3 'n' E");
    EXPECT_FALSE(std::filesystem::exists(dir + "/jobs/4.args"));
    EXPECT_EQ(s.bells(), 0);
}

// A queue that refuses the job says so when the command ends, and the menu is offered as before.
TEST_F(PrintMenu, ARefusedJobIsToldEveryTime) {
    queueOnPath("#!/bin/sh\n/bin/cat > /dev/null\nexit 1\n");
    Session s;
    s.type("1 'abc' D 2 3 'n' 2 '[1,1]' T '[1,1]' / 1");
    EXPECT_EQ(trimRight(s.text(24, 1, 40)), "printer not ready");
    s.type("/");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    s.type("E 2 3 'n'");
    EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    s.type("1");
    EXPECT_EQ(trimRight(s.text(24, 1, 40)), "printer not ready");
}

// A page that leaves no room prints nothing, and says so; no job is started.
TEST_F(PrintMenu, APrintThatPrintsNothingSaysSo) {
    files_test::writeAll(dir + "/plx.prf", "pfout.prn\r\n");
    Session s;
    s.type("1 'abc' D 2 3 'n' 2 '[1,1]' T '[1,1]' /");
    // A frame col of 75 characters leaves 5 of the 80.
    ASSERT_TRUE(sheet::setColumnWidth(1, 75));
    s.type("4 2 2 '1' T '1' /");
    auto expectNothing = [&](const char* keys) {
        s.type(keys);
        EXPECT_EQ(trimRight(s.text(24, 1, 45)), "nothing printed: the page leaves no room") << keys;
        s.type("/");
        EXPECT_EQ(trimRight(s.text(24, 1, 60)), "PRINT FUNCTIONS");
    };
    expectNothing("1");
    s.type("4 2 3 4 1 '2' T '80' / 4 2 1 '1' T '2' /");  // frame lines that fill the page
    expectNothing("1");
    s.type("4 1 '60' T '9' /");  // too narrow to document
    expectNothing("9 /");
    EXPECT_EQ(files_test::readAll(dir + "/out.prn"), "");
}

TEST_F(PrintMenu, WithoutTheQueueThePrinterIsNotReadyAndNoMenuOpens) {
    queueOnPath("");
    Session s;
    s.type("1 2 3");
    EXPECT_EQ(trimRight(s.text(24, 1, 40)), "printer not ready");
    s.type("/");
    EXPECT_EQ(s.text(24, 1, 11), "WORKSHEET: ");
    EXPECT_EQ(s.text(25, 1, 8), " 1formul");
}

}  // namespace
