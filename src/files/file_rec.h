// Buffered files (FI): the file record with its typed reads and writes, the search that finds a file to
// read, and the safe save that replaces a file only after its new contents were written without error.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/pstring.h"

namespace files {

inline constexpr int BUFFER_SIZE = 256;
// The longest text line read or written; a longer line ends the reading of its file.
inline constexpr int LONG_LINE = 2048;
// What a file opened by openRead or openWrite moves to and from the system at a time: the buffer is
// filled from, and emptied into, a staging area of this size, so that the system sees few large
// transfers while every read and write goes through the buffer as before.
inline constexpr int TRANSFER_SIZE = 128 * 1024;

struct FileRec {
    int handle = -1;
    PString<80> fileName;  // as the caller passed it, without extension
    PString<12> fileExt;   // with its leading "."
    uint8_t buffer[BUFFER_SIZE] = {};
    uint16_t bufPos = 0;   // next byte to read or write
    uint16_t bufFill = 0;  // reading: valid bytes in the buffer; writing: BUFFER_SIZE
    bool atEnd = false;
    bool failed = false;   // an error was reported on this file
    // Writing: the file the new contents are written to and the file they replace when committed (every
    // link followed); inPlace when that file has other names, which must see the new contents too.
    std::string backupPath;
    std::string targetPath;
    bool inPlace = false;
    // The staging area (TRANSFER_SIZE bytes; empty for a record that talks to the system directly, as a
    // printer does). Reading: bytes read from the system not yet in the buffer, from stagePos to
    // stageFill. Writing: buffers handed over and not yet written, the first stageFill bytes.
    std::vector<uint8_t> stage;
    uint32_t stagePos = 0;
    uint32_t stageFill = 0;
};

// What openRead found: true when the file is open; foundBySearch when it was not where it was named
// but under an entry of the secondary search order.
struct OpenResult {
    bool opened = false;
    bool foundBySearch = false;
    std::string path;  // the file opened, as the system names it
    explicit operator bool() const { return opened; }
};

// Finds name + ext where it is named (its directory searched whatever the letter case), else under
// each entry of the searchOrder option in turn. With report set, a file found nowhere shows
// "file not found: " + name + ext. On success the buffer holds the first bytes.
[[nodiscard]] OpenResult openRead(FileRec& rec, std::string_view name, std::string_view ext, bool report);
void closeRead(FileRec& rec);

// Opens a new file for the new contents in the target's directory, under a name of the program's own
// that no prompt lists (own_files.h); an existing file is never written into. A name that is a symbolic
// link saves to the file it leads to (beside which the new contents are written); a link that leads
// nowhere is refused ("link leads to no file: " + name + ext), one to a FIFO or a device too ("not a
// regular file: " + name + ext), and so is a file nobody may write ("disk write protected"). With the
// target existing one question may come first: "replace " + name + ext +
// ", changed on disk since it was read" when it changed since this session read or wrote it, else
// "replace ... , open in another session" when another session holds its lock, else, with confirm set,
// "update file: " + name + ext. False on no, when the name leaves no file name after its directories
// ("i/o error"), or after a reported refusal or error; failed tells those from the "no". A new file gets
// the name as given and the extension in lower case; an existing file whose name differs only in letter
// case is the one replaced.
[[nodiscard]] bool openWrite(FileRec& rec, std::string_view name, std::string_view ext, bool confirm);
// openWrite for the file at path as the file system names it (the program's own files, such as a
// session's recovery); the name shown in questions is the path's last part.
[[nodiscard]] bool openWritePath(FileRec& rec, const std::string& path, bool confirm = false);
// openRead for the file at path as the file system names it, without the search order and without a
// message when it is missing.
[[nodiscard]] OpenResult openReadPath(FileRec& rec, const std::string& path);
// Flushes; unless an error happened on the record, the new contents are forced onto the medium, given
// the backup's name (complete: a session that ends from there leaves them for the next start to offer)
// and renamed over the target in one step, or, for a file with other names (hard links), copied into it
// in place. True when the target now holds the new contents; otherwise the old file is untouched and
// the new contents removed (or kept and told, when an in-place copy broke off).
[[nodiscard]] bool commitWrite(FileRec& rec);
// Closes and removes the backup; the target is untouched.
void abandonWrite(FileRec& rec);

// Ends a save that its session could not end: the complete new contents at backup take the place of the
// file at target as commitWrite would have put them there (in place for a file with other names). False
// after the report; the new contents then stay where they are.
[[nodiscard]] bool finishInterruptedSave(const std::string& backup, const std::string& target);

// Copies what is left of source (open for reading, its first bytes in the buffer) to target (open for
// writing), then closes source. False when source could not be read to its end (reported): the copy
// must then replace nothing.
[[nodiscard]] bool copyRest(FileRec& source, FileRec& target);

// Refills the buffer with the next BUFFER_SIZE bytes of the file (fewer only at its end): their count, or
// -1 after a read error (shown). bufPos and bufFill are left to the caller.
[[nodiscard]] int readBlock(FileRec& rec);

// Up to n bytes from where the reading stands, for readers that take a file in large pieces: their count,
// fewer only at the end of the file (0 there, with atEnd set), or -1 after a read error (shown; failed
// set). The 256-byte buffer is emptied first; the rest comes straight from the staging area.
[[nodiscard]] int readUpTo(FileRec& rec, void* destination, int n);

// Reading. A read that finds no more bytes, or fails, sets atEnd and failed; the missing bytes read as 0.
[[nodiscard]] bool readBytesFromNextBuffer(FileRec& rec, void* destination, int n);
[[nodiscard]] inline bool readBytes(FileRec& rec, void* destination, int n) {
    if (uint32_t(n) > uint32_t(rec.bufFill - rec.bufPos)) return readBytesFromNextBuffer(rec, destination, n);
    std::memcpy(destination, rec.buffer + rec.bufPos, size_t(n));
    rec.bufPos = uint16_t(rec.bufPos + n);
    return true;
}
inline int16_t readWord(FileRec& rec) {
    uint8_t b[2];
    (void)readBytes(rec, b, 2);  // a failed read is kept on the record and gives zero bytes
    return int16_t(uint16_t(b[0] | (b[1] << 8)));
}
// Up to n bytes into destination in large transfers: those left in the buffer, then those staged, then
// straight from the system, for a reader that takes a long run of bytes from its own block. Their count
// (fewer than n only at the end of the file, which sets atEnd); -1 after a read error (shown; atEnd and
// failed set).
[[nodiscard]] int readLarge(FileRec& rec, void* destination, int n);
double readReal(FileRec& rec);
// A length byte, then that many characters (those beyond the string's capacity are read and dropped).
template <int C>
void readString(FileRec& rec, PString<C>& s);
// Bytes up to and including a 0 byte; the string holds those before it.
template <int C>
void readZString(FileRec& rec, PString<C>& s);
// The next text line, without its line end (CR LF, a lone LF or a lone CR; the last line of a file may
// have none). False at the end of the text: no more bytes, or a 1A byte where a line would start. A
// line longer than LONG_LINE yields its first LONG_LINE characters and ends the reading (atEnd).
[[nodiscard]] bool readTextLine(FileRec& rec, std::string& line);
// readTextLine cut to 255 characters.
[[nodiscard]] bool readShortLine(FileRec& rec, PString<255>& line);
// Positions the next read at a byte offset.
[[nodiscard]] bool seekRead(FileRec& rec, long position);

// Writing. After the first error on the record nothing more is written (the error was shown once).
void writeBytesThroughBuffer(FileRec& rec, const void* source, int n);
inline void writeBytes(FileRec& rec, const void* source, int n) {
    // The buffer is handed over as soon as it is full, so bufPos < BUFFER_SIZE here.
    if (rec.failed || uint32_t(n) >= uint32_t(BUFFER_SIZE - rec.bufPos)) return writeBytesThroughBuffer(rec, source, n);
    std::memcpy(rec.buffer + rec.bufPos, source, size_t(n));
    rec.bufPos = uint16_t(rec.bufPos + n);
}
inline void writeWord(FileRec& rec, int value) {
    uint8_t b[2] = {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF)};
    writeBytes(rec, b, 2);
}
void writeReal(FileRec& rec, double value);
void writeString(FileRec& rec, std::string_view s);  // length byte (at most 255) and the characters
void writeChars(FileRec& rec, std::string_view s);
void writeTextLine(FileRec& rec, std::string_view s);  // the characters and CR LF
void writeLongLine(FileRec& rec, std::string_view s);  // at most LONG_LINE characters and CR LF
void writeEndOfFile(FileRec& rec);                      // 1A
void writeFormFeed(FileRec& rec);                       // 0C
// Hands everything written so far to the system.
void flush(FileRec& rec);

// Reading helper behind the string templates: len bytes, the first cap kept in destination.
void readCounted(FileRec& rec, uint8_t* destination, int cap, int len);

template <int C>
void readString(FileRec& rec, PString<C>& s) {
    uint8_t len = 0;
    (void)readBytes(rec, &len, 1);  // a failed read is kept on the record and leaves len 0
    readCounted(rec, s.bytes + 1, C, len);
    s.bytes[0] = uint8_t(len > C ? C : len);
}

template <int C>
void readZString(FileRec& rec, PString<C>& s) {
    s.clear();
    for (;;) {
        uint8_t b = 0;
        if (!readBytes(rec, &b, 1) || b == 0) return;
        s.append(char(b));
    }
}

}  // namespace files
