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

TEST_F(PrintDeviceTest, TheQueueReceivesThePrintedBytes) {
    for (const char* name : {"prn", "LPT1", "Lpt2"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(files::isPrintQueue(name));
        std::string out = dir + "/job";
        // The redirection empties the job file whenever lp starts. Both prints are found in it
        // only if they went to a single lp process.
        fakeQueue("#!/bin/sh\nexec /bin/cat > '" + out + "'\n");
        options::setPrintDevice(name);
        EXPECT_TRUE(files::printerReady());
        print("hello\r\n");
        print("\x0cpage 2\r\n");
        files::closePrintDevice();
        EXPECT_EQ(readAll(out), "hello\r\n\x0cpage 2\r\n");
        EXPECT_FALSE(std::filesystem::exists("prn"));
    }
    EXPECT_TRUE(backend.messages.empty());
    EXPECT_FALSE(files::isPrintQueue("lpt3"));
    EXPECT_FALSE(files::isPrintQueue("prn.txt"));
}

TEST_F(PrintDeviceTest, WithoutLpThePrinterIsNotReady) {
    setenv("PATH", (dir + "/nothing").c_str(), 1);
    options::setPrintDevice("prn");
    EXPECT_FALSE(files::printerReady());
    files::FileRec rec;
    EXPECT_FALSE(files::openPrintDevice(rec));
    // One message comes from printerReady and one from openPrintDevice.
    EXPECT_EQ(backend.messages, (std::vector<std::string>{"printer not ready", "printer not ready"}));

    // A queue that refuses the job at once: not ready, and writing to it is an error, not the end.
    backend.messages.clear();
    fakeQueue("#!/bin/sh\nexit 1\n");
    ASSERT_TRUE(files::openPrintDevice(rec));
    // The script exits in its own time, so early writes may still fit in the pipe. The loop
    // retries for about a second, 100 times 10 ms, until the failure is reported.
    for (int i = 0; i < 100 && backend.messages.empty(); ++i) {
        files::writeChars(rec, std::string(256, 'p'));
        // A failed record writes nothing more, so the mark is cleared to let the next round really
        // write.
        rec.failed = false;
        usleep(10000);
    }
    EXPECT_EQ(backend.messages, std::vector<std::string>{"printer not ready"});
    backend.messages.clear();
    EXPECT_FALSE(files::printerReady());
    EXPECT_EQ(backend.messages, std::vector<std::string>{"printer not ready"});
}

}  // namespace
