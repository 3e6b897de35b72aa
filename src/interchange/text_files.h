// Text and dBase files (IO): records of positional (.txt) and comma-delimited (.cma) text files and of
// dBase (.dbf) files, turned into fixed-position lines that the worksheet's col widths cut into cells;
// loading into a block, saving a block as text, and processing a file record by record through line 1.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_rec.h"
#include "sheet/record_preview.h"

namespace sheet {

// The format chosen by the format menus, as the type letter of its file kind (base/file_kinds.h): 'T'
// positional text, 'C' comma-delimited text, 'B' dBase. 'T' at start-up; another letter is not taken.
char fileKind();
void setFileKind(char kind);
// The format back to 'T', no file open for records, the record preview off.
void resetTextFiles();

// Turns one comma-delimited line into positions: field k starts at ColumnStart(k) + 1; a double quote
// toggles quoted mode, in which "," is an ordinary character, and a doubled quote inside quotes is one
// quote of the field. The result is RECORD_SIZE characters; reach, when given, receives the number of
// positions the line's fields cover (up to the first position of the last field begun, at least).
// fieldsCut, when given, counts the fields cut at their col (the last one too).
std::string commaFieldsToPositions(std::string_view line, int* reach = nullptr, long* fieldsCut = nullptr);

// ---- dBase.
struct DbaseFile {
    uint32_t recordCount = 0;
    uint64_t recordNumber = 1;  // the next record to read, from 1
    int recordLength = 0;
    // The language-driver byte (offset 29): the code page of the texts; 0 says none.
    uint8_t languageDriver = 0;
    std::vector<int> fieldLengths;  // from the field descriptors, when they add up to the record
    std::vector<char> fieldTypes;   // their type letters: only character fields ("C") hold texts
};
// The code page of a language-driver byte as the system's converter names it ("CP850"); nullptr for
// code page 437 itself, an unknown byte, or 0.
const char* dbaseCodePage(uint8_t languageDriver);
// A record as it stands in the file made code page 437, each field keeping its width: the character
// fields through the code page of the driver byte, or from UTF-8 where the byte names none and the
// record is valid UTF-8 (each padded with blanks back to its width); the other fields as they stand.
// Without field descriptors the whole record goes through the code page. unmapped counts what had no
// form.
std::string dbaseRecordText(const DbaseFile& db, std::string_view record, size_t* unmapped = nullptr);
// Reads the header of the file just opened and positions the file at the first record. A record length
// above RECORD_SIZE shows "record size too big" and gives false.
[[nodiscard]] bool openDbase(files::FileRec& rec, DbaseFile& db);
// The next record that is not marked deleted, as it stands in the file (deletion byte first). False
// past the last record or when the file ends early.
[[nodiscard]] bool readDbaseRecord(files::FileRec& rec, DbaseFile& db, std::string& record);

// ---- Records of the file of fileKind.

// Opens name with the extension of fileKind (reporting a missing file) and, for dBase, reads its header.
[[nodiscard]] bool openRecords(std::string_view name);
// The next record into currentRecord(); false at the end of the file (a text line longer than
// RECORD_SIZE, a read error and the end of the dBase records count as the end).
[[nodiscard]] bool readRecord();
void closeRecords();

// The layout a file of the kind (fileKind 'T' or 'B') needs: how many records it holds (counted up to
// one past the 9999 lines of a worksheet) and the widths of the cols that take them whole. Positional text: cols of 72 (the last one narrower) over the longest
// line; dBase: a col per field, as wide as the field (the first with the deletion byte), at most 72.
// False when the file could not be opened (reported).
[[nodiscard]] bool recordLayout(std::string_view name, int& records, std::vector<int>& widths);

// ---- Commands on the worksheet.

// Loads records of name (format fileKind) into lines l1..l2, cols c1..c2: each col takes the characters
// under its width (storeTypedText without the auto flag) while the record reaches the col (a col the
// record ends before is left as it is, so a short record erases nothing); formula cells and cells that
// take no input stay as they are. A cell the worksheet finds no room for ends the load with "out of
// memory, save and reload", keeping what was stored. What the load lost is reported after it
// (characters without a code page 437 form, fields cut at their col, records beyond the block, a line
// longer than 2048 characters that ended the reading). False when the file could not be opened or
// memory ran out.
[[nodiscard]] bool loadText(std::string_view name, int l1, int c1, int l2, int c2);
// Replaces the worksheet by one of the file's layout (recordLayout; comma text as comma-separated
// values, a col per field) and loads the file into it; one larger than a worksheet is refused with its
// size and the limit and the worksheet stays; a worksheet of that size that cannot be made says "out of
// memory, save and reload".
[[nodiscard]] bool loadTextReform(std::string_view name);
// Writes lines l1..l2, cols c1..c2 as text lines of fileKind ('T' or 'C') through the safe save, each
// ended by CR LF, with one 1A at the end. True when the file now holds the block; the cells a comma line
// had no room for are reported ("5 cells dropped").
[[nodiscard]] bool saveText(std::string_view name, int l1, int c1, int l2, int c2);
// Shows each record of name in line 1 and recalculates the worksheet, record after record, until the
// file ends or the user stops with Esc. False when the file could not be opened.
[[nodiscard]] bool processRecords(std::string_view name);

// The menu items: the format menus, the file prompt, the work, and the worksheet redrawn.
void loadTextCommand();
void saveTextCommand();
void processCommand();

}  // namespace sheet
