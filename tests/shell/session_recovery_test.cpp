// The session's recovery and the lock of its worksheet, as the user meets them: a session killed with
// unsaved work (a worksheet, changed tables) leaves a recovery that the next start offers; one that saves
// or leaves leaves none; a second session that loads a worksheet open elsewhere is told so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "files/file_fixture.h"
#include "files/own_files.h"
#include "shell/session_recovery.h"
#include "store/tables.h"
#include "support/session.h"
#include "support/table_files.h"

namespace {

using testing_support::screenCell;
using testing_support::Session;
using testing_support::trimRight;

constexpr size_t ARENA = size_t(4) << 20;
const std::string RECOVERY_BAR = " 1recovr 2delete 3later";

// A session in a child process that types the keys, keeps its recovery at every key, and is then killed
// (SIGKILL) as a lost terminal or a crash would end it. True when it had written its recovery.
bool killedSessionAfter(const std::string& keys) {
    pid_t child = ::fork();
    if (child == 0) {
        bool written = false;
        {
            Session s(ARENA, true);
            shell::setRecoveryInterval(std::chrono::milliseconds(0));
            s.type(keys);
            written = !shell::recoveryPath().empty();
            if (written) ::kill(::getpid(), SIGKILL);
        }
        ::_exit(1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<files::OwnFile> recoveries() {
    std::vector<files::OwnFile> found;
    for (const files::OwnFile& f : files::listOwnFiles("."))
        if (f.kind == files::OwnKind::RECOVERY) found.push_back(f);
    return found;
}

class SessionRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.ok()); }
    testing_support::ScratchDir scratch;
};

TEST_F(SessionRecoveryTest, AKilledSessionsWorksheetIsOfferedAtTheNextStart) {
    ASSERT_TRUE(killedSessionAfter("1 '42' /"));
    ASSERT_EQ(recoveries().size(), 1u);
    {
        // Later keeps it for another start.
        Session s(ARENA, true);
        EXPECT_EQ(trimRight(s.row(24).substr(0, 68)),
                  "unsaved work of an ended session: the work of a new worksheet");
        EXPECT_EQ(trimRight(s.row(25)), RECOVERY_BAR);
        s.type("3");
        EXPECT_EQ(trimRight(s.row(25)).substr(0, 8), " 1wrksht");
    }
    ASSERT_EQ(recoveries().size(), 1u);
    {
        Session s(ARENA, true);
        s.type("1");
        EXPECT_EQ(trimRight(s.row(24)).substr(0, 10), "WORKSHEET:");
        EXPECT_EQ(testing_support::trimmed(screenCell(s, 1, 1)), "42");
        EXPECT_TRUE(recoveries().empty());  // this session keeps the work now
        // Still unsaved: leaving asks.
        s.type("E");
        EXPECT_EQ(s.text(24, 1, 56), "Do you want to ignore changes to worksheet? - Press Y/N.");
        s.type("'y'");
    }
    // Delete removes it without a trace.
    ASSERT_TRUE(killedSessionAfter("1 '7' /"));
    {
        Session s(ARENA, true);
        s.type("2");
        EXPECT_EQ(trimRight(s.row(25)).substr(0, 8), " 1wrksht");
    }
    EXPECT_TRUE(files::listOwnFiles(".").empty());
}

TEST_F(SessionRecoveryTest, ChangedTablesAreOfferedAndWrittenBackToTheirFiles) {
    using namespace testing_support::table_files;
    writeFile("REGION.dix", dixFile({{"east", 'n'}, {"west", 'n'}}));
    writeFile("PERIOD.dix", dixFile({{"jan", 'n'}, {"feb", 'n'}}));
    PString<8> names[2] = {PString<8>("REGION"), PString<8>("PERIOD")};
    ASSERT_TRUE(tables::createTableFile("TWO", names, 2, {1, 0}).ok);
    shell::resetProgramState(ARENA);
    // A value typed into the table's view, not saved.
    ASSERT_TRUE(killedSessionAfter("2 1 'TWO' / 3 1 '12' D"));
    {
        Session s(ARENA, true);
        EXPECT_EQ(trimRight(s.row(24).substr(0, 68)), "unsaved work of an ended session: changes to tables");
        s.type("1");
        EXPECT_EQ(trimRight(s.text(24, 1, 60)), "Do you want to update file: TWO.tab? - Press Y/N.");
        s.type("'y'");
        EXPECT_EQ(trimRight(s.row(25)).substr(0, 8), " 1wrksht");
        EXPECT_TRUE(files::listOwnFiles(".").empty());
        s.type("2 1 'TWO' / 3 1");
        EXPECT_EQ(trimRight(s.row(3)), "2  east       12        0");
    }
}

// A worksheet saved while a table is still unsaved: the recovery keeps the table only, at once, so that an
// end of the session soon after the save does not bring the worksheet back as it was before the save.
TEST_F(SessionRecoveryTest, ASavedWorksheetLeavesTheRecoveryAtOnce) {
    using namespace testing_support::table_files;
    writeFile("REGION.dix", dixFile({{"east", 'n'}, {"west", 'n'}}));
    writeFile("PERIOD.dix", dixFile({{"jan", 'n'}, {"feb", 'n'}}));
    PString<8> names[2] = {PString<8>("REGION"), PString<8>("PERIOD")};
    ASSERT_TRUE(tables::createTableFile("TWO", names, 2, {1, 0}).ok);
    shell::resetProgramState(ARENA);
    pid_t child = ::fork();
    if (child == 0) {
        {
            Session s(ARENA, true);
            shell::setRecoveryInterval(std::chrono::milliseconds(0));
            s.type("1 1");
            for (char c : std::string("5>>db('two','east','jan')")) {
                s.backend().pushKey(testing_support::charKey(uint8_t(c)));
                s.idle();
            }
            s.type("/ 7");
            // Kept: the worksheet and the table. Then the worksheet is saved, long before the next write
            // would be due.
            shell::setRecoveryInterval(std::chrono::hours(1));
            s.type("2 2 1 'kept' / D");
            ::kill(::getpid(), SIGKILL);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(recoveries().size(), 1u);
    Session s(ARENA, true);
    EXPECT_EQ(trimRight(s.row(24).substr(0, 68)), "unsaved work of an ended session: changes to tables");
}

TEST_F(SessionRecoveryTest, NothingIsKeptOnceTheWorkIsSavedOrLeft) {
    Session s(ARENA, true);
    shell::setRecoveryInterval(std::chrono::milliseconds(0));
    s.type("1 '1' /");
    EXPECT_FALSE(shell::recoveryPath().empty());
    EXPECT_EQ(recoveries().size(), 1u);
    s.type("2 2 1 'kept' /");  // saved
    EXPECT_TRUE(shell::recoveryPath().empty());
    EXPECT_TRUE(recoveries().empty());
    s.type("'2' /");
    EXPECT_EQ(recoveries().size(), 1u);
    s.type("E 'y'");  // left
    EXPECT_TRUE(recoveries().empty());
}

TEST_F(SessionRecoveryTest, AWorksheetOpenInAnotherSessionIsToldOf) {
    {
        Session s(ARENA, true);
        s.type("1 'abc' D 2 2 1 'budget' /");
        EXPECT_EQ(files_test::listDir(scratch.path()),
                  (std::vector<std::string>{".budget.wrk.lock", "budget.wrk"}));
    }
    EXPECT_EQ(files_test::listDir(scratch.path()), std::vector<std::string>{"budget.wrk"});
    // Another session has it open: its lock on the lock file.
    int theirs = ::open(".budget.wrk.lock", O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(theirs, LOCK_EX), 0);
    {
        Session s(ARENA, true);
        s.type("1 2 1 1 'budget' /");
        EXPECT_EQ(trimRight(s.row(24).substr(0, 58)), "budget.wrk is open in another session");
        s.type("/ 'x' D 2 2 1 /");
        EXPECT_EQ(trimRight(s.text(24, 1, 80)),
                  "Do you want to replace budget.wrk, open in another session? - Press Y/N.");
        s.type("'n' E 'y'");
    }
    ::close(theirs);
}

}  // namespace
