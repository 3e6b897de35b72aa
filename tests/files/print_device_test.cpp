// The print device: a file kept open for the run, the print queue through lp, and what is not ready.
#include "files/print_device.h"

#include <sys/stat.h>

#include "file_fixture.h"

namespace {
using files_test::readAll;
using files_test::writeAll;

// The print device outlives the record used to reach it, so the fixture closes it before and after
// each test; otherwise one test's open file or queue would still be in use in the next.
class PrintDeviceTest : public files_test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        const char* path = getenv("PATH");
        oldPath = path ? path : "";
        files::closePrintDevice();
    }
    void TearDown() override {
        files::closePrintDevice();
        setenv("PATH", oldPath.c_str(), 1);
        ScratchDir::TearDown();
    }
    // A stand-in lp on PATH that copies what it reads into a file.
    void fakeQueue(const std::string& script) {
        std::filesystem::create_directories(dir + "/bin");
        writeAll(dir + "/bin/lp", script);
        ::chmod((dir + "/bin/lp").c_str(), 0755);
        // PATH now holds this one directory, so no real lp can be found; for the same reason a
        // script has to name its own tools by full path, as in /bin/cat.
        setenv("PATH", (dir + "/bin").c_str(), 1);
    }
    // Each call takes a new record and flushes it but leaves the device open, so successive calls
    // add to the same output.
    void print(std::string_view text) {
        files::FileRec rec;
        ASSERT_TRUE(files::openPrintDevice(rec));
        files::writeChars(rec, text);
        files::flushPrintDevice(rec);
    }
    std::string oldPath;
};

TEST_F(PrintDeviceTest, AFileIsCreatedAtTheFirstPrintAndKeptOpen) {
    options::setPrintDevice("c:out.pr");
    EXPECT_FALSE(std::filesystem::exists("out.pr"));
    EXPECT_TRUE(files::printerReady());
    print("first\r\n");
    writeAll("other", "");
    options::setPrintDevice("other");  // taken up only when nothing was printed yet
    print(std::string(600, 'x'));
    // Read before the device is closed: the flush alone must have brought all 607 bytes to the
    // file, and the same check after closing shows that nothing is added or lost.
    EXPECT_EQ(readAll("out.pr"), "first\r\n" + std::string(600, 'x'));
    files::closePrintDevice();
    EXPECT_EQ(readAll("out.pr"), "first\r\n" + std::string(600, 'x'));
    EXPECT_TRUE(backend.messages.empty());
}

TEST_F(PrintDeviceTest, FileErrorsAreReported) {
    // /dev/full can be opened but fails every write with ENOSPC, so the error appears at the flush
    // and not at the open.
    std::filesystem::create_symlink("/dev/full", "full");
    options::setPrintDevice("full");
    files::FileRec rec;
    ASSERT_TRUE(files::openPrintDevice(rec));
    files::writeChars(rec, "lost");
    files::flushPrintDevice(rec);
    EXPECT_TRUE(rec.failed);
    EXPECT_EQ(backend.messages, std::vector<std::string>{"disk full"});
    files::closePrintDevice();

    backend.messages.clear();
    options::setPrintDevice("no\\such");
    EXPECT_FALSE(files::printerReady());
    EXPECT_EQ(backend.messages, std::vector<std::string>{"path not found"});
}

// The stand-in lp keeps each job as jobs/N.args (its arguments, one a line) and jobs/N.data (what it read).
std::string standInLp(const std::string& dir) {
    std::filesystem::create_directories(dir + "/jobs");
    return "#!/bin/sh\nn=$(/bin/ls '" + dir + "/jobs' | /bin/grep -c args)\nprintf '%s\\n' \"$@\" > '" + dir +
           "/jobs/'$n.args\nexec /bin/cat > '" + dir + "/jobs/'$n.data\n";
}

TEST_F(PrintDeviceTest, EachEndedJobIsOneJobOfTheQueue) {
    for (const char* name : {"prn", "LPT1", "Lpt2"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(dir + "/jobs");
        EXPECT_TRUE(files::isPrintQueue(name));
        fakeQueue(standInLp(dir));
        options::setPrintDevice(name);
        EXPECT_TRUE(files::printerReady());
        EXPECT_TRUE(files::endPrintJob());  // nothing written: no job
        print("hello\r\n");
        print("\x0cpage 2\r\n");
        EXPECT_TRUE(files::printJobPending());
        EXPECT_TRUE(files::endPrintJob());
        EXPECT_FALSE(files::printJobPending());
        EXPECT_EQ(readAll(dir + "/jobs/0.data"), "hello\r\n\x0cpage 2\r\n");
        EXPECT_EQ(readAll(dir + "/jobs/0.args"), "-t\nPlexo\n");
        // The next job is named as its first output asks.
        files::FileRec rec;
        ASSERT_TRUE(files::openPrintDevice(rec, "budget"));
        for (int i = 0; i < 35; ++i) {  // more than a pipe holds, a flush between pieces
            files::writeChars(rec, std::string(2000, 'x'));
            files::flushPrintDevice(rec);
        }
        files::closePrintDevice();  // hands the job over too
        EXPECT_TRUE(readAll(dir + "/jobs/1.data") == std::string(70000, 'x'));
        EXPECT_EQ(readAll(dir + "/jobs/1.args"), "-t\nbudget\n");
        EXPECT_FALSE(std::filesystem::exists(dir + "/jobs/2.args"));
        EXPECT_FALSE(std::filesystem::exists("prn"));
    }
    EXPECT_TRUE(backend.messages.empty());
    EXPECT_FALSE(files::isPrintQueue("lpt3"));
    EXPECT_FALSE(files::isPrintQueue("prn.txt"));
}

TEST_F(PrintDeviceTest, ARefusedJobIsNotReadyEveryTime) {
    setenv("PATH", (dir + "/nothing").c_str(), 1);
    options::setPrintDevice("prn");
    EXPECT_FALSE(files::printerReady());
    EXPECT_EQ(backend.messages, (std::vector<std::string>{"printer not ready"}));

    // A queue that refuses every job (no destination, no scheduler): told when the job is handed over,
    // and the same the next time; the device stays usable.
    fakeQueue("#!/bin/sh\nexit 1\n");
    for (int round = 0; round < 2; ++round) {
        backend.messages.clear();
        EXPECT_TRUE(files::printerReady());
        files::FileRec rec;
        ASSERT_TRUE(files::openPrintDevice(rec));
        files::writeChars(rec, "lost\r\n");
        files::flushPrintDevice(rec);
        EXPECT_FALSE(files::endPrintJob());
        EXPECT_EQ(backend.messages, std::vector<std::string>{"printer not ready"});
    }
    // One that goes away in the middle of a long job: told once, at the write that failed.
    backend.messages.clear();
    files::FileRec rec;
    ASSERT_TRUE(files::openPrintDevice(rec));
    for (int i = 0; i < 100 && !rec.failed; ++i) {
        files::writeChars(rec, std::string(4096, 'p'));
        files::flushPrintDevice(rec);
        usleep(10000);
    }
    EXPECT_TRUE(rec.failed);
    EXPECT_FALSE(files::endPrintJob());
    EXPECT_EQ(backend.messages, std::vector<std::string>{"printer not ready"});
}

}  // namespace
