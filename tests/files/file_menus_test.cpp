// FILE UTILITIES, MODIFY DRIVE and the global options menu, driven through the keys.
#include <cerrno>
#include <memory>

#include "base/options.h"
#include "file_fixture.h"
#include "support/session.h"

namespace {
using files_test::listDir;
using files_test::readAll;
using files_test::writeAll;
using testing_support::Session;

const std::string MAIN_BAR = " 1wrksht 2tables 3dimens 4       5       6       7files  8       9global 0help  ";

std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

class FileMenusTest : public files_test::ScratchDir {
protected:
    void start() { s = std::make_unique<Session>(); }
    void TearDown() override {
        s.reset();
        ScratchDir::TearDown();
    }
    std::string title() { return s->text(24, 1, 60); }
    std::string cwd() { return std::filesystem::current_path().string(); }
    std::unique_ptr<Session> s;
};

TEST_F(FileMenusTest, EraseAsksThenErasesAndAsksAgain) {
    writeAll("a.dbf", "1");
    writeAll("B.DBF", "2");
    writeAll("c.wrk", "3");
    start();
    s->type("7");
    EXPECT_EQ(title(), padded("FILE UTILITIES").substr(0, 60));
    EXPECT_EQ(s->row(25).substr(0, 24), " 1erase  2copy   3rename");
    s->type("1");
    EXPECT_EQ(s->row(25), padded("pick file type: wrk"));
    s->type("'dbf' /");
    EXPECT_EQ(s->row(25), padded("erase file: B"));  // the first of the list is offered
    EXPECT_EQ(s->text(23, 1, 17), "B        a       ");
    s->type("R");
    EXPECT_EQ(s->row(25), padded("erase file: a"));
    s->type("/");
    EXPECT_EQ(s->row(24), padded("Do you want to erase file? - Press Y/N."));
    s->type("'n'");
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"B.DBF", "a.dbf", "c.wrk"}));
    s->type("'a' / 'y'");
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"B.DBF", "c.wrk"}));
    EXPECT_EQ(s->row(25), padded("erase file: B"));  // offered again until Esc
    s->type("E");
    EXPECT_EQ(title(), padded("FILE UTILITIES").substr(0, 60));
    s->type("1 E");  // Esc at the type: back to the menu
    EXPECT_EQ(title(), padded("FILE UTILITIES").substr(0, 60));
    s->type("E");
    EXPECT_EQ(s->row(25), MAIN_BAR);
}

TEST_F(FileMenusTest, CopyAndRename) {
    std::string big(1000, 'q');
    writeAll("src.wrk", big);
    writeAll("dst.wrk", "old");
    start();
    s->type("7 2 /");
    EXPECT_EQ(s->row(25).substr(0, 15), "copy file: dst ");
    s->type("'src' T 'new' /");
    EXPECT_EQ(readAll("new.wrk"), big);
    // Over an existing file the update question comes first; no leaves it alone.
    s->type("2 / 'src' T 'dst' /");
    EXPECT_EQ(s->row(24), padded("Do you want to update file: dst.wrk? - Press Y/N."));
    s->type("'n'");
    EXPECT_EQ(readAll("dst.wrk"), "old");
    // A copy onto a full disk keeps the old file and leaves no backup (the listing below).
    files::injectWriteFailures(1, ENOSPC);
    s->type("2 / 'src' T 'dst' / 'y'");
    EXPECT_EQ(s->row(24).substr(0, 9), "disk full");
    s->type("'x'");
    files::clearInjectedFailures();
    EXPECT_EQ(readAll("dst.wrk"), "old");
    s->type("2 / 'missing' T 'dst' /");
    EXPECT_EQ(s->row(24).substr(0, 30), padded("file not found: missing.wrk").substr(0, 30));
    s->type("'x'");
    EXPECT_EQ(title(), padded("FILE UTILITIES").substr(0, 60));

    s->type("3 / 'src' T 'moved' /");
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"dst.wrk", "moved.wrk", "new.wrk"}));
    // An existing name is never overwritten by a rename.
    s->type("3 / 'moved' T 'dst' /");
    EXPECT_EQ(s->row(24).substr(0, 9), "i/o error");
    s->type("'x'");
    EXPECT_EQ(readAll("dst.wrk"), "old");
    EXPECT_EQ(readAll("moved.wrk"), big);
    EXPECT_EQ(s->bells(), 3);  // the three messages
}

// Enter before the second field was ever reached leaves it empty: that names no file, and nothing is made.
TEST_F(FileMenusTest, CopyOrRenameToNoNameIsRefused) {
    writeAll("src.wrk", "data");
    start();
    s->type("7 2 / /");
    EXPECT_EQ(s->row(24).substr(0, 10), "i/o error ");
    s->type("'x' 3 / /");
    EXPECT_EQ(s->row(24).substr(0, 10), "i/o error ");
    s->type("'x'");
    EXPECT_EQ(title(), padded("FILE UTILITIES").substr(0, 60));
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"src.wrk"});
    EXPECT_EQ(readAll("src.wrk"), "data");
}

// A current directory that has been removed cannot be told: the error is shown and MODIFY DRIVE ends.
TEST_F(FileMenusTest, ModifyDriveEndsWhenTheDirectoryCannotBeTold) {
    std::filesystem::create_directories("gone");
    ASSERT_EQ(chdir("gone"), 0);
    start();
    std::filesystem::remove(dir + "/gone");
    s->type("9 3 1");
    EXPECT_EQ(s->row(24).substr(0, 15), "path not found ");
    s->type("'x'");
    EXPECT_EQ(title(), padded("SET/SAVE GLOBAL DEFAULT OPTIONS").substr(0, 60));
    ASSERT_EQ(chdir(dir.c_str()), 0);
}

TEST_F(FileMenusTest, ModifyDriveSetsDirectorySearchOrderAndPaging) {
    std::filesystem::create_directories("sub");
    start();
    s->type("9 3");
    EXPECT_EQ(title(), padded("MODIFY DRIVE").substr(0, 60));
    EXPECT_EQ(s->row(25).substr(0, 24), " 1deflt  2search 3paging");
    s->type("1");
    EXPECT_EQ(s->row(25), padded("set directory path to: " + dir));
    s->type("'sub' /");
    EXPECT_EQ(cwd(), dir + "/sub");
    EXPECT_EQ(options::get().defaultDirectory.view(), dir + "/sub");
    s->type("1 'c:\\nowhere' /");
    EXPECT_EQ(s->row(24).substr(0, 14), "path not found");
    s->type("'x'");
    EXPECT_EQ(cwd(), dir + "/sub");
    s->type("2");
    EXPECT_EQ(s->row(25), padded("set secondary drive search order: a:"));
    s->type("'a:;c:\\lib' /");
    EXPECT_EQ(options::get().searchOrder.view(), "a:;c:\\lib");
    s->type("3 '/var/tmp' /");
    EXPECT_EQ(options::get().pagingDrive.view(), "/var/tmp");
    s->type("3 'x' E");  // Esc keeps the old value
    EXPECT_EQ(options::get().pagingDrive.view(), "/var/tmp");
    s->type("E");
    EXPECT_EQ(title(), padded("SET/SAVE GLOBAL DEFAULT OPTIONS").substr(0, 60));
    s->type("E");
    EXPECT_EQ(s->row(25), MAIN_BAR);
}

TEST_F(FileMenusTest, GlobalOptionsAndTheSave) {
    start();
    s->type("9");
    EXPECT_EQ(title(), padded("SET/SAVE GLOBAL DEFAULT OPTIONS").substr(0, 60));
    EXPECT_EQ(s->row(25).substr(0, 40), " 1save   2video  3drives 4relref 5printf");
    s->type("2");
    EXPECT_EQ(title(), padded("PICK VIDEO TYPE").substr(0, 60));
    s->type("2");
    EXPECT_TRUE(s->backend().colourSet());
    EXPECT_EQ(title(), padded("SET/SAVE GLOBAL DEFAULT OPTIONS").substr(0, 60));
    s->type("4 1");
    EXPECT_TRUE(options::get().relRefAsPosition);
    s->type("4 E");
    EXPECT_TRUE(options::get().relRefAsPosition);
    s->type("5");
    EXPECT_EQ(s->row(25), padded("set print device to: prn"));
    s->type("'printer12345' /");
    EXPECT_EQ(options::get().printDevice.view(), "printer1");
    s->type("1");
    EXPECT_EQ(s->row(25), MAIN_BAR);  // the save closes the menu
    EXPECT_EQ(readAll("plx.prf"), "cy\r\nfy\r\nda:\r\nop\r\nod" + dir + "\r\npfprinter1\r\n");

    // Hercules: the text stays monochrome, and the save asks before it replaces the file.
    s->type("9 2 3");
    EXPECT_TRUE(options::get().herculesPreference);
    EXPECT_FALSE(options::get().colourPreference);
    EXPECT_FALSE(s->backend().colourSet());
    s->type("1");
    EXPECT_EQ(s->row(24), padded("Do you want to update file: plx.prf? - Press Y/N."));
    s->type("'y'");
    EXPECT_EQ(readAll("plx.prf").substr(0, 4), "ch\r\n");
    EXPECT_EQ(s->row(25), MAIN_BAR);
    EXPECT_EQ(s->bells(), 0);
}

TEST_F(FileMenusTest, TheNextStartReadsTheSavedPreferences) {
    std::filesystem::create_directories("work");
    writeAll("plx.prf", "cy\r\nfn\r\nda:\r\nop\r\nod" + dir + "/work\r\npfprn\r\n");
    start();
    EXPECT_TRUE(s->backend().colourSet());
    EXPECT_EQ(cwd(), dir + "/work");
    EXPECT_EQ(s->row(25), MAIN_BAR);
    // Leaving the program goes back to the start-up directory.
    s->type("E 'y'");
    EXPECT_TRUE(s->finished());
    EXPECT_EQ(cwd(), dir);
}

}  // namespace
