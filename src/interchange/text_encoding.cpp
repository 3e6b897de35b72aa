// Encodings of text files (IO).
#include "interchange/text_encoding.h"

#include "base/cp437.h"
#include "base/options.h"
#include "files/file_rec.h"

namespace interchange {

FileEncoding detectEncoding(std::string_view name, std::string_view ext) {
    files::FileRec rec;
    if (!files::openRead(rec, name, ext, false)) return FileEncoding::CP437;
    // Block by block, a character cut by a block's end carried into the next; a 1A byte ends the text of
    // the program's own files, and what follows it is no part of the text.
    std::string chunk;
    bool beyondAscii = false, valid = true, ended = false;
    while (valid && !ended) {
        chunk.append(reinterpret_cast<const char*>(rec.buffer) + rec.bufPos,
                     size_t(rec.bufFill - rec.bufPos));
        int n = files::readBlock(rec);
        bool last = n <= 0;
        size_t stop = chunk.find('\x1A');
        if (stop != std::string::npos) {
            chunk.resize(stop);
            ended = last = true;
        }
        // Up to three bytes of a sequence that goes on in the next block wait for it.
        size_t keep = 0;
        if (!last) {
            for (size_t k = 1; k <= 3 && k <= chunk.size(); ++k) {
                uint8_t b = uint8_t(chunk[chunk.size() - k]);
                if (b >= 0xC0) {
                    keep = k;
                    break;
                }
                if (b < 0x80) break;
            }
        }
        std::string_view whole(chunk.data(), chunk.size() - keep);
        for (char c : whole) beyondAscii = beyondAscii || uint8_t(c) >= 0x80;
        if (beyondAscii && !whole.empty()) {
            // A text of ASCII only is valid; isUtf8Text wants one character beyond it.
            std::string probe(whole);
            probe += "\xC3\xA9";
            valid = text::isUtf8Text(probe);
        }
        chunk.erase(0, chunk.size() - keep);
        if (last) break;
        rec.bufPos = 0;
        rec.bufFill = uint16_t(n);
    }
    files::closeRead(rec);
    return valid && beyondAscii ? FileEncoding::UTF8 : FileEncoding::CP437;
}

std::string textFrom(std::string_view bytes, FileEncoding encoding, size_t* unmapped) {
    if (encoding == FileEncoding::CP437) return std::string(bytes);
    return text::utf8TextToCp437(bytes, unmapped);
}

std::string textForFile(std::string_view cp437) {
    if (!options::get().utf8Output) return std::string(cp437);
    return text::cp437ToUtf8(cp437);
}

}  // namespace interchange
