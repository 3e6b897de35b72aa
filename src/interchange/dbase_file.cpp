// dBase files (IO): the header fields the reader needs and the records that are not marked deleted.
#include <cstdint>
#include <string>

#include "console/messages.h"
#include "files/file_rec.h"
#include "interchange/text_files.h"

namespace sheet {

namespace {

// dBase II files keep their records at a fixed place after a short header.
constexpr long DBASE2_RECORDS_START = 521;

uint16_t readUnsignedWord(files::FileRec& rec) { return uint16_t(files::readWord(rec)); }

uint32_t readLong(files::FileRec& rec) {
    uint8_t b[4] = {};
    (void)files::readBytes(rec, b, 4);  // a short read is kept in rec.failed and reads as 0
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

}  // namespace

bool openDbase(files::FileRec& rec, DbaseFile& db) {
    uint8_t version = 0;
    uint8_t date[3] = {};
    long start = 0;
    (void)files::readBytes(rec, &version, 1);  // kept in rec.failed, checked below
    if (version == 2) {
        db.recordCount = readUnsignedWord(rec);
        (void)files::readBytes(rec, date, 3);  // kept in rec.failed, checked below
        db.recordLength = readUnsignedWord(rec);
        start = DBASE2_RECORDS_START;
    } else {
        (void)files::readBytes(rec, date, 3);  // kept in rec.failed, checked below
        db.recordCount = readLong(rec);
        start = readUnsignedWord(rec);
        db.recordLength = readUnsignedWord(rec);
    }
    if (db.recordLength > RECORD_SIZE) {
        console::showMessage("record size too big");
        return false;
    }
    // A header that ends before its fields did reads as a file without records, and so does a record
    // length of 0, whose records hold nothing (a damaged count could otherwise run on for ever).
    if (rec.failed || db.recordLength == 0) db.recordCount = 0;
    else if (!files::seekRead(rec, start)) db.recordCount = 0;
    db.recordNumber = 1;
    return true;
}

bool readDbaseRecord(files::FileRec& rec, DbaseFile& db, std::string& record) {
    while (db.recordNumber <= db.recordCount) {
        record.assign(size_t(db.recordLength), ' ');
        bool whole = files::readBytes(rec, record.data(), db.recordLength);
        ++db.recordNumber;
        if (!whole) {
            db.recordNumber = uint64_t(db.recordCount) + 1;
            return false;
        }
        if (record[0] != '*') return true;
    }
    return false;
}

}  // namespace sheet
