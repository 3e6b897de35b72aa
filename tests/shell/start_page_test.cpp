// The start page's macro: the start-up worksheet autoexec.wrk runs its ALT-@ macro without a question
// only while it is a page the user agreed to, with the same contents, that no other user can change;
// and no start macro runs at all when they are switched off.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/trust_store.h"
#include "macro/macro_session.h"
#include "sheet/worksheet_file.h"
#include "shell/command_line.h"
#include "support/scratch_dir.h"

using testing_support::Session;
using testing_support::trimRight;

namespace {

const std::string NEW_PAGE = "Do you want to run the start macro of autoexec? - Press Y/N.";
const std::string CHANGED_PAGE = "Do you want to run the changed start macro of autoexec? - Press Y/N.";
const std::string OTHERS_PAGE =
    "Do you want to run the start macro of autoexec (others can write)? - Press Y/N.";

// autoexec.wrk with a start macro that types the word into line 1, col 1, and a note below it.
void writeStartPage(const std::string& word, const std::string& note = "") {
    std::filesystem::remove("autoexec.wrk");  // the program starts at its main menu, and saves anew
    Session s;
    s.type("1");
    testing_support::putLine(10, 1, {"ALT-@", "KEYS", "'" + word + "'D"});
    testing_support::putLine(11, 1, {"", "END"});
    testing_support::putLine(12, 1, {note});
    ASSERT_TRUE(sheet::saveWorksheet("autoexec", ".wrk"));
}

struct Case {
    const char* what;
    void (*before)();           // what changes before the run
    shell::StartOptions start;  // how the program is started
    std::string question;       // the question it asks at start-up; empty: none
    const char* answer;         // the keys that answer it
    std::string cell;           // what line 1, col 1 holds afterwards: the macro ran when "ran"
};

shell::StartOptions plain() {
    shell::StartOptions o;
    o.arenaBytes = 0;
    return o;
}
shell::StartOptions with(bool noStartMacros, bool trustStartPage) {
    shell::StartOptions o = plain();
    o.noStartMacros = noStartMacros;
    o.trustStartPage = trustStartPage;
    return o;
}
void nothing() {}
void changeContents() { writeStartPage("ran", "changed"); }
void othersCanWrite() { ASSERT_EQ(chmod("autoexec.wrk", 0664), 0); }
void onlyMine() { ASSERT_EQ(chmod("autoexec.wrk", 0644), 0); }

TEST(StartPage, RunsItsMacroOnlyWhenAgreedToWithTheseContents) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    writeStartPage("ran");
    onlyMine();
    // In order: each case runs on what the ones before left in the store.
    const Case cases[] = {
        {"the first run asks; no runs nothing and is not remembered", nothing, plain(), NEW_PAGE, "'n'",
         "<empty>"},
        {"asked again; yes runs it", nothing, plain(), NEW_PAGE, "'y'", "ran"},
        {"a yes is remembered", nothing, plain(), "", "", "ran"},
        {"switched off, nothing runs and nothing is asked", nothing, with(true, false), "", "", "<empty>"},
        {"changed contents ask again", changeContents, plain(), CHANGED_PAGE, "'y'", "ran"},
        {"and that yes is remembered", nothing, plain(), "", "", "ran"},
        {"a file others can write is asked about", othersCanWrite, plain(), OTHERS_PAGE, "'y'", "ran"},
        {"every time, trusted on the command line too", nothing, with(false, true), OTHERS_PAGE, "'n'",
         "<empty>"},
        {"once it is the user's own again it is trusted as before", onlyMine, plain(), "", "", "ran"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        Session s(c.start);
        if (!c.question.empty()) {
            EXPECT_EQ(trimRight(s.row(24)), c.question) << s.screenDump();
            s.type(c.answer);
        }
        EXPECT_EQ(s.text(24, 1, 20), "WORKSHEET: autoexec ") << s.screenDump();
        EXPECT_EQ(testing_support::cellAt(1, 1), c.cell) << s.screenDump();
    }
    std::ifstream store(files::trustStorePath());
    std::string line;
    ASSERT_TRUE(std::getline(store, line));
    EXPECT_EQ(line,
              files::fileHash("autoexec.wrk") + " " + std::filesystem::canonical("autoexec.wrk").string());
    EXPECT_FALSE(std::getline(store, line)) << "one entry per page";
}

TEST(StartPage, TheCommandLineTrustsItExplicitly) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    writeStartPage("ran");
    onlyMine();
    {
        Session s(with(false, true));
        EXPECT_EQ(testing_support::cellAt(1, 1), "ran") << s.screenDump();
    }
    Session s;  // remembered
    EXPECT_EQ(testing_support::cellAt(1, 1), "ran") << s.screenDump();
}

// A yes that the store cannot keep still runs the macro, and says so.
TEST(StartPage, AYesThatCannotBeRememberedSaysSo) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    writeStartPage("ran");
    onlyMine();
    std::ofstream("data");  // a file where the data directory would be
    std::string saved = std::getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", (dir.path() + "/data").c_str(), 1);
    {
        Session s;
        EXPECT_EQ(trimRight(s.row(24)), NEW_PAGE);
        s.type("'y'");
        EXPECT_EQ(s.text(24, 1, 25), "start page not remembered") << s.screenDump();
        s.type("/");
        EXPECT_EQ(testing_support::cellAt(1, 1), "ran") << s.screenDump();
    }
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

// The store in a data directory of the test's own, put back afterwards.
class OwnDataDirectory {
public:
    explicit OwnDataDirectory(const std::string& dir) : saved_(std::getenv("XDG_DATA_HOME")) {
        std::filesystem::create_directories(dir + "/plexo");
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    ~OwnDataDirectory() { setenv("XDG_DATA_HOME", saved_.c_str(), 1); }
    std::string store() const { return files::trustStorePath(); }

private:
    std::string saved_;
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A store that another user could have written says nothing, and a yes does not take it over: an entry
// planted there (for a page of the user's own, which it would then run unasked) is not kept when the
// store is written. A store that is a device or a FIFO is no store either (reading it hung the program).
TEST(StartPage, AStoreThatIsNotTheUsersPlainFileIsNotTakenOver) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(std::filesystem::create_directory("planted"));
    ASSERT_EQ(chdir("planted"), 0);
    writeStartPage("planted");
    onlyMine();
    const std::string plantedPage = std::filesystem::canonical("autoexec.wrk").string();
    const std::string plantedLine = files::fileHash("autoexec.wrk") + " " + plantedPage + "\n";
    ASSERT_EQ(chdir(".."), 0);
    writeStartPage("ran");
    onlyMine();
    const std::string ownLine =
        files::fileHash("autoexec.wrk") + " " + std::filesystem::canonical("autoexec.wrk").string() + "\n";
    struct StoreCase {
        const char* what;
        void (*make)(const std::string& store, const std::string& planted);
    };
    const StoreCase stores[] = {
        {"writable by others",
         [](const std::string& store, const std::string& planted) {
             std::ofstream(store) << planted;
             ASSERT_EQ(chmod(store.c_str(), 0666), 0);
         }},
        {"a device", [](const std::string& store, const std::string&) { std::filesystem::create_symlink("/dev/zero", store); }},
        {"a FIFO", [](const std::string& store, const std::string&) { ASSERT_EQ(mkfifo(store.c_str(), 0600), 0); }},
    };
    for (const StoreCase& c : stores) {
        SCOPED_TRACE(c.what);
        OwnDataDirectory data(dir.path() + "/data-" + std::to_string(&c - stores));
        c.make(data.store(), plantedLine);
        {
            Session s;
            EXPECT_EQ(trimRight(s.row(24)), NEW_PAGE) << s.screenDump();
            s.type("'y'");
            EXPECT_EQ(testing_support::cellAt(1, 1), "ran") << s.screenDump();
        }
        EXPECT_EQ(contents(data.store()), ownLine);
        ASSERT_EQ(chdir("planted"), 0);
        {
            Session s;
            EXPECT_EQ(trimRight(s.row(24)), NEW_PAGE) << "the planted entry ran its page unasked";
        }
        ASSERT_EQ(chdir(".."), 0);
    }
}

// A data directory that others can write is no place for the store: a link planted where the store's
// new copy is written made the yes overwrite the file it pointed to. The macro runs, and the yes is not
// remembered.
TEST(StartPage, NothingIsWrittenIntoADataDirectoryOthersCanWrite) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    writeStartPage("ran");
    onlyMine();
    std::ofstream("victim") << "precious";
    OwnDataDirectory data(dir.path() + "/data");
    ASSERT_EQ(chmod((dir.path() + "/data/plexo").c_str(), 0777), 0);
    std::filesystem::create_symlink(dir.path() + "/victim", data.store() + ".new");
    Session s;
    EXPECT_EQ(trimRight(s.row(24)), NEW_PAGE) << s.screenDump();
    s.type("'y'");
    EXPECT_EQ(s.text(24, 1, 25), "start page not remembered") << s.screenDump();
    s.type("/");
    EXPECT_EQ(testing_support::cellAt(1, 1), "ran") << s.screenDump();
    EXPECT_EQ(contents("victim"), "precious");
    EXPECT_FALSE(std::filesystem::exists(data.store()));
}

// The yes is for the page as it was asked about: contents that came while the question waited are not
// what was agreed to, and ask again at the next start (they were remembered as trusted).
TEST(StartPage, AYesRemembersThePageAsItWasAskedAbout) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    writeStartPage("sneaked in");
    const std::string later = contents("autoexec.wrk");
    writeStartPage("ran");
    onlyMine();
    {
        Session s;
        EXPECT_EQ(trimRight(s.row(24)), NEW_PAGE) << s.screenDump();
        std::ofstream("autoexec.wrk", std::ios::binary | std::ios::trunc) << later;
        s.type("'y'");
        EXPECT_EQ(testing_support::cellAt(1, 1), "ran") << "the page loaded is the one that runs";
    }
    Session s;
    EXPECT_EQ(trimRight(s.row(24)), CHANGED_PAGE) << s.screenDump();
}

// The switch of the command line and of the environment, for the terminal program and batch runs.
TEST(StartPage, SwitchedOffOnTheCommandLineOrInTheEnvironment) {
    EXPECT_TRUE(shell::parseCommandLine({"--no-start-macros"}).noStartMacros);
    EXPECT_TRUE(shell::parseCommandLine({"--no-start-macros", "budget.wrk"}).noStartMacros);
    EXPECT_TRUE(shell::parseCommandLine({"--batch", "--load", "a.wrk", "--start-macros", "--no-start-macros"})
                    .noStartMacros);
    EXPECT_TRUE(shell::parseCommandLine({"--trust-start-page"}).trustStartPage);
    EXPECT_EQ(shell::parseCommandLine({"--trust-start-page", "budget.wrk"}).kind,
              shell::RunKind::USAGE_ERROR);
    EXPECT_EQ(shell::parseCommandLine({"--trust-start-page", "--batch", "--recalc"}).kind,
              shell::RunKind::USAGE_ERROR);
    for (const char* on : {"1", "yes"}) EXPECT_TRUE(shell::startMacrosOffIn(on)) << on;
    for (const char* off : {"", "0"}) EXPECT_FALSE(shell::startMacrosOffIn(off)) << off;
    EXPECT_FALSE(shell::startMacrosOffIn(nullptr));
}

}  // namespace
