// Operating-system file services (FI): the calls every file goes through, each reporting its error in the
// fixed words of error_words.h, and the mapping of the names the user types onto this system's paths.
#pragma once
#include <string>
#include <string_view>

namespace files {

// A name as the user types it (in code page 437), as a path here (in UTF-8): a leading drive ("c:")
// names nothing and is dropped, and "\" separates directories like "/".
std::string hostPath(std::string_view typed);
// The typed name (without its extension) leaves a file name once the drive and the directories are
// taken off. A name with nothing there would make a file of the bare extension, hidden from every list.
bool namesFile(std::string_view typed);
// A name as the file system keeps it (UTF-8), as it is shown and typed here (code page 437); a name
// with no such form comes back as it is.
std::string typedName(std::string_view hostName);
// Without the blanks before and after it (a search-order entry, a device name).
std::string_view trimBlanks(std::string_view s);
// Everything up to and including the last "/" of a path, or nothing.
std::string directoryPart(std::string_view path);

// The existing file at path: the path itself, or else the file of its directory whose name matches
// the last part of the path whatever the letter case. False when there is none (nothing is reported).
[[nodiscard]] bool findFile(const std::string& path, std::string& found);

// Opens an existing file, found as findFile finds it; mode 0 reads, 1 writes. Returns the handle or -1.
// A missing file in an existing directory is not reported; a missing directory is ("path not found").
// opened, when given, receives the path that was opened. Reading takes regular files only: a FIFO, a
// device or a socket (whose reads may never end) gives NOT_REGULAR, unreported and without waiting.
inline constexpr int NOT_REGULAR = -2;
[[nodiscard]] int openFile(const std::string& path, int mode, std::string* opened = nullptr);
// A file of this process alone in the directory ("" the current one), for reading and writing: it has no
// name, so no other process can open, replace or remove it, and it is gone once its handle is closed,
// also when the process is killed. Returns the handle, or -1 after the report.
[[nodiscard]] int createUnnamedFile(const std::string& directory);
// Creates (or empties) a file for writing. Returns the handle or -1 after the report.
[[nodiscard]] int createFile(const std::string& path);
// Creates a file for reading and writing that did not exist before: an existing file (or link, or
// directory) of that name is left alone. Returns the handle; or -1 with taken set and nothing reported
// when the name is taken, or -1 after the report. mode: the new file's permissions (before the umask).
[[nodiscard]] int createNewFile(const std::string& path, bool& taken, unsigned mode = 0666);
// Closes the handle (gone whatever the answer); false after a reported error, such as a late
// write-back that failed.
[[nodiscard]] bool closeFile(int handle);
// Reads up to n bytes; the count read, 0 at the end, -1 after a reported error.
[[nodiscard]] int readFile(int handle, void* destination, int n);
// Writes n bytes; false after a reported error. Writing fewer bytes than asked is "disk full".
[[nodiscard]] bool writeFile(int handle, const void* source, int n);
// Forces the written bytes onto the medium; false after a reported error.
[[nodiscard]] bool syncFile(int handle);
[[nodiscard]] bool seekFile(int handle, long position);
// Deletes the file found as findFile finds it; false when there was none (silent) or after a report.
[[nodiscard]] bool deleteFile(const std::string& path);
// Gives the file found at from the name to. An existing file is never replaced: that is refused with
// "i/o error". Changing only the letter case of a name is allowed.
[[nodiscard]] bool renameFile(const std::string& from, const std::string& to);
// Puts from in the place of to in one step, whether or not to exists; false after a reported error.
[[nodiscard]] bool replaceFile(const std::string& from, const std::string& to);
// Gives the file at from the name to, in one step, where no file of that name may exist (the program's
// own names); false after a reported error.
[[nodiscard]] bool moveFile(const std::string& from, const std::string& to);
// Removes the file at exactly that path (no search by letter case); false after a reported error, and
// silently false when there was none.
[[nodiscard]] bool removeFile(const std::string& path);
// Reads or writes n bytes at a position of the file; false after a reported error (a read that finds
// the end first is "i/o error").
[[nodiscard]] bool readAt(int handle, void* destination, int n, long position);
[[nodiscard]] bool writeAt(int handle, const void* source, int n, long position);
// Sets the file's size; false after a reported error.
[[nodiscard]] bool truncateFile(int handle, long size);
// Makes sure the file can grow to size bytes without running out of room ("disk full" when it cannot);
// a file system that cannot say succeeds.
[[nodiscard]] bool reserveSpace(int handle, long size);
// Sets the file's permission bits; false after a reported error.
[[nodiscard]] bool setMode(int handle, unsigned mode);

// What tells a file's contents from those of a file written over it: the file itself (device and
// inode), its size and its modification time to the nanosecond.
struct FileStamp {
    bool valid = false;
    unsigned long device = 0, inode = 0;
    long size = 0;
    long long modified = 0;  // nanoseconds
    bool operator==(const FileStamp&) const = default;
};
FileStamp stampOf(int handle);
// A stamp as one line of text, and back (false for a line that is none; "none" is the invalid stamp).
std::string stampText(const FileStamp& stamp);
[[nodiscard]] bool parseStamp(std::string_view text, FileStamp& stamp);
FileStamp stampOfPath(const std::string& path);  // without following a last link; invalid when none

// The files this session read or wrote, each with its stamp at that moment, under its resolved path: a
// save asks before it replaces one that another program has changed since.
void rememberStamp(const std::string& resolved, const FileStamp& stamp);
// True when the session knows the file and it is no longer as it knew it.
[[nodiscard]] bool changedSinceRemembered(const std::string& resolved);

// The file a path names once every symbolic link on the way is followed, as an absolute path; false
// when the path leads to nothing (a link that points nowhere, a missing directory).
[[nodiscard]] bool resolvedPath(const std::string& path, std::string& resolved);

// An advisory lock of the whole file through the handle, taken at once or not at all: exclusive for the
// one who writes or holds it, shared for one who only asks. False when another open file holds it.
[[nodiscard]] bool tryLock(int handle, bool exclusive);

// Changes the current directory (a typed name goes through hostPath first); an empty path, as a bare
// drive gives, changes nothing. False after a reported error.
[[nodiscard]] bool changeDirectory(const std::string& path);
// The absolute path of the current directory; false after a reported error.
[[nodiscard]] bool currentDirectory(std::string& path);

// Failure injection for tests: the next count writes fail with errnum (0: they write only half and
// so come up short); the next replaceFile fails with errnum; the next createNewFile fails with errnum.
// injectKillAt(n): the process is killed (SIGKILL) in place of the n-th call from now that changes a
// file or a directory (creating, writing, forcing out, setting the mode or size, renaming, removing),
// so that a test can stop a save at each of its steps; callsMade counts those calls.
// clearInjectedFailures ends them all.
void injectWriteFailures(int count, int errnum);
void injectReplaceFailure(int errnum);
void injectCreateFailure(int errnum);
void injectKillAt(int n);
int callsMade();
void clearInjectedFailures();

// Back to no call made and no failure injected (start-up; tests). Also has the file-size limit signal
// ignored, so that a write over the limit fails ("disk full") instead of ending the program.
void resetFileSystem();

}  // namespace files
