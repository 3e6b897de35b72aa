// Fact reader (IO): the pieces of the file and the records in them.
#include "interchange/fact_reader.h"

#include <cstring>

#include "base/file_kinds.h"
#include "files/file_system.h"
#include "interchange/csv_file.h"

namespace interchange {

namespace {
// A piece holds many records: the splitter then stops at its end only once every few thousand records.
constexpr size_t PIECE = 1 << 20;
}  // namespace

char factSeparator(std::string_view ext) {
    const file_kinds::FileKind* kind = file_kinds::byExtension(ext);
    return separatorOf(kind != nullptr ? *kind : file_kinds::CSV);
}

FactReader::FactReader() = default;
FactReader::~FactReader() { close(); }

bool FactReader::open(std::string_view name, std::string_view ext, bool blankLines, int recordLimit) {
    close();
    if (!files::openRead(rec_, name, ext, true)) return false;
    open_ = true;
    splitter_ = RecordSplitter(factSeparator(ext));
    blankLines_ = blankLines;
    recordLimit_ = size_t(recordLimit);
    // A small file takes a buffer of its size (fill grows it should the file grow meanwhile).
    files::FileStamp stamp = files::stampOf(rec_.handle);
    size_t full = PIECE + recordLimit_;
    size_t size = stamp.valid && stamp.size >= 0 ? size_t(stamp.size) + 1 : full;
    buffer_.assign(size < full ? size : full, '\0');
    pos_ = end_ = 0;
    atEnd_ = started_ = false;
    record_ = 0;
    return true;
}

void FactReader::close() {
    if (open_) files::closeRead(rec_);
    open_ = false;
    buffer_ = {};
}

// Keeps the unread bytes and appends the next piece; false after a read error.
bool FactReader::fill() {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    if (end_ == buffer_.size()) buffer_.resize(PIECE + recordLimit_, '\0');
    int n = files::readUpTo(rec_, buffer_.data() + end_, int(buffer_.size() - end_));
    if (n < 0) return false;
    end_ += size_t(n);
    atEnd_ = n == 0 || rec_.atEnd;
    if (!started_ && (end_ >= 3 || atEnd_)) {
        started_ = true;
        if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
    }
    return true;
}

FactReader::Next FactReader::next() {
    if (!open_) return Next::END;
    for (;;) {
        std::string_view bytes(buffer_.data(), end_);
        size_t before = pos_;
        RecordSplitter::Step step =
            started_ ? splitter_.next(bytes, pos_, atEnd_) : RecordSplitter::Step::NEED_MORE;
        if (step == RecordSplitter::Step::END) return Next::END;
        if (step == RecordSplitter::Step::RECORD) {
            ++record_;
            const std::vector<DelimitedField>& f = splitter_.fields();
            if (!blankLines_ && f.size() == 1 && !f[0].quoted && f[0].text.empty()) continue;  // a blank line
            return Next::RECORD;
        }
        if (end_ - before >= recordLimit_ && started_) return Next::TOO_LONG;
        if (atEnd_) return Next::END;
        if (!fill()) return Next::READ_ERROR;
    }
}

}  // namespace interchange
