// dBase files (IO): the header fields the reader needs and the records that are not marked deleted.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/cp437.h"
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
        // Bytes 12 to 31: the language driver at 29; then 32-byte field descriptors up to a 0D byte.
        uint8_t rest[20] = {};
        (void)files::readBytes(rec, rest, 20);  // kept in rec.failed, checked below
        db.languageDriver = rest[17];
        int sum = 1;
        for (long at = 32; at + 32 <= start && !rec.failed; at += 32) {
            uint8_t d[32] = {};
            if (!files::readBytes(rec, d, 1) || d[0] == 0x0D) break;
            if (!files::readBytes(rec, d + 1, 31)) break;
            db.fieldLengths.push_back(d[16]);
            db.fieldTypes.push_back(char(d[11]));
            sum += d[16];
        }
        if (sum != db.recordLength) {
            db.fieldLengths.clear();
            db.fieldTypes.clear();
        }
        rec.failed = false;  // the descriptors are a help only: the records are read by the header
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

const char* dbaseCodePage(uint8_t driver) {
    struct Page {
        uint8_t driver;
        const char* name;
    };
    // The single-byte code pages of the language drivers of dBase, FoxPro and their followers.
    static constexpr Page PAGES[] = {
        {0x02, "CP850"},        {0x03, "CP1252"},
        {0x04, "MACINTOSH"},    {0x08, "CP865"},
        {0x0A, "CP850"},        {0x0E, "CP850"},
        {0x10, "CP850"},        {0x12, "CP850"},
        {0x14, "CP850"},        {0x16, "CP850"},
        {0x17, "CP865"},        {0x1A, "CP850"},
        {0x1C, "CP863"},        {0x1D, "CP850"},
        {0x1F, "CP852"},        {0x22, "CP852"},
        {0x23, "CP852"},        {0x24, "CP860"},
        {0x25, "CP850"},        {0x26, "CP866"},
        {0x37, "CP850"},        {0x40, "CP852"},
        {0x50, "CP874"},        {0x57, "CP1252"},
        {0x58, "CP1252"},       {0x59, "CP1252"},
        {0x64, "CP852"},        {0x65, "CP866"},
        {0x66, "CP865"},        {0x67, "CP861"},
        {0x6A, "CP737"},        {0x6B, "CP857"},
        {0x7C, "CP874"},        {0x86, "CP737"},
        {0x87, "CP852"},        {0x88, "CP857"},
        {0x96, "MAC-CYRILLIC"}, {0x97, "MACCENTRALEUROPE"},
        {0x98, "MACGREEK"},     {0xC8, "CP1250"},
        {0xC9, "CP1251"},       {0xCA, "CP1254"},
        {0xCB, "CP1253"},       {0xCC, "CP1257"},
    };
    for (const Page& p : PAGES) {
        if (p.driver == driver) return p.name;
    }
    return nullptr;
}

std::string dbaseRecordText(const DbaseFile& db, std::string_view record, size_t* unmapped) {
    const char* page = dbaseCodePage(db.languageDriver);
    bool asUtf8 = page == nullptr && db.languageDriver == 0 && text::isUtf8Text(record);
    if (page == nullptr && !asUtf8) return std::string(record);
    auto convert = [&](std::string_view bytes, std::string& out) {
        if (asUtf8) {
            out = text::utf8TextToCp437(bytes, unmapped);
            return true;
        }
        return text::codePageToCp437(bytes, page, out, unmapped);
    };
    std::string out;
    if (db.fieldLengths.empty()) return !asUtf8 && convert(record, out) ? out : std::string(record);
    // Field by field, so that every field keeps its place; the deletion byte first.
    out.assign(record.substr(0, 1));
    size_t at = 1;
    for (size_t k = 0; k < db.fieldLengths.size(); ++k) {
        std::string_view bytes = record.substr(std::min(at, record.size()), size_t(db.fieldLengths[k]));
        std::string field;
        if (db.fieldTypes[k] != 'C' || !convert(bytes, field)) field = bytes;
        field.resize(size_t(db.fieldLengths[k]), ' ');
        out += field;
        at += size_t(db.fieldLengths[k]);
    }
    return out;
}

}  // namespace sheet
