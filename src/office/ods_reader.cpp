// OpenDocument spreadsheets (.ods): content.xml unpacked by libzip and walked with liborcus's XML parser,
// row by row and cell by cell, repeats and covered cells counted, one sheet's cells kept.
#include <charconv>

#include "office/cell_names.h"
#include "office/office_internal.h"

namespace office {

namespace {

// Elements are matched by these names and not by their prefixes, which a file may choose freely.
constexpr std::string_view NS_TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view NS_OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view NS_TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
// LibreOffice's own attribute that tells an error result from a text.
constexpr std::string_view NS_CALCEXT =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// Repeats beyond this are rows and cols no worksheet reaches; they are only counted.
constexpr long REPEAT_LIMIT = 1L << 24;

// ns is null for a name without a namespace.
bool is(orcus::xmlns_id_t ns, std::string_view uri) { return ns != nullptr && uri == ns; }

// A missing, unreadable or non-positive count means 1, the default of the repeat attributes.
long toCount(std::string_view text) {
    long n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size() || n < 1) return 1;
    return n > REPEAT_LIMIT ? REPEAT_LIMIT : n;
}

bool toNumber(std::string_view text, double& v) {
    // from_chars accepts no leading plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used. When only its start is a number, v has been set although the
    // result is false.
    return ec == std::errc() && p == text.data() + text.size();
}

// "PT13H45M00S": the fraction of a day (more than one day where the hours say so).
bool timeValue(std::string_view text, double& days) {
    if (text.substr(0, 2) != "PT") return false;
    text.remove_prefix(2);
    double total = 0;
    // Each turn takes one number and its unit: 13H45M00S gives 46800 + 2700 + 0 = 49500 seconds,
    // which is 0.5729 of a day.
    while (!text.empty()) {
        size_t unit = text.find_first_of("HMS");
        if (unit == std::string_view::npos) return false;
        double v = 0;
        if (!toNumber(text.substr(0, unit), v)) return false;
        total += text[unit] == 'H' ? v * 3600 : text[unit] == 'M' ? v * 60 : v;
        text.remove_prefix(unit + 1);
    }
    days = total / 86400.0;
    return true;
}

// The parser reports an element's attributes first, then its start, text and end. A cell is set up
// at its start, gathers text, and goes into rowCells_ at its end; the end of the row copies that
// row into the builder as often as it repeats. Positions are never in the file: row_ and col_ are
// sums of the repeats so far.
class ContentHandler : public orcus::sax_ns_handler {
  public:
    ContentHandler(Book& book, std::string_view wanted)
        : book_(book), wanted_(wanted), builder_(book.sheet) {}

    void start_element(const orcus::sax_ns_parser_element& e) {
        if (is(e.ns, NS_TABLE)) {
            if (e.name == "table") startTable();
            else if (e.name == "table-row") rowRepeat_ = toCount(attr("number-rows-repeated"));
            else if (e.name == "table-cell" || e.name == "covered-table-cell") startCell();
            else if (e.name == "null-date") nullDate();
        } else if (is(e.ns, NS_OFFICE) && e.name == "annotation") {
            ++annotation_;
        } else if (inCell_ && annotation_ == 0 && is(e.ns, NS_TEXT)) {
            if (e.name == "p") {
                // The line break goes between paragraphs, not before the first.
                if (paragraphs_++ > 0) text_ += '\n';
            } else if (e.name == "s") {
                long n = toCount(attr("text:c"));
                // Limits the memory one element can claim, since toCount allows counts up to 2^24.
                text_.append(size_t(n > 1024 ? 1024 : n), ' ');
            } else if (e.name == "tab") {
                text_ += '\t';
            } else if (e.name == "line-break") {
                text_ += '\n';
            }
        }
        // Done for ignored elements too, or their attributes would be taken for those of the next
        // element.
        attrs_.clear();
    }

    void end_element(const orcus::sax_ns_parser_element& e) {
        if (is(e.ns, NS_OFFICE) && e.name == "annotation" && annotation_ > 0) --annotation_;
        if (!is(e.ns, NS_TABLE)) return;
        if (e.name == "table-cell" || e.name == "covered-table-cell") endCell();
        else if (e.name == "table-row") endRow();
        else if (e.name == "table") inTable_ = false;
    }

    void characters(std::string_view val, bool) {
        // Before the first paragraph, characters are just the layout between tags. Text is
        // appended because it may come in several pieces.
        if (inCell_ && annotation_ == 0 && paragraphs_ > 0) text_ += val;
    }

    void attribute(std::string_view, std::string_view) {}
    void attribute(const orcus::sax_ns_parser_attribute& a) {
        std::string_view uri = a.ns == nullptr ? std::string_view() : std::string_view(a.ns);
        if (uri == NS_TABLE || uri == NS_OFFICE || uri == NS_CALCEXT || uri == NS_TEXT) {
            // A cell can carry value-type in both the office and the calcext namespace, so the
            // latter gets a prefix. The prefixes are fixed here, whatever the file itself uses.
            std::string key = (uri == NS_CALCEXT ? "calcext:"
                               : uri == NS_TEXT  ? "text:"
                                                 : "") +
                              std::string(a.name);
            attrs_.emplace_back(std::move(key), std::string(a.value));
        }
    }

  private:
    Book& book_;
    std::string wanted_;
    SheetBuilder builder_;
    std::vector<std::pair<std::string, std::string>> attrs_;  // the attributes of the element starting
    bool inTable_ = false;
    // The table being read is the one asked for.
    bool keep_ = false;
    // The position of the row being read, or of its first copy when it repeats.
    long row_ = 0;
    long col_ = 0;
    long rowRepeat_ = 1;
    // The cells of the row being read, repeated down as often as the row says when it ends.
    std::vector<BookCell> rowCells_;
    // The cell being read.
    bool inCell_ = false;
    long colRepeat_ = 1;
    BookCell cell_;
    std::string valueType_;
    std::string text_;
    int paragraphs_ = 0;
    bool errorResult_ = false;
    // The cell had a non-empty string-value, which takes precedence over its paragraphs.
    bool hasStringValue_ = false;
    std::string stringValue_;
    int annotation_ = 0;  // inside a comment, whose paragraphs are no part of the cell's text

    // A missing attribute and an empty one both give an empty view. The view points into attrs_
    // and ends with the clear in start_element.
    std::string_view attr(std::string_view name) const {
        for (const auto& [k, v] : attrs_) {
            if (k == name) return v;
        }
        return {};
    }

    void nullDate() {
        double days = 0;
        std::string_view v = attr("date-value");
        // For 1899-12-30, days is -21916, so the origin becomes 21916. Date cells add it as they
        // are read, so this has to come before them.
        if (!v.empty() && isoDateValue(v, days)) book_.originToPlexo = -days;
    }

    void startTable() {
        std::string name(attr("name"));
        book_.sheetNames.push_back(name);
        // An empty wanted means the first sheet. Once one is chosen, later tables add only their
        // names, so the first of two matching names wins.
        keep_ = book_.sheetIndex < 0 &&
                (wanted_.empty() ? book_.sheetNames.size() == 1 : sameSheetName(name, wanted_));
        if (keep_) {
            book_.sheetIndex = int(book_.sheetNames.size()) - 1;
            book_.sheet.name = name;
        }
        inTable_ = true;
        row_ = 0;
    }

    void startCell() {
        colRepeat_ = toCount(attr("number-columns-repeated"));
        if (!inTable_ || !keep_) {
            // endCell does nothing for such a cell, so its cols are counted here.
            col_ += colRepeat_;
            return;
        }
        inCell_ = true;
        cell_ = BookCell{};
        text_.clear();
        paragraphs_ = 0;
        valueType_ = attr("value-type");
        errorResult_ = attr("calcext:value-type") == "error";
        std::string_view f = attr("formula");
        cell_.formula = f;
        std::string_view sv = attr("string-value");
        hasStringValue_ = !sv.empty();
        stringValue_ = sv;
        double v = 0;
        cell_.kind = BookValue::NUMBER;
        if (valueType_ == "float" || valueType_ == "percentage" || valueType_ == "currency") {
            // Resets what a partly readable text may have left in v.
            if (!toNumber(attr("value"), v)) v = 0;
            cell_.number = v;
        } else if (valueType_ == "date") {
            if (isoDateValue(attr("date-value"), v)) {
                // isoDateValue counts from 1960 and the cell needs the book's own serial:
                // 2024-02-29 is 23435 + 21916 = 45351 with the default origin. An unreadable date
                // leaves the number 0 without the date flag.
                cell_.number = v + book_.originToPlexo;
                cell_.date = true;
            }
        } else if (valueType_ == "time") {
            if (timeValue(attr("time-value"), v)) {
                cell_.number = v;
                cell_.date = true;
            }
        } else if (valueType_ == "boolean") {
            cell_.kind = BookValue::BOOLEAN;
            cell_.number = attr("boolean-value") == "true" ? 1 : 0;
        } else {
            // Texts and empty cells both land here; endCell drops the ones with neither text nor
            // formula.
            cell_.kind = BookValue::TEXT;
        }
    }

    void endCell() {
        if (!inCell_) return;
        inCell_ = false;
        if (cell_.kind == BookValue::TEXT) {
            cell_.text = hasStringValue_ ? std::string(stringValue_) : text_;
            // An error result: LibreOffice marks it, Gnumeric writes the error's text as the result.
            if (errorResult_ || (!cell_.formula.empty() && isErrorText(cell_.text)))
                cell_.kind = BookValue::ERROR;
        }
        bool hasValue = !(cell_.kind == BookValue::TEXT && cell_.text.empty() && cell_.formula.empty());
        if (hasValue) {
            // Empty cells are not expanded, so a filler repeated to the edge of the sheet costs
            // nothing. With a limit of 10,000, a value at col 9,998 repeated 5 times is stored
            // twice and counted 3 times.
            for (long k = 0; k < colRepeat_; ++k) {
                if (col_ + k >= POSITION_LIMIT) {
                    builder_.countBeyond(colRepeat_ - k, cell_, row_,
                                         col_ + colRepeat_ - 1);  // past any worksheet's cols: only counted
                    break;
                }
                BookCell c = cell_;
                c.col = int32_t(col_ + k);
                rowCells_.push_back(std::move(c));
            }
        }
        col_ += colRepeat_;
    }

    void endRow() {
        // A row without values ends the loop at once, however often it repeats.
        for (long r = 0; r < rowRepeat_ && !rowCells_.empty(); ++r) {
            if (row_ + r >= POSITION_LIMIT || builder_.full()) {
                // From here on, the remaining copies of the row are counted in one step for each
                // of its cells, with the last row they would have reached.
                for (const BookCell& cell : rowCells_)
                    builder_.countBeyond(rowRepeat_ - r, cell, row_ + rowRepeat_ - 1, cell.col);
                break;
            }
            for (const BookCell& cell : rowCells_) {
                // The row is set only now, because one set of cells serves all copies.
                BookCell copy = cell;
                copy.row = int32_t(row_ + r);
                copy.formulaRow = copy.row;
                copy.formulaCol = copy.col;
                builder_.put(std::move(copy));
            }
        }
        rowCells_.clear();
        // Moves past all copies, stored or not, so the rows below keep their true positions.
        row_ += rowRepeat_;
        col_ = 0;
        rowRepeat_ = 1;
    }
};

}  // namespace

// "2024-02-29" or "2024-02-29T13:45:00.5": days and the day's fraction from 1 January 1960.
bool isoDateValue(std::string_view text, double& days) {
    int y = 0, m = 0, d = 0;
    // The sign of a year before 0 is taken off first, since "-" also separates the fields.
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    // Reads one whole number up to end and moves text past it. Without a separator text becomes
    // empty, so "2024" alone fails at the month.
    auto field = [&text](int& out, char end) {
        size_t stop = text.find(end);
        std::string_view part = text.substr(0, stop);
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        if (ec != std::errc() || p != part.data() + part.size()) return false;
        text = stop == std::string_view::npos ? std::string_view() : text.substr(stop + 1);
        return true;
    };
    if (!field(y, '-') || !field(m, '-')) return false;
    size_t t = text.find('T');
    std::string_view dayPart = text.substr(0, t);
    std::string_view timePart = t == std::string_view::npos ? std::string_view() : text.substr(t + 1);
    auto [p, ec] = std::from_chars(dayPart.data(), dayPart.data() + dayPart.size(), d);
    if (ec != std::errc() || p != dayPart.data() + dayPart.size() || m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    if (negative) y = -y;
    days = double(daysFromCivil(y, m, d) - daysFromCivil(1960, 1, 1));
    if (!timePart.empty()) {
        int h = 0, min = 0;
        double s = 0;
        std::string_view rest = timePart;
        size_t c1 = rest.find(':');
        size_t c2 = c1 == std::string_view::npos ? c1 : rest.find(':', c1 + 1);
        // A time needs hours, minutes and seconds; "T13:45" is refused.
        if (c2 == std::string_view::npos) return false;
        std::string_view hs = rest.substr(0, c1), ms = rest.substr(c1 + 1, c2 - c1 - 1),
                         ss = rest.substr(c2 + 1);
        // A zone is cut off and not applied: the time counts as written.
        size_t zone = ss.find_first_of("Z+-");
        ss = ss.substr(0, zone);
        if (std::from_chars(hs.data(), hs.data() + hs.size(), h).ec != std::errc() ||
            std::from_chars(ms.data(), ms.data() + ms.size(), min).ec != std::errc() || !toNumber(ss, s))
            return false;
        // 13:45:00.5 adds 49500.5 / 86400, about 0.57292.
        days += (h * 3600.0 + min * 60.0 + s) / 86400.0;
    }
    return true;
}

// A wanted sheet that doesn't exist is no error here: sheetNames is filled and sheetIndex stays
// -1.
bool readOdsBook(ZipArchive& zip, std::string_view wanted, Book& book, std::string& error) {
    std::string content;
    if (!zip.read("content.xml", content, error)) return false;
    ContentHandler handler(book, wanted);
    return parseXml(content, handler, error);
}

}  // namespace office
