// Fact files (IO): writing a table's stored cells, or a view's slice, one fact a line.
#include <string>
#include <vector>

#include "base/cell_flags.h"
#include "base/pstring.h"
#include "console/messages.h"
#include "files/file_rec.h"
#include "interchange/csv_file.h"
#include "interchange/fact_file.h"
#include "interchange/fact_reader.h"
#include "sheet/table_view.h"
#include "sheet/view_outline.h"
#include "store/dimensions.h"
#include "store/table_facts.h"
#include "store/tables.h"

namespace interchange {

namespace {

// The lines of a fact file through the safe save, each element's field made once.
class FactWriterFile {
public:
    FactWriterFile(std::string_view ext) : separator_(factSeparator(ext)) {}

    // Must succeed before fact() is called: it keeps the dimension count, prepares the element
    // fields and writes the header line. The header names each dimension in the table's order and
    // ends with VALUE, so its columns match those fact() writes.
    [[nodiscard]] bool open(std::string_view name, std::string_view ext, const tables::TableRecord& t) {
        if (!files::openWrite(rec_, name, ext, true)) return false;
        dims_ = t.dimCount;
        line_.clear();
        for (int d = 0; d < dims_; ++d) {
            const dimensions::Dimension& dim = t.dims[d];
            field(dimensions::header(dim).name.view());
            // Element numbers start at 1, so one slot more is made and slot 0 stays empty; fact()
            // can then index by element number directly.
            fields_[d].assign(size_t(dimensions::elementCount(dim)) + 1, std::string());
            for (int e = 1; e <= dimensions::elementCount(dim); ++e) {
                appendCsvField(fields_[d][size_t(e)],
                               CsvField{std::string(dimensions::elementName(dim, e)), true}, separator_);
                // The separator is stored with the field, so fact() only joins strings. With a
                // comma, elements 2 and 1 give fields_[0][2], comma, fields_[1][1], comma, and the
                // value follows directly.
                fields_[d][size_t(e)].push_back(separator_);
            }
        }
        field("VALUE");
        end();
        return !rec_.failed;
    }
    // One fact: the elements, then the number or the text.
    void fact(const int elements[], double number, std::string_view text, bool isText) {
        // Reusing line_ spares a new string for each fact. The elements array is indexed by
        // dimension from 0 and holds element numbers from 1.
        line_.clear();
        for (int d = 0; d < dims_; ++d) line_ += fields_[d][size_t(elements[d])];
        if (isText) {
            appendCsvField(line_, CsvField{std::string(text), true}, separator_);
        } else {
            std::string n;
            // A number that csvNumberText turns down leaves the value field empty; the line keeps
            // its element fields and still counts as a fact.
            if (csvNumberText(number, n)) line_ += n;
        }
        line_ += "\r\n";
        files::writeChars(rec_, line_);
        ++count_;
    }
    // After a failed write the file is not committed, and the caller gets false.
    [[nodiscard]] bool commit() { return !rec_.failed && files::commitWrite(rec_); }
    void abandon() { files::abandonWrite(rec_); }
    bool failed() const { return rec_.failed; }
    long count() const { return count_; }

private:
    // Adds a header field. An empty line_ marks the first field, which takes no separator before
    // it, so line_ has to be cleared before a header is begun.
    void field(std::string_view name) {
        if (!line_.empty()) line_.push_back(separator_);
        appendCsvField(line_, CsvField{std::string(name), true}, separator_);
    }
    void end() {
        line_ += "\r\n";
        files::writeChars(rec_, line_);
        line_.clear();
    }
    char separator_;
    files::FileRec rec_;
    int dims_ = 0;
    // One list per dimension, filled by open(); its size follows the number of elements, not the
    // number of facts written.
    std::vector<std::string> fields_[dimensions::SLOTS];
    std::string line_;
    long count_ = 0;
};

// Trailing blanks go before the extension is added: "SALES  " with ".csv" shows as "SALES.csv".
std::string fileShown(std::string_view name, std::string_view ext) {
    return std::string(text::trimRightView(name)) + std::string(ext);
}

}  // namespace

bool saveTableFacts(std::string_view table, std::string_view name, std::string_view ext) {
    std::string tableName = PString<8>(text::normaliseName(table)).str();
    if (!tables::openTable(tableName)) return false;
    // The same extension picks the separator and names the file, by the rule FactReader uses, so a
    // saved file is read back with the separator it was written with.
    FactWriterFile out(ext);
    if (!out.open(name, ext, *tables::currentTable())) return false;
    console::showPleaseWait();
    tables::forEachStoredCell([&](const int elements[], double number, std::string_view text, bool isText) {
        // The callback has no way to end the walk, so after a write error the remaining cells are
        // passed over.
        if (!out.failed()) out.fact(elements, number, text, isText);
    });
    if (!out.commit()) return false;
    console::showReport("wrote " + std::to_string(out.count()) +
                            (out.count() == 1 ? " fact of " : " facts of ") + tableName + " to " +
                            fileShown(name, ext),
                        false);
    return true;
}

// Writes the cells the view shows, at most lines times cols facts: 3 lines by 4 cols give up to
// 12. It needs an active view and a current table.
bool saveViewFacts(std::string_view name, std::string_view ext) {
    const tables::TableRecord* t = tables::currentTable();
    if (!tableview::active() || !t) return false;
    const int lineDim = tableview::state().lineDim, colDim = tableview::state().colDim;
    FactWriterFile out(ext);
    if (!out.open(name, ext, *t)) return false;
    int elements[dimensions::SLOTS];
    // Taken before the loops move the current elements. The dimensions that are neither line nor
    // col keep these values, which fixes the slice for every fact.
    for (int d = 0; d < t->dimCount; ++d) elements[d] = tables::currentElement(d);
    int lines = tableview::shownCount(lineDim), cols = tableview::shownCount(colDim);
    for (int l = 1; l <= lines && !out.failed(); ++l) {
        for (int c = 1; c <= cols && !out.failed(); ++c) {
            // The view numbers its dimensions from 1 and the array from 0: lineDim 2 fills
            // elements[1]. l is a place in the view, which shownElement turns into an element
            // number.
            elements[lineDim - 1] = tableview::shownElement(lineDim, l);
            elements[colDim - 1] = tableview::shownElement(colDim, c);
            // readCurrent() takes its cell from the table's current elements, so all of them are
            // set before each read.
            for (int d = 0; d < t->dimCount; ++d) tables::setCurrentElement(d, elements[d]);
            tables::ReadResult r = tables::readCurrent();
            bool isText = (r.kind & cell_flags::STRING) != 0;
            if (isText && r.kind == cell_flags::STRING) continue;  // a total that meets a text: none
            out.fact(elements, r.number, r.text.view(), isText);
        }
    }
    if (!out.commit()) return false;
    console::showReport("wrote " + std::to_string(out.count()) +
                            (out.count() == 1 ? " fact to " : " facts to ") + fileShown(name, ext),
                        false);
    return true;
}

}  // namespace interchange
