// Saves killed (SIGKILL) in place of each of their system calls, through the file layer's failure
// injection: the file is always whole, old or new; the next start offers complete new contents ("a save of
// data.wrk was interrupted"), removes unfinished ones without a word, and tells of a dimension worksheet
// whose dimension file was not written after it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "base/file_kinds.h"
#include "commands/worksheet_file_commands.h"
#include "files/file_fixture.h"
#include "files/file_system.h"
#include "files/own_files.h"
#include "sheet/dimension_compiler.h"
#include "sheet/worksheet_file.h"
#include "support/cells.h"
#include "support/session.h"

namespace {

using files_test::readAll;
using files_test::writeAll;
using testing_support::Session;
using testing_support::trimRight;

const std::string SAVE_BAR = " 1older  2newer  3both";

// The worksheet of the test: a number and a text, the number given.
void fillWorksheet(double number) {
    testing_support::putNumber(1, 1, number);
    testing_support::putText(2, 1, "text");
}

// Runs work in a child process on a fresh program state answering "y" (keys for prompts first), with
// the process killed at the kill-th changing call from the start of work (0: never). True when the child
// was killed, false when it ended by itself.
bool runKilledAt(int kill, const std::string& keys, const std::function<void()>& work) {
    pid_t child = ::fork();
    if (child == 0) {
        platform::HeadlessBackend backend(false);
        console::setBackend(&backend);
        shell::resetProgramState(testing_support::TEST_ARENA_BYTES);
        backend.setAutoKey(testing_support::charKey('y'));
        for (const testing_support::KeyStep& k : testing_support::parseKeys(keys)) backend.pushKey(k.key);
        files::injectKillAt(kill);
        work();
        ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<files::OwnFile> ownFiles(files::OwnKind kind) {
    std::vector<files::OwnFile> found;
    for (const files::OwnFile& f : files::listOwnFiles(".")) {
        if (f.kind == kind) found.push_back(f);
    }
    return found;
}

class InterruptedSaveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.ok()); }
    testing_support::ScratchDir scratch;
};

TEST_F(InterruptedSaveTest, KilledAtEachStepTheFileIsWholeAndTheNextStartOffersTheNewer) {
    auto saveWith = [](double number) {
        return [number] {
            shell::setWorkMode(shell::WORKSHEET);
            if (!sheet::createNewWorksheet()) return;
            fillWorksheet(number);
            (void)sheet::saveWorksheet("data", file_kinds::WORKSHEET.ext);
        };
    };
    ASSERT_FALSE(runKilledAt(0, "", saveWith(2)));
    const std::string newer = readAll("data.wrk");
    ASSERT_FALSE(runKilledAt(0, "", saveWith(1)));
    const std::string older = readAll("data.wrk");
    ASSERT_NE(older, newer);

    int offered = 0, steps = 0, offeredAt = 0;
    for (int kill = 1; runKilledAt(kill, "", saveWith(2)); ++kill) {
        SCOPED_TRACE("killed at step " + std::to_string(kill));
        steps = kill;
        std::string now = readAll("data.wrk");
        ASSERT_TRUE(now == older || now == newer);
        std::vector<files::OwnFile> backups = ownFiles(files::OwnKind::BACKUP);
        ASSERT_LE(backups.size(), 1u);
        if (!backups.empty()) {
            EXPECT_EQ(readAll(backups[0].path), newer);
            ++offered;
            offeredAt = kill;
            Session s(size_t(4) << 20, true);
            EXPECT_EQ(trimRight(s.row(24).substr(0, 34)), "a save of data.wrk was interrupted");
            EXPECT_EQ(trimRight(s.row(25)), SAVE_BAR);
            s.type("2");  // the newer
            EXPECT_EQ(readAll("data.wrk"), newer);
        } else {
            // Unfinished new contents go at the next start without a word.
            Session s(size_t(4) << 20, true);
            EXPECT_EQ(trimRight(s.row(25)).substr(0, 8), " 1wrksht");
        }
        EXPECT_TRUE(files::listOwnFiles(".").empty());
        writeAll("data.wrk", older);
    }
    EXPECT_GE(steps, 6);    // create, writes, force out, name as complete, rename, ...
    EXPECT_GE(offered, 1);  // between the complete new contents and their taking the file's place

    // The older kept, or both: the newer beside it under a name the prompts list.
    writeAll("data.wrk", older);
    ASSERT_TRUE(runKilledAt(offeredAt, "", saveWith(2)));
    ASSERT_EQ(ownFiles(files::OwnKind::BACKUP).size(), 1u);
    {
        Session s(size_t(4) << 20, true);
        s.type("3");
        EXPECT_EQ(trimRight(s.row(24).substr(0, 58)), "the newer data.wrk is data~1.wrk");
        s.type("/");
    }
    EXPECT_EQ(readAll("data.wrk"), older);
    EXPECT_EQ(readAll("data~1.wrk"), newer);
    ASSERT_TRUE(runKilledAt(offeredAt, "", saveWith(2)));
    {
        Session s(size_t(4) << 20, true);
        s.type("1");
    }
    EXPECT_EQ(readAll("data.wrk"), older);
    EXPECT_TRUE(files::listOwnFiles(".").empty());
}

TEST_F(InterruptedSaveTest, ADimensionFileNotWrittenAfterItsWorksheetIsToldOfAtTheNextStart) {
    // The dimension worksheet saved through its command: F1 wrksht... the save prompt takes "regions".
    auto saveDimension = [](const char* second) {
        return [second] {
            shell::setWorkMode(shell::DIMENSION);
            if (!sheet::createNewWorksheet()) return;
            testing_support::putText(1, 1, "n");
            testing_support::putText(1, 2, "first");
            testing_support::putText(2, 1, "n");
            testing_support::putText(2, 2, second);
            sheet::saveDimensionWorksheetCommand();
        };
    };
    const std::string keys = "'regions' /";
    ASSERT_FALSE(runKilledAt(0, keys, saveDimension("second")));
    const std::string olderDix = readAll("regions.dix"), olderDiw = readAll("regions.diw");
    ASSERT_FALSE(runKilledAt(0, keys, saveDimension("other")));
    const std::string newerDix = readAll("regions.dix"), newerDiw = readAll("regions.diw");
    ASSERT_NE(olderDix, newerDix);

    bool told = false;
    for (int kill = 1; runKilledAt(kill, keys, saveDimension("other")); ++kill) {
        SCOPED_TRACE("killed at step " + std::to_string(kill));
        std::string diw = readAll("regions.diw"), dix = readAll("regions.dix");
        ASSERT_TRUE(diw == olderDiw || diw == newerDiw);
        ASSERT_TRUE(dix == olderDix || dix == newerDix);
        bool disagree = diw == newerDiw && dix == olderDix;
        // Whatever backups the kill left are offered first: the older kept.
        Session s(size_t(4) << 20, true);
        while (s.row(24).rfind("a save of", 0) == 0) s.type("1");
        if (disagree) {
            // Whole on the message line, also for names of seven letters.
            EXPECT_EQ(trimRight(s.row(24).substr(0, 58)),
                      "regions.dix may not match regions.diw: save interrupted");
            s.type("/");
            EXPECT_EQ(trimRight(s.row(24)),
                      "Do you want to compile regions.dix again from regions.diw? - Press Y/N.");
            s.type("'y'");
            EXPECT_EQ(readAll("regions.dix"), newerDix);
            // Back at the main menu, with nothing of the dimension worksheet's turn on its title line.
            EXPECT_EQ(s.row(24).find("RECALC"), std::string::npos) << s.row(24);
            told = true;
        }
        EXPECT_EQ(trimRight(s.row(25)).substr(0, 8), " 1wrksht");
        EXPECT_TRUE(files::listOwnFiles(".").empty());
        writeAll("regions.diw", olderDiw);
        writeAll("regions.dix", olderDix);
    }
    EXPECT_TRUE(told);
}

}  // namespace

// Own files that another user put in a directory both may write (or links under such names) are not the
// user's work: the start offers none of them and leaves them and the user's files alone. Taking such a
// "newer" would give the user's file the other user's contents, and that user as its owner.
TEST_F(InterruptedSaveTest, WhatAnotherUserPutThereUnderOwnNamesIsNotOffered) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of another owner need root to make";
    const uid_t other = 65534;
    writeAll("data.wrk", "mine");
    writeAll("victim.txt", "mine");
    writeAll(".data.wrk.4242.$backup$", "theirs");
    ASSERT_EQ(::chown(".data.wrk.4242.$backup$", other, other), 0);
    const std::string recovery = ".plexo.4243.$recover$";
    ASSERT_EQ(::mkdir(recovery.c_str(), 0755), 0);
    writeAll(recovery + "/info", "plexo recovery\r\nmode tables\r\nname \r\nfile \r\ntable X\t" +
                                     scratch.path() + "/victim.txt\tt.tab\r\n");
    writeAll(recovery + "/t.tab", "theirs");
    for (const char* f : {"/info", "/t.tab", ""}) ASSERT_EQ(::chown((recovery + f).c_str(), other, other), 0);
    // A link under an own name, to a file of the user's.
    ASSERT_EQ(::symlink("victim.txt", ".data.wrk.4244.$backup$"), 0);
    EXPECT_TRUE(files::listOwnFiles(".").empty());
    {
        Session s(size_t(4) << 20, true);
        EXPECT_EQ(trimRight(s.row(25)).substr(0, 8), " 1wrksht");
    }
    EXPECT_EQ(readAll("data.wrk"), "mine");
    EXPECT_EQ(readAll("victim.txt"), "mine");
    EXPECT_EQ(readAll(".data.wrk.4242.$backup$"), "theirs");
    EXPECT_EQ(readAll(recovery + "/t.tab"), "theirs");
}
