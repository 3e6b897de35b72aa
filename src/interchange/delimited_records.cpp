// Delimited records (IO): the splitter's walk over one record, a field at a time: an unquoted field is
// a run of bytes up to the next separator or line end, found in one tight scan.
#include "interchange/delimited_records.h"

namespace interchange {

RecordSplitter::Step RecordSplitter::next(std::string_view bytes, size_t& pos, bool atEnd) {
    fields_.clear();
    quoted_.clear();
    ends_.clear();
    const size_t n = bytes.size();
    if (pos >= n) return atEnd ? Step::END : Step::NEED_MORE;
    const char* b = bytes.data();
    const char sep = separator_;
    // The views of quoted fields are made once the record is whole: quoted_ may move while it grows.
    auto finish = [&](size_t end) {
        size_t from = 0, q = 0;
        for (DelimitedField& f : fields_) {
            if (!f.quoted) continue;
            f.text = std::string_view(quoted_).substr(from, ends_[q] - from);
            from = ends_[q++];
        }
        pos = end;
        return Step::RECORD;
    };
    size_t k = pos;
    for (;;) {
        // One field from k: where it ends, at a separator, a line end or the end of the bytes.
        size_t start = k;
        if (k < n && b[k] == '"') {
            // Quoted: up to the closing quote (a doubled one is a quote), then what follows it is kept.
            ++k;
            for (;;) {
                if (k >= n) {
                    if (!atEnd) return Step::NEED_MORE;
                    break;
                }
                char c = b[k];
                if (c != '"') {
                    quoted_.push_back(c);
                    ++k;
                } else if (k + 1 < n && b[k + 1] == '"') {
                    quoted_.push_back('"');
                    k += 2;
                } else if (k + 1 == n && !atEnd) {
                    return Step::NEED_MORE;  // a doubled quote may be cut here
                } else {
                    ++k;
                    break;
                }
            }
            // Text after a closing quote is kept, as lenient readers do, rather than lost.
            while (k < n && b[k] != sep && b[k] != '\r' && b[k] != '\n') quoted_.push_back(b[k++]);
            ends_.push_back(quoted_.size());
            fields_.push_back(DelimitedField{{}, true});
        } else {
            while (k < n && b[k] != sep && b[k] != '\r' && b[k] != '\n') ++k;
            fields_.push_back(DelimitedField{std::string_view(b + start, k - start), false});
        }
        if (k >= n) {
            if (!atEnd) return Step::NEED_MORE;
            return finish(n);  // a last line without its line end
        }
        char c = b[k];
        if (c == sep) {
            ++k;
            continue;
        }
        // A line end: CR LF counts as one, and may be cut between its two bytes.
        if (c == '\r' && k + 1 == n && !atEnd) return Step::NEED_MORE;
        return finish(k + 1 + (c == '\r' && k + 1 < n && b[k + 1] == '\n' ? 1 : 0));
    }
}

}  // namespace interchange
