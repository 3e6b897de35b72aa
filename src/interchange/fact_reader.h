// Fact reader (IO): a fact file read record by record, as other programs export them: comma-separated
// (.csv) or tab-separated (.tsv) text in UTF-8, with or without a byte order mark, a header line first.
// The file is taken in large pieces through the file layer, so that the time and the memory a read takes
// grow with the file and no more: a record's fields are views into the piece in hand.
#pragma once
#include <string_view>
#include <vector>

#include "base/file_kinds.h"
#include "files/file_rec.h"
#include "interchange/delimited_records.h"

namespace interchange {

// The longest record a fact file may hold.
inline constexpr int FACT_RECORD_LIMIT = 64 * 1024;

// The separator of a fact file of that extension (with its point, any letter case): a tab for
// file_kinds::TSV (.tsv), else a comma.
char factSeparator(std::string_view ext);

class FactReader {
public:
    FactReader();
    ~FactReader();
    FactReader(const FactReader&) = delete;
    FactReader& operator=(const FactReader&) = delete;

    // Opens name + ext through the file layer (which reports a file it cannot find). The CSV and TSV
    // loads read their files so too: with blankLines a blank line is a record (of one empty field), and
    // recordLimit is the longest record read.
    [[nodiscard]] bool open(std::string_view name, std::string_view ext, bool blankLines = false,
                            int recordLimit = FACT_RECORD_LIMIT);
    void close();

    enum class Next {
        RECORD,      // fields() holds it; blank lines are skipped unless opened with blankLines
        END,         // no record is left
        TOO_LONG,    // a record longer than the record limit: the reading ends
        READ_ERROR,  // shown by the file layer: the reading ends
    };
    Next next();
    const std::vector<DelimitedField>& fields() const { return splitter_.fields(); }
    // The number of the record last read, the header's 1.
    long record() const { return record_; }

private:
    bool fill();

    files::FileRec rec_;
    bool open_ = false;
    RecordSplitter splitter_{','};
    std::vector<char> buffer_;
    size_t pos_ = 0, end_ = 0;
    bool atEnd_ = false;
    bool started_ = false;  // the byte order mark has been looked for
    long record_ = 0;
    bool blankLines_ = false;
    size_t recordLimit_ = FACT_RECORD_LIMIT;
};

}  // namespace interchange
