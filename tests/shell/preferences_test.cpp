// The preferences file: written byte for byte, read back key by key, and the directories around it.
#include "shell/preferences.h"

#include <cerrno>

#include "files/file_fixture.h"
#include "files/file_system.h"

namespace {
using files_test::readAll;
using files_test::writeAll;

class PreferencesTest : public files_test::ScratchDir {
protected:
    std::string cwd() { return std::filesystem::current_path().string(); }
};

TEST_F(PreferencesTest, WithoutAFileTheInitialValuesHold) {
    options::setColourPreference(true);  // left over from an earlier run in this process
    options::setPrintDevice("x");
    options::readPreferences();
    EXPECT_FALSE(options::get().colourPreference);
    EXPECT_FALSE(options::get().herculesPreference);
    EXPECT_FALSE(options::get().relRefAsPosition);
    EXPECT_EQ(options::get().searchOrder.view(), "a:");
    EXPECT_EQ(options::get().pagingDrive.view(), "");
    EXPECT_EQ(options::get().printDevice.view(), "prn");
    EXPECT_EQ(options::get().startDirectory.view(), dir);
    EXPECT_EQ(options::get().defaultDirectory.view(), dir);
    EXPECT_FALSE(backend.colourSet());
    EXPECT_TRUE(backend.messages.empty());
}

TEST_F(PreferencesTest, SaveWritesTheSixLinesInTheStartDirectory) {
    options::readPreferences();
    std::filesystem::create_directories("work");
    options::setColourPreference(true);
    options::setDefaultDirectory(dir + "/work");
    ASSERT_TRUE(options::changeToDefaultDirectory());
    options::savePreferences();
    EXPECT_EQ(readAll(dir + "/plx.prf"), "cy\r\nfn\r\nda:\r\nop\r\nod" + dir + "/work\r\npfprn\r\n");
    EXPECT_EQ(cwd(), dir + "/work");
    EXPECT_FALSE(std::filesystem::exists("plx.prf"));
    EXPECT_TRUE(backend.messages.empty());

    // Replacing it asks first; no keeps the old file and still goes back to the default directory.
    options::setColourPreference(false);
    options::setHerculesPreference(true);
    options::setRelRefAsPosition(true);
    options::setSearchOrder("c:\\lib;a:");
    options::setPagingDrive("/tmp");
    options::setPrintDevice("out.txt");
    backend.answer('n');
    options::savePreferences();
    EXPECT_EQ(backend.messages, std::vector<std::string>{"Do you want to update file: plx.prf? - Press Y/N."});
    EXPECT_EQ(readAll(dir + "/plx.prf"), "cy\r\nfn\r\nda:\r\nop\r\nod" + dir + "/work\r\npfprn\r\n");
    EXPECT_EQ(cwd(), dir + "/work");

    backend.answer('y');
    options::savePreferences();
    EXPECT_EQ(readAll(dir + "/plx.prf"),
              "ch\r\nfy\r\ndc:\\lib;a:\r\nop/tmp\r\nod" + dir + "/work\r\npfout.txt\r\n");

    // A save that fails part way leaves the file as it was.
    backend.messages.clear();
    files::injectWriteFailures(1, ENOSPC);
    options::savePreferences();
    EXPECT_EQ(backend.messages.back(), "disk full");
    EXPECT_EQ(readAll(dir + "/plx.prf"),
              "ch\r\nfy\r\ndc:\\lib;a:\r\nop/tmp\r\nod" + dir + "/work\r\npfout.txt\r\n");
    EXPECT_EQ(files_test::listDir(dir), (std::vector<std::string>{"plx.prf", "work"}));
    EXPECT_EQ(cwd(), dir + "/work");

    // The next start reads it from the start-up directory and goes on in the default directory.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    options::readPreferences();
    EXPECT_TRUE(options::get().herculesPreference);
    EXPECT_FALSE(options::get().colourPreference);
    EXPECT_EQ(options::get().startDirectory.view(), dir);
    EXPECT_EQ(options::get().defaultDirectory.view(), dir + "/work");
    EXPECT_EQ(cwd(), dir + "/work");
    EXPECT_TRUE(options::returnToStartDirectory());
    EXPECT_EQ(cwd(), dir);
}

// Automatic recalculation, the classic screen and UTF-8 text files: a line each after the six, only when
// on; a file without them (every older one) reads with them off.
TEST_F(PreferencesTest, PlexosOwnOptionsFollowTheSixLinesWhenOn) {
    options::readPreferences();
    options::setAutoRecalc(true);
    options::setClassicScreen(true);
    options::setUtf8Output(true);
    options::savePreferences();
    EXPECT_EQ(readAll(dir + "/plx.prf"),
              "cn\r\nfn\r\nda:\r\nop\r\nod" + dir + "\r\npfprn\r\nry\r\nsc\r\neu\r\n");
    options::readPreferences();
    EXPECT_TRUE(options::get().autoRecalc);
    EXPECT_TRUE(options::get().classicScreen);
    EXPECT_TRUE(options::get().utf8Output);
    writeAll("plx.prf", "cn\r\nfn\r\nda:\r\nop\r\nod" + dir + "\r\npfprn\r\n");
    options::readPreferences();
    EXPECT_FALSE(options::get().autoRecalc);
    EXPECT_FALSE(options::get().classicScreen);
    EXPECT_FALSE(options::get().utf8Output);
    options::setAutoRecalc(false);
    options::savePreferences();  // answered by the test's key
    EXPECT_EQ(readAll(dir + "/plx.prf"), "cn\r\nfn\r\nda:\r\nop\r\nod" + dir + "\r\npfprn\r\n");
}

// What the command line sets for one run (--print-device, --classic, the directory of the worksheet it
// names) is in force, but a save keeps the file's values for them; an option set again since is saved.
TEST_F(PreferencesTest, TheCommandLinesSettingsAreNotSaved) {
    std::filesystem::create_directories("reports");
    options::readPreferences();
    options::setAutoRecalc(true);
    options::setPrintDeviceForRun("demo.lst");
    options::setClassicScreenForRun();
    ASSERT_EQ(chdir("reports"), 0);
    options::setDirectoryForRun(dir + "/reports");
    EXPECT_EQ(options::get().printDevice.view(), "demo.lst");
    EXPECT_TRUE(options::get().classicScreen);
    EXPECT_EQ(cwd(), dir + "/reports");
    options::savePreferences();
    EXPECT_EQ(readAll(dir + "/plx.prf"), "cn\r\nfn\r\nda:\r\nop\r\nod" + dir + "\r\npfprn\r\nry\r\n");
    EXPECT_EQ(cwd(), dir + "/reports");
    EXPECT_EQ(options::get().printDevice.view(), "demo.lst");

    options::setPrintDevice("out.lst");
    options::setClassicScreen(false);
    backend.answer('y');
    options::savePreferences();
    EXPECT_EQ(readAll(dir + "/plx.prf"), "cn\r\nfn\r\nda:\r\nop\r\nod" + dir + "\r\npfout.lst\r\nry\r\n");
}

TEST_F(PreferencesTest, ReadingTakesEachKeyInTurn) {
    std::filesystem::create_directories("sub");
    std::string longPaging(100, 'p');
    writeAll("PLX.PRF",
             "ch\ncy\r\nfy\r\nd" + std::string(90, 'd') + "\r\nop" + longPaging + "\r\nodc:sub\r\n"
             "pfprinter12345\r\nxx ignored\r\nzz\r\n\r\nf\r\n");
    options::readPreferences();
    EXPECT_TRUE(options::get().colourPreference);  // the later line wins
    EXPECT_FALSE(options::get().herculesPreference);
    EXPECT_FALSE(options::get().relRefAsPosition);  // "f" alone: not "y"
    EXPECT_EQ(options::get().searchOrder.view(), std::string(80, 'd'));
    EXPECT_EQ(options::get().pagingDrive.view(), std::string(80, 'p'));
    EXPECT_EQ(options::get().printDevice.view(), "printer1");
    EXPECT_EQ(options::get().defaultDirectory.view(), "c:sub");
    EXPECT_EQ(cwd(), dir + "/sub");
    EXPECT_TRUE(backend.colourSet());
    EXPECT_TRUE(backend.messages.empty());

    // A default directory that has gone: reported, the program stays where it is, the value is kept.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    writeAll("PLX.PRF", "c\r\nodc:\\gone\\away\r\n");
    options::readPreferences();
    EXPECT_FALSE(options::get().colourPreference);
    EXPECT_EQ(backend.messages, std::vector<std::string>{"path not found"});
    EXPECT_EQ(options::get().defaultDirectory.view(), "c:\\gone\\away");
    EXPECT_EQ(cwd(), dir);
    EXPECT_FALSE(backend.colourSet());
}

}  // namespace
