// Saves that respect what the user set up: a symbolic link is saved through, a hard-linked file updated
// in place, a read-only file refused; a file changed by another program since it was read, or open in
// another session, is asked about before it is replaced; FIFOs and devices are not read.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "file_fixture.h"
#include "files/file_lock.h"
#include "files/file_rec.h"

namespace {
using files_test::listDir;
using files_test::readAll;
using files_test::writeAll;

class SafeSaveTest : public files_test::ScratchDir {
protected:
    // Saves text as name + ".wrk" through the safe save; confirm as the commands give it.
    bool save(const std::string& name, const std::string& text, bool confirm = true) {
        files::FileRec w;
        if (!files::openWrite(w, name, ".wrk", confirm)) return false;
        files::writeChars(w, text);
        return files::commitWrite(w);
    }
    // Reads name + ".wrk" as a load does, so that the session knows the file as it was then.
    std::string load(const std::string& name) {
        files::FileRec r;
        if (!files::openRead(r, name, ".wrk", true)) return "";
        std::string text;
        (void)files::readTextLine(r, text);
        files::closeRead(r);
        return text;
    }
    static ino_t inode(const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
};

TEST_F(SafeSaveTest, LinksAreSavedThroughAndHardLinksUpdatedInPlace) {
    std::filesystem::create_directory("real");
    writeAll("real/data.wrk", "old");
    ASSERT_EQ(::symlink("real/data.wrk", "link.wrk"), 0);
    ASSERT_TRUE(save("link", "through the link"));
    EXPECT_TRUE(std::filesystem::is_symlink("link.wrk"));
    EXPECT_EQ(readAll("real/data.wrk"), "through the link");
    EXPECT_EQ(listDir(dir + "/real"), std::vector<std::string>{"data.wrk"});

    // The new contents are written beside the file the link leads to.
    files::FileRec w;
    ASSERT_TRUE(files::openWrite(w, "link", ".wrk", false));
    EXPECT_EQ(files::directoryPart(w.backupPath), std::filesystem::canonical("real").string() + "/");
    files::abandonWrite(w);

    // A link that leads nowhere is not followed to make a file where it points.
    ASSERT_EQ(::symlink("real/none.wrk", "dangling.wrk"), 0);
    backend.messages.clear();
    EXPECT_FALSE(save("dangling", "x"));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"link leads to no file: dangling.wrk"});
    EXPECT_FALSE(std::filesystem::exists("real/none.wrk"));
    // Nor is one to a FIFO (or a device, such as /dev/null): saving must not put a file in its place.
    ASSERT_EQ(::mkfifo("real/pipe", 0644), 0);
    ASSERT_EQ(::symlink("real/pipe", "piped.wrk"), 0);
    backend.messages.clear();
    EXPECT_FALSE(save("piped", "x"));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"not a regular file: piped.wrk"});
    EXPECT_TRUE(std::filesystem::is_fifo("real/pipe"));
    EXPECT_EQ(listDir(dir + "/real"), (std::vector<std::string>{"data.wrk", "pipe"}));

    // A file with two names: both see the new contents, which went into the same file.
    writeAll("one.wrk", "old");
    ASSERT_EQ(::link("one.wrk", "two.wrk"), 0);
    ino_t before = inode("one.wrk");
    ASSERT_TRUE(save("one", "for both names"));
    EXPECT_EQ(readAll("two.wrk"), "for both names");
    EXPECT_EQ(inode("one.wrk"), before);
    EXPECT_EQ(inode("two.wrk"), before);
    // A shorter save leaves nothing of the longer one behind; a full disk leaves it untouched.
    ASSERT_TRUE(save("two", "short"));
    EXPECT_EQ(readAll("one.wrk"), "short");
    files::injectWriteFailures(1, ENOSPC);
    EXPECT_FALSE(save("one", std::string(100000, 'x')));
    EXPECT_EQ(readAll("two.wrk"), "short");
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"dangling.wrk", "link.wrk", "one.wrk", "piped.wrk",
                                                      "real", "two.wrk"}));
}

TEST_F(SafeSaveTest, AReadOnlyFileIsRefusedWithoutAQuestion) {
    writeAll("locked.wrk", "keep");
    ::chmod("locked.wrk", 0444);
    backend.messages.clear();
    EXPECT_FALSE(save("locked", "new"));
    EXPECT_EQ(backend.messages, std::vector<std::string>{"disk write protected"});
    EXPECT_EQ(readAll("locked.wrk"), "keep");
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"locked.wrk"});
}

TEST_F(SafeSaveTest, AFileChangedOnDiskIsAskedAbout) {
    writeAll("data.wrk", "first");
    EXPECT_EQ(load("data"), "first");
    // Another program saves the file after the load.
    writeAll("data.wrk", "theirs, longer");
    backend.messages.clear();
    backend.answer('n');
    EXPECT_FALSE(save("data", "mine"));
    EXPECT_EQ(backend.messages,
              std::vector<std::string>{
                  "Do you want to replace data.wrk, changed on disk since it was read? - Press Y/N."});
    EXPECT_EQ(readAll("data.wrk"), "theirs, longer");
    // Asked even where a save asks nothing (a dimension file the compilation writes).
    EXPECT_FALSE(save("data", "mine", false));
    backend.answer('y');
    ASSERT_TRUE(save("data", "mine"));
    EXPECT_EQ(readAll("data.wrk"), "mine");
    // The session's own save is what it knows now: the next one asks only the usual question.
    backend.messages.clear();
    ASSERT_TRUE(save("data", "mine again"));
    EXPECT_EQ(backend.messages,
              std::vector<std::string>{"Do you want to update file: data.wrk? - Press Y/N."});
    // A file it never read is asked about as usual.
    writeAll("other.wrk", "x");
    backend.messages.clear();
    ASSERT_TRUE(save("other", "y"));
    EXPECT_EQ(backend.messages,
              std::vector<std::string>{"Do you want to update file: other.wrk? - Press Y/N."});
}

TEST_F(SafeSaveTest, AFileOpenInAnotherSessionIsAskedAbout) {
    writeAll("shared.wrk", "x");
    // Another session holds the lock: a lock of another open file, as another process would hold it.
    ASSERT_TRUE(files::takeLock("shared.wrk"));
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{".shared.wrk.lock", "shared.wrk"}));
    files::dropLock("shared.wrk");
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"shared.wrk"});  // letting the file go removes it
    int theirs = ::open(".shared.wrk.lock", O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(theirs, LOCK_EX), 0);
    EXPECT_TRUE(files::lockedElsewhere("shared.wrk"));
    EXPECT_FALSE(files::takeLock("shared.wrk"));
    backend.messages.clear();
    backend.answer('n');
    EXPECT_FALSE(save("shared", "mine"));
    EXPECT_EQ(
        backend.messages,
        std::vector<std::string>{"Do you want to replace shared.wrk, open in another session? - Press Y/N."});
    EXPECT_EQ(readAll("shared.wrk"), "x");
    ::close(theirs);  // the other session ends: its lock goes with it
    EXPECT_FALSE(files::lockedElsewhere("shared.wrk"));
    EXPECT_TRUE(files::takeLock("shared.wrk"));
    files::dropAllLocks();
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"shared.wrk"});
}

TEST_F(SafeSaveTest, OnlyRegularFilesAreRead) {
    ASSERT_EQ(::mkfifo("pipe.wrk", 0600), 0);  // no writer: an open that waited would wait for ever
    ASSERT_EQ(::symlink("/dev/zero", "zero.wrk"), 0);
    files::FileRec r;
    EXPECT_FALSE(files::openRead(r, "pipe", ".wrk", true));
    EXPECT_FALSE(files::openRead(r, "zero", ".wrk", true));
    EXPECT_FALSE(files::openRead(r, "zero", ".wrk", false));
    EXPECT_EQ(backend.messages,
              (std::vector<std::string>{"not a regular file: pipe.wrk", "not a regular file: zero.wrk"}));
}

}  // namespace
