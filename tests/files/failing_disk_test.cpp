// Every save under a failing disk: the disk fills, the file-size limit is reached, or the backup file
// cannot be made. Each keeps the old file, leaves no backup, shows the error and keeps the changed flag.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "base/file_kinds.h"
#include "base/work_mode.h"
#include "commands/dimension_compile_commands.h"
#include "files/file_fixture.h"
#include "interchange/dif_file.h"
#include "interchange/text_files.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "sheet/worksheet_state.h"
#include "support/cells.h"

namespace {

using namespace testing_support;

// The process may write files of at most this many bytes while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    struct rlimit saved_;
};

class FailingDiskTest : public WorksheetTest<files_test::RecordingBackend> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        WorksheetTest::SetUp();
        backend.answer('y');
        // A dimension worksheet of 30 number elements, each file of it well over the size limit below.
        for (int line = 1; line <= 30; ++line) {
            putText(line, 1, "n");
            putText(line, 2, "element " + std::to_string(line) + std::string(50, '-'));
            putNumber(line, 3, line);
        }
    }
    void TearDown() override {
        files::clearInjectedFailures();
        shell::setWorkMode(shell::WORKSHEET);
        WorksheetTest::TearDown();
    }
    testing_support::ScratchDir scratch;
};

TEST_F(FailingDiskTest, EverySaveKeepsTheOldFile) {
    struct Save {
        const char* what;
        const char* ext;
        std::function<bool()> run;  // saves "keep" with the extension
    } saves[] = {
        {"worksheet", ".wrk", [] { return sheet::saveWorksheet("keep", file_kinds::WORKSHEET.ext); }},
        {"dimension worksheet", ".diw", [] { return sheet::saveWorksheet("keep", file_kinds::DIMENSION_WORKSHEET.ext); }},
        {"dimension file", ".dix",
         [] {
             shell::setWorkMode(shell::DIMENSION);
             return sheet::compileDimensionCommand("keep");
         }},
        {"DIF", ".dif", [] { return interchange::saveDif("keep", 1, 1, 30, 3); }},
        {"positional text", ".txt",
         [] {
             sheet::setFileKind('T');
             return sheet::saveText("keep", 1, 1, 30, 3);
         }},
        {"comma text", ".cma",
         [] {
             sheet::setFileKind('C');
             return sheet::saveText("keep", 1, 1, 30, 3);
         }},
    };
    struct Failure {
        const char* what;
        std::function<void()> start;
        const char* message;
        bool sizeLimit = false;
    } failures[] = {
        {"the disk fills", [] { files::injectWriteFailures(1, ENOSPC); }, "disk full"},
        {"the file-size limit", [] {}, "disk full", true},
        {"no backup can be made", [] { files::injectCreateFailure(EACCES); }, "disk write protected"},
    };
    for (const Save& save : saves) {
        for (const Failure& failure : failures) {
            SCOPED_TRACE(std::string(save.what) + ", " + failure.what);
            const std::string target = scratch.path() + "/keep" + save.ext;
            files_test::writeAll(target, "old contents");
            sheet::setChanged(true);
            backend.messages.clear();
            bool saved;
            failure.start();
            if (failure.sizeLimit) {
                FileSizeLimit limit(100);
                saved = save.run();
            } else {
                saved = save.run();
            }
            files::clearInjectedFailures();
            shell::setWorkMode(shell::WORKSHEET);
            EXPECT_FALSE(saved);
            // The error once, after the question to update the file where the save asks it.
            ASSERT_FALSE(backend.messages.empty());
            EXPECT_EQ(backend.messages.back(), failure.message);
            EXPECT_EQ(std::count(backend.messages.begin(), backend.messages.end(), failure.message), 1);
            EXPECT_EQ(files_test::readAll(target), "old contents");
            EXPECT_EQ(files_test::listDir(scratch.path()), std::vector<std::string>{std::string("keep") + save.ext});
            EXPECT_TRUE(sheet::header().changed);
            std::filesystem::remove(target);
        }
    }

    // Each of them, on a sound disk, replaces the file.
    for (const Save& save : saves) {
        SCOPED_TRACE(save.what);
        const std::string target = scratch.path() + "/keep" + save.ext;
        files_test::writeAll(target, "old contents");
        EXPECT_TRUE(save.run());
        shell::setWorkMode(shell::WORKSHEET);
        EXPECT_NE(files_test::readAll(target), "old contents");
        std::filesystem::remove(target);
    }
}

}  // namespace
