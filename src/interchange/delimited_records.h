// Delimited records (IO): text split into records of fields, as comma- and tab-separated files write
// them. Fields stand apart by the separator; a field that starts with a double quote runs to the quote
// that closes it and may hold separators, line breaks and doubled quotes (one quote each); text after the
// closing quote is kept with the field. A record ends at CR LF, LF or CR, and the last record may have no
// line end. The splitter walks a buffer record by record without copying unquoted fields, so that a
// reader may take a file in large pieces.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace interchange {

struct DelimitedField {
    std::string_view text;  // the bytes as in the file (UTF-8 for files of other programs)
    bool quoted = false;
};

class RecordSplitter {
public:
    explicit RecordSplitter(char separator) : separator_(separator) {}

    enum class Step {
        RECORD,     // fields() holds the record; pos is past its line end
        NEED_MORE,  // the record runs past the end of the bytes: call again with more (pos unchanged)
        END,        // no record is left (atEnd was given)
    };
    // The next record of bytes from pos. With atEnd the bytes are all there are: a record without its
    // line end is a record. The fields stay valid until the next call or until the bytes change.
    Step next(std::string_view bytes, size_t& pos, bool atEnd);
    const std::vector<DelimitedField>& fields() const { return fields_; }

private:
    char separator_;
    std::vector<DelimitedField> fields_;
    std::string quoted_;        // the texts of the record's quoted fields, one after another
    std::vector<size_t> ends_;  // where each field ends in quoted_ (quoted fields only)
};

// A whole text's records, each a list of its fields' texts (as in the file) with their quoted flags.
template <class Visit>
void forEachRecord(std::string_view bytes, char separator, Visit visit) {
    RecordSplitter splitter(separator);
    size_t pos = 0;
    while (splitter.next(bytes, pos, true) == RecordSplitter::Step::RECORD) visit(splitter.fields());
}

}  // namespace interchange
