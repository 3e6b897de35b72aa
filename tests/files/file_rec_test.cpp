// The file record: typed transfers byte for byte, text lines, the search order and the safe save.
#include "files/file_rec.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "file_fixture.h"
#include "files/error_words.h"

namespace {
using files_test::listDir;
using files_test::readAll;
using files_test::writeAll;

class FileRecTest : public files_test::ScratchDir {};

TEST_F(FileRecTest, TypedWritesGiveExactBytesAndReadBack) {
    files::FileRec w;
    ASSERT_TRUE(files::openWrite(w, "data  ", ".DAT", true));
    files::writeWord(w, 2676);
    files::writeWord(w, -1);
    files::writeReal(w, 1.5);
    files::writeString(w, "abc");
    files::writeChars(w, "xy");
    files::writeTextLine(w, "line");
    files::writeEndOfFile(w);
    files::writeFormFeed(w);
    files::writeBytes(w, "\0", 1);
    ASSERT_TRUE(files::commitWrite(w));

    // A new file takes the name as given and the extension in lower case.
    std::string expected("\x74\x0a\xff\xff", 4);
    expected += std::string("\x00\x00\x00\x00\x00\x00\xf8\x3f", 8);
    expected += "\x03" "abc" "xy" "line\r\n" "\x1a\x0c";
    expected += std::string(1, '\0');
    EXPECT_EQ(readAll("data.dat"), expected);
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"data.dat"});

    files::FileRec r;
    ASSERT_TRUE(files::openRead(r, "data", ".dat", true));
    EXPECT_EQ(files::readWord(r), 2676);
    EXPECT_EQ(files::readWord(r), -1);
    EXPECT_EQ(files::readReal(r), 1.5);
    PString<2> cut;
    files::readString(r, cut);  // longer than the string holds: cut, and the next field stays in step
    EXPECT_EQ(cut.view(), "ab");
    PString<72> z;
    uint8_t two[2];
    ASSERT_TRUE(files::readBytes(r, two, 2));
    EXPECT_EQ(std::string((char*)two, 2), "xy");
    files::readZString(r, z);
    EXPECT_EQ(z.view(), "line\r\n\x1a\x0c");
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(files::readWord(r), 0);  // past the end: zeros, and the record says so
    EXPECT_TRUE(r.atEnd);
    EXPECT_TRUE(r.failed);
    files::closeRead(r);
    EXPECT_TRUE(backend.messages.empty());
}

// Past the buffer and past the larger transfers to the system (300,000 bytes: not a whole number of
// either), with a seek back into what was already read ahead.
TEST_F(FileRecTest, TransfersCrossTheBufferBoundary) {
    constexpr int N = 30000;
    files::FileRec w;
    ASSERT_TRUE(files::openWrite(w, "many", ".tab", false));
    for (int i = 0; i < N; ++i) {
        files::writeWord(w, i * 7);
        files::writeReal(w, i / 4.0);
    }
    ASSERT_TRUE(files::commitWrite(w));
    std::string bytes = readAll("many.tab");
    ASSERT_EQ(bytes.size(), size_t(N) * 10);
    EXPECT_EQ(bytes.substr(size_t(N - 1) * 10, 2), std::string("\x49\x34", 2));  // 29999 * 7 as a 16-bit word: 0x3449
    files::FileRec r;
    ASSERT_TRUE(files::openRead(r, "many", ".tab", true));
    for (int i = 0; i < N; ++i) {
        ASSERT_EQ(files::readWord(r), int16_t(i * 7));
        ASSERT_EQ(files::readReal(r), i / 4.0);
    }
    EXPECT_FALSE(r.failed);
    for (int i : {20000, 3, N - 1}) {
        ASSERT_TRUE(files::seekRead(r, long(i) * 10));
        EXPECT_EQ(files::readWord(r), int16_t(i * 7));
        EXPECT_EQ(files::readReal(r), i / 4.0);
    }
    files::closeRead(r);
}

std::vector<std::string> linesOf(const std::string& bytes) {
    writeAll("t.txt", bytes);
    files::FileRec r;
    EXPECT_TRUE(files::openRead(r, "t", ".txt", true));
    std::vector<std::string> lines;
    std::string line;
    while (files::readTextLine(r, line) && lines.size() < 100) lines.push_back(line);
    EXPECT_TRUE(r.atEnd);
    EXPECT_FALSE(r.failed);
    files::closeRead(r);
    return lines;
}

TEST_F(FileRecTest, TextLineEnds) {
    using L = std::vector<std::string>;
    std::string x300(300, 'x');
    struct Case { std::string bytes; L lines; };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},                 // written on Linux
        {"a\r\nb", {"a", "b"}},                 // last line without a line end
        {"a\r\n\x1a" "junk\r\n", {"a"}},        // the end-of-file mark ends the text
        {"a\r\nb\x1a", {"a", "b"}},
        {"a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
        {"a\rb\r\n", {"a", "b"}},               // a lone CR ends a line and keeps the next byte
        // Lines ended by a lone CR, as some programs write them: taking the byte after each CR as its
        // line feed would eat the first character of every following line.
        {"TABLE\r0,1\r\"\"\rVECTORS\r", {"TABLE", "0,1", "\"\"", "VECTORS"}},
        {"", {}},
        {"\x1a", {}},
        {"mid\x1a" "dle\r\n", {"mid\x1a" "dle"}},
        {x300 + "\r\n" + x300 + "\r", {x300, x300}},
        {std::string(255, 'y') + "\r\nz", {std::string(255, 'y'), "z"}},  // CR LF split by the buffer
    };
    for (const Case& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST_F(FileRecTest, TextLinesOfAtMost2048Characters) {
    std::string full(2048, 'f');
    EXPECT_EQ(linesOf(full + "\r\nb\r\n"), (std::vector<std::string>{full, "b"}));
    // A longer line ends the reading of the file after its first 2048 characters.
    std::vector<std::string> cut = linesOf(std::string(3000, 'g') + "\r\nb\r\n");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0], std::string(2048, 'g'));

    writeAll("s.txt", std::string(300, 's') + "\r\n");
    files::FileRec r;
    ASSERT_TRUE(files::openRead(r, "s", ".txt", true));
    PString<255> shortLine;
    ASSERT_TRUE(files::readShortLine(r, shortLine));
    EXPECT_EQ(shortLine.view(), std::string(255, 's'));
    EXPECT_FALSE(files::readShortLine(r, shortLine));
    files::closeRead(r);

    files::FileRec w;
    ASSERT_TRUE(files::openWrite(w, "long", ".txt", false));
    files::writeLongLine(w, std::string(3000, 'h'));
    ASSERT_TRUE(files::commitWrite(w));
    EXPECT_EQ(readAll("long.txt"), std::string(2048, 'h') + "\r\n");
}

TEST_F(FileRecTest, SecondarySearchOrder) {
    std::filesystem::create_directories("lib");
    std::filesystem::create_directories("other");
    writeAll("lib/BUDGET.WRK", "lib");
    files::FileRec r;
    options::setSearchOrder("a:;c:" + dir + "\\lib");  // a bare drive names no directory and is skipped
    files::OpenResult found = files::openRead(r, "budget", ".wrk", true);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found.foundBySearch);
    EXPECT_EQ(std::string((char*)r.buffer, r.bufFill), "lib");
    files::closeRead(r);

    // Where it is named comes first, whatever the letter case.
    writeAll("Budget.Wrk", "here");
    found = files::openRead(r, "BUDGET", ".wrk", true);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found.foundBySearch);
    EXPECT_EQ(std::string((char*)r.buffer, r.bufFill), "here");
    files::closeRead(r);

    // Entries in their order; a directory that does not exist is reported as DOS reported it.
    options::setSearchOrder(" c:\\nowhere ; other;lib/");
    backend.messages.clear();
    std::filesystem::remove("Budget.Wrk");
    found = files::openRead(r, "budget", ".wrk", true);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found.foundBySearch);
    files::closeRead(r);
    EXPECT_EQ(backend.messages, std::vector<std::string>{"path not found"});

    backend.messages.clear();
    options::setSearchOrder("a:");
    EXPECT_FALSE(files::openRead(r, "budget", ".wrk", false));
    EXPECT_TRUE(backend.messages.empty());
    EXPECT_FALSE(files::openRead(r, "budget  ", ".wrk", true));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"file not found: budget.wrk"});
}

TEST_F(FileRecTest, SaveOverAnExistingFileAsksFirst) {
    writeAll("old.wrk", "old contents");
    ::chmod("old.wrk", 0640);
    backend.answer('n');
    files::FileRec w;
    EXPECT_FALSE(files::openWrite(w, "old", ".wrk", true));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"Do you want to update file: old.wrk? - Press Y/N."});
    EXPECT_EQ(readAll("old.wrk"), "old contents");
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"old.wrk"});

    backend.answer('y');
    ASSERT_TRUE(files::openWrite(w, "old", ".wrk", true));
    // The new contents go under a name of the program's own, which no prompt lists.
    const std::string pid = std::to_string(::getpid());
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{".old.wrk." + pid + ".$partial$", "old.wrk"}));
    EXPECT_EQ(readAll("old.wrk"), "old contents");  // untouched until the commit
    files::writeChars(w, "new");
    ASSERT_TRUE(files::commitWrite(w));
    EXPECT_EQ(readAll("old.wrk"), "new");
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"old.wrk"});
    struct stat st;
    ASSERT_EQ(::stat("old.wrk", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Without confirm nothing is asked; a name differing only in case replaces the file that is there.
    writeAll("DIM.DIX", "x");
    backend.messages.clear();
    ASSERT_TRUE(files::openWrite(w, "dim", ".dix", false));
    files::writeChars(w, "y");
    ASSERT_TRUE(files::commitWrite(w));
    EXPECT_TRUE(backend.messages.empty());
    EXPECT_EQ(readAll("DIM.DIX"), "y");
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"DIM.DIX", "old.wrk"}));

    // The new contents sit in the target's directory.
    std::filesystem::create_directories("sub");
    ASSERT_TRUE(files::openWrite(w, "c:sub\\$backup$", ".wrk", false));
    EXPECT_EQ(listDir(dir + "/sub"), std::vector<std::string>{".$backup$.wrk." + pid + ".$partial$"});
    files::writeChars(w, "b");
    ASSERT_TRUE(files::commitWrite(w));
    EXPECT_EQ(listDir(dir + "/sub"), std::vector<std::string>{"$backup$.wrk"});

    // Files of the user's are never written into, whatever their names: two saves of one file at the
    // same time each take a name of their own.
    writeAll("$backup$.wrk", "mine");
    ASSERT_TRUE(files::openWrite(w, "old", ".wrk", false));
    files::FileRec second;
    ASSERT_TRUE(files::openWrite(second, "old", ".wrk", false));
    EXPECT_EQ(second.backupPath, dir + "/.old.wrk." + pid + "-1.$partial$");
    files::writeChars(w, "newer");
    files::writeChars(second, "newest");
    ASSERT_TRUE(files::commitWrite(w));
    ASSERT_TRUE(files::commitWrite(second));
    EXPECT_EQ(readAll("old.wrk"), "newest");
    EXPECT_EQ(readAll("$backup$.wrk"), "mine");
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"$backup$.wrk", "DIM.DIX", "old.wrk", "sub"}));
    std::filesystem::remove("$backup$.wrk");

    ASSERT_TRUE(files::openWrite(w, "old", ".wrk", false));
    files::writeChars(w, "abandoned");
    files::abandonWrite(w);
    EXPECT_EQ(readAll("old.wrk"), "newest");
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"DIM.DIX", "old.wrk", "sub"}));
}

// Code that runs before the console is there (tools, a fuzz target) gets no message and no question:
// an existing file is then never replaced unasked, and a missing one fails quietly.
TEST_F(FileRecTest, WithoutTheConsoleHooksNothingIsReplacedUnasked) {
    writeAll("old.wrk", "old contents");
    files::setUserHooks({});
    files::FileRec w;
    EXPECT_FALSE(files::openWrite(w, "old", ".wrk", true));
    EXPECT_FALSE(files::openRead(w, "missing", ".wrk", true));
    shell::installHooks();
    EXPECT_TRUE(backend.messages.empty());
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"old.wrk"});
    EXPECT_EQ(readAll("old.wrk"), "old contents");
}

TEST_F(FileRecTest, AFailedSaveKeepsTheOldFile) {
    struct Case { int errnum; bool atReplace; const char* word; };
    const Case cases[] = {
        {ENOSPC, false, "disk full"},
        {0, false, "disk full"},  // a short write
        {EDQUOT, false, "disk full"},
        {EROFS, false, "disk write protected"},
        {EIO, false, "i/o error"},
        {ENXIO, false, "drive not ready"},
        {EACCES, true, "disk write protected"},
        {EXDEV, true, "i/o error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        writeAll("keep.wrk", "precious");
        backend.messages.clear();
        files::FileRec w;
        ASSERT_TRUE(files::openWrite(w, "keep", ".wrk", true));
        std::string block(300, 'n');
        files::writeChars(w, block);  // written before the failure is set up
        if (c.atReplace) files::injectReplaceFailure(c.errnum);
        else files::injectWriteFailures(1, c.errnum);
        files::writeChars(w, block);
        files::writeChars(w, block);  // after the failure nothing more is written or reported
        EXPECT_FALSE(files::commitWrite(w));
        EXPECT_EQ(backend.messages, (std::vector<std::string>{"Do you want to update file: keep.wrk? - Press Y/N.", c.word}));
        EXPECT_EQ(readAll("keep.wrk"), "precious");
        EXPECT_EQ(listDir(dir), std::vector<std::string>{"keep.wrk"});
        files::clearInjectedFailures();
    }

    backend.messages.clear();
    files::FileRec w;
    EXPECT_FALSE(files::openWrite(w, "missing/dir/x", ".wrk", true));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"path not found"});
    EXPECT_FALSE(files::commitWrite(w));
}

// A write over the process's file-size limit fails as on a full disk instead of ending the program;
// the save runs in a child process, which would die of the limit's signal.
TEST_F(FileRecTest, AFileSizeLimitFailsTheSaveLikeAFullDisk) {
    writeAll("keep.wrk", "precious");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        files::resetFileSystem();
        struct rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        backend.messages.clear();
        files::FileRec w;
        bool opened = files::openWrite(w, "keep", ".wrk", false);
        files::writeChars(w, std::string(5000, 'n'));
        bool saved = files::commitWrite(w);
        bool kept = readAll("keep.wrk") == "precious" && listDir(dir) == std::vector<std::string>{"keep.wrk"};
        bool told = backend.messages == std::vector<std::string>{"disk full"};
        ::_exit(opened && !saved && kept && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readAll("keep.wrk"), "precious");
}

// A name typed with characters beyond ASCII makes a file whose name other programs read as the same.
TEST_F(FileRecTest, NamesGoToTheFileSystemAsUtf8) {
    files::FileRec w;
    ASSERT_TRUE(files::openWrite(w, "\x82t\x82", ".wrk", true));
    files::writeChars(w, "summer");
    ASSERT_TRUE(files::commitWrite(w));
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"\xc3\xa9t\xc3\xa9.wrk"});
    files::FileRec r;
    ASSERT_TRUE(files::openRead(r, "\x82T\x82", ".WRK", true));  // letter case as the file system has it
    std::string line;
    EXPECT_TRUE(files::readTextLine(r, line));
    EXPECT_EQ(line, "summer");
    files::closeRead(r);
    EXPECT_TRUE(backend.messages.empty());
}

// A name with nothing left once the drive and the directories are off would make a file of the bare
// extension, which no pick list shows: it is refused, and nothing is made.
TEST_F(FileRecTest, ANameWithoutAFileNameIsRefused) {
    std::filesystem::create_directories("sub");
    for (const char* name : {"", "   ", "c:", "sub/", "c:sub\\  "}) {
        SCOPED_TRACE(name);
        backend.messages.clear();
        files::FileRec w;
        EXPECT_FALSE(files::openWrite(w, name, ".wrk", true));
        EXPECT_EQ(backend.messages, std::vector<std::string>{"i/o error"});
        EXPECT_FALSE(files::commitWrite(w));
    }
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"sub"});
    EXPECT_TRUE(listDir(dir + "/sub").empty());
}

// A real medium that fills up: a child process whose file size limit is 1,000 bytes.
TEST_F(FileRecTest, ARealDiskFullLeavesTheOldFileAndNoBackup) {
    writeAll("real.wrk", "precious");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        files::FileRec w;
        if (!files::openWrite(w, "real", ".wrk", true)) _exit(2);
        for (int i = 0; i < 50; ++i) files::writeChars(w, std::string(100, 'z'));
        if (files::commitWrite(w)) _exit(3);
        if (backend.messages.size() != 2 || backend.messages[1] != "disk full") _exit(4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readAll("real.wrk"), "precious");
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"real.wrk"});
}

TEST(ErrorWords, EveryErrnoHasItsWord) {
    struct Case { int errnum; const char* word; };
    const Case cases[] = {
        {EROFS, "disk write protected"}, {EACCES, "disk write protected"}, {EPERM, "disk write protected"},
        {ENXIO, "drive not ready"},      {ENODEV, "drive not ready"},      {EBUSY, "drive not ready"},
        {ENOENT, "path not found"},      {ENOTDIR, "path not found"},      {ENOSPC, "disk full"},
        {EDQUOT, "disk full"},           {EFBIG, "disk full"},             {EIO, "i/o error"},
        {EISDIR, "i/o error"},           {EEXIST, "i/o error"},            {EPIPE, "printer not ready"},
    };
    for (const Case& c : cases) EXPECT_EQ(files::errorWord(c.errnum), c.word) << c.errnum;
}

}  // namespace
