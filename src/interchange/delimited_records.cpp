// Delimited records (IO): the splitter's walk over one record.
#include "interchange/delimited_records.h"

namespace interchange {

RecordSplitter::Step RecordSplitter::next(std::string_view bytes, size_t& pos, bool atEnd) {
    fields_.clear();
    quoted_.clear();
    ends_.clear();
    const size_t n = bytes.size();
    if (pos >= n) return atEnd ? Step::END : Step::NEED_MORE;
    size_t k = pos;
    // The field being read: unquoted ones are a run of the bytes, quoted ones are copied.
    size_t start = k;
    bool quoted = false, inQuotes = false, started = false;
    auto endField = [&](size_t end) {
        if (quoted) {
            ends_.push_back(quoted_.size());
            fields_.push_back(DelimitedField{{}, true});
        } else {
            fields_.push_back(DelimitedField{bytes.substr(start, end - start), false});
        }
        quoted = inQuotes = started = false;
    };
    // The views of quoted fields are made once the record is whole: quoted_ may move while it grows.
    auto finish = [&]() {
        size_t from = 0, q = 0;
        for (DelimitedField& f : fields_) {
            if (!f.quoted) continue;
            f.text = std::string_view(quoted_).substr(from, ends_[q] - from);
            from = ends_[q++];
        }
        return Step::RECORD;
    };
    for (; k < n; ++k) {
        char c = bytes[k];
        if (inQuotes) {
            if (c != '"') {
                quoted_.push_back(c);
            } else if (k + 1 < n && bytes[k + 1] == '"') {
                quoted_.push_back('"');
                ++k;
            } else if (k + 1 == n && !atEnd) {
                return Step::NEED_MORE;  // a doubled quote may be cut here
            } else {
                inQuotes = false;
            }
            continue;
        }
        if (c == '"' && !started) {
            quoted = inQuotes = started = true;
        } else if (c == separator_) {
            endField(k);
            start = k + 1;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && k + 1 == n && !atEnd) return Step::NEED_MORE;  // CR LF may be cut here
            endField(k);
            pos = k + 1 + (c == '\r' && k + 1 < n && bytes[k + 1] == '\n' ? 1 : 0);
            return finish();
        } else {
            // Text after a closing quote is kept, as lenient readers do, rather than lost.
            if (quoted) quoted_.push_back(c);
            started = true;
        }
    }
    if (!atEnd) return Step::NEED_MORE;
    // A last line without its line end.
    endField(n);
    pos = n;
    return finish();
}

}  // namespace interchange
