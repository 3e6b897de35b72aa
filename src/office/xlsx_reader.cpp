// Office Open XML workbooks (.xlsx): the parts unpacked by libzip and walked with liborcus's XML parser:
// the workbook's sheet list and date system, the shared strings, the cell formats that show dates, and
// the cells of one sheet. Numbers are read with the exact decimal conversion.
#include <charconv>
#include <map>
#include <unordered_map>

#include "office/cell_names.h"
#include "office/office_internal.h"

namespace office {

namespace {

// from_chars takes neither leading spaces nor a plus sign, so they are stripped first: " +1.5 "
// reads as 1.5. The whole rest must be a number, so "12abc", an empty text and a value out of
// range give false.
bool toNumber(std::string_view text, double& v) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && p == text.data() + text.size();
}

// Strict, with no spaces or plus sign stripped: an empty, partly numeric or overflowing text gives
// the fallback.
long toLong(std::string_view text, long fallback) {
    long n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && p == text.data() + text.size() ? n : fallback;
}

// Writes one code point in the shortest UTF-8 form: 0xE9 becomes the bytes C3 A9.
void appendUtf8(std::string& out, uint32_t u) {
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// The "_xHHHH_" escapes of characters XML cannot hold (a carriage return is "_x000D_").
std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // The bound keeps the closing underscore, six bytes on, inside the text.
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            uint32_t u = 0;
            auto [p, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 6, u, 16);
            // All four digits must be hexadecimal, otherwise the underscore is copied as it is and
            // the scan goes on behind it.
            if (ec == std::errc() && p == s.data() + i + 6) {
                appendUtf8(out, u);
                // With the loop's own step this passes all seven bytes. The output is not scanned
                // again, so "_x005F_x000D_" gives the literal text "_x000D_".
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// A SAX handler that keeps the attributes of the element that starts, by local name.
class Attributes : public orcus::sax_ns_handler {
  public:
    // Declaring one overload hides both of the base class's, so this one is spelled out too, and
    // does nothing.
    void attribute(std::string_view, std::string_view) {}
    void attribute(const orcus::sax_ns_parser_attribute& a) {
        // The prefix is kept as the file writes it, so a prefixed "r:id" never answers to
        // attr("id").
        std::string key =
            a.ns_alias.empty() ? std::string(a.name) : std::string(a.ns_alias) + ":" + std::string(a.name);
        attrs_.emplace_back(std::move(key), std::string(a.value));
    }

  protected:
    // Filled before start_element runs for the same element. Each handler below clears it at the
    // end of its start_element; otherwise the attributes would be seen again by the next element.
    // Views returned by attr() end with that clearing.
    std::vector<std::pair<std::string, std::string>> attrs_;
    // An attribute that is absent looks the same as an empty one.
    std::string_view attr(std::string_view name) const {
        for (const auto& [k, v] : attrs_) {
            if (k == name) return v;
        }
        return {};
    }
    // The value of an attribute in any namespace (r:id, ns2:id ...): the first with this local name.
    std::string_view attrAnyPrefix(std::string_view local) const {
        for (const auto& [k, v] : attrs_) {
            size_t colon = k.find(':');
            if (colon != std::string::npos && std::string_view(k).substr(colon + 1) == local) return v;
        }
        return {};
    }
};

// _rels/.rels and xl/_rels/workbook.xml.rels: relationship id -> target, and the office document.
class Relationships : public Attributes {
  public:
    std::map<std::string, std::string> targets;
    std::string officeDocument;
    void start_element(const orcus::sax_ns_parser_element& e) {
        if (e.name == "Relationship") {
            std::string target(attr("Target"));
            // A repeated id keeps the last target.
            targets[std::string(attr("Id"))] = target;
            std::string_view type = attr("Type");
            // Only the last 15 characters of the type are compared, because the namespace before
            // them differs between the transitional and strict forms of the format.
            if (type.size() >= 15 && type.substr(type.size() - 15) == "/officeDocument")
                officeDocument = target;
        }
        attrs_.clear();
    }
};

// Collects the sheets in document order, which readXlsxBook uses as their index. The relationship
// id carries whatever prefix the file chose, hence the search by local name.
class Workbook : public Attributes {
  public:
    std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship id
    bool date1904 = false;
    void start_element(const orcus::sax_ns_parser_element& e) {
        if (e.name == "sheet")
            sheets.emplace_back(std::string(attr("name")), std::string(attrAnyPrefix("id")));
        else if (e.name == "workbookPr") date1904 = attr("date1904") == "1" || attr("date1904") == "true";
        attrs_.clear();
    }
};

// The shared strings: the texts of every "t" of each "si", without the phonetic runs.
class SharedStrings : public Attributes {
  public:
    std::vector<std::string> texts;
    void start_element(const orcus::sax_ns_parser_element& e) {
        // A string may be split into several formatted runs, each with its own "t"; they add up in
        // current_ until the "si" ends.
        if (e.name == "si") current_.clear();
        else if (e.name == "t") inText_ = phonetic_ == 0;
        else if (e.name == "rPh") ++phonetic_;
        attrs_.clear();
    }
    void end_element(const orcus::sax_ns_parser_element& e) {
        // Pushed even when empty, since cells refer to strings by their position and a gap would
        // shift all later ones.
        if (e.name == "si") texts.push_back(unescape(current_));
        else if (e.name == "t") inText_ = false;
        else if (e.name == "rPh" && phonetic_ > 0) --phonetic_;
    }
    void characters(std::string_view v, bool) {
        // Bounds the memory: from 16777216 strings on, further ones are still counted but stay
        // empty, so positions hold.
        if (inText_ && texts.size() < (size_t(1) << 24)) current_ += v;
    }

  private:
    std::string current_;
    bool inText_ = false;
    int phonetic_ = 0;
};

// Of the styles only what tells a date from a number.
class Styles : public Attributes {
  public:
    std::unordered_map<long, bool> dateFormats;  // number format id -> shows a date
    std::vector<long> cellFormats;               // cell format (xf) -> number format id

    // A format code declared in the file wins over the built-in meaning of its id: id 14 declared
    // as "0.00" is a plain number. A cell format that is not in the list shows no date.
    bool isDate(long xf) const {
        if (xf < 0 || size_t(xf) >= cellFormats.size()) return false;
        long id = cellFormats[size_t(xf)];
        auto it = dateFormats.find(id);
        if (it != dateFormats.end()) return it->second;
        return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);  // the built-in date and time formats
    }
    void start_element(const orcus::sax_ns_parser_element& e) {
        if (e.name == "numFmt")
            dateFormats[toLong(attr("numFmtId"), -1)] = isDateFormatCode(attr("formatCode"));
        else if (e.name == "cellXfs") inCellXfs_ = true;
        else if (e.name == "xf" && inCellXfs_ && cellFormats.size() < CELL_LIMIT)
            cellFormats.push_back(toLong(attr("numFmtId"), 0));
        attrs_.clear();
    }
    void end_element(const orcus::sax_ns_parser_element& e) {
        if (e.name == "cellXfs") inCellXfs_ = false;
    }

  private:
    bool inCellXfs_ = false;
};

// Walks one sheet. startCell resets the cell's state, characters gathers text in chars_,
// end_element files it as formula, value or inline text, and endCell turns these into a BookCell
// for the builder. The strings, the styles and the book's originToPlexo must be complete before
// the parse starts, as endCell looks them up.
class SheetData : public Attributes {
  public:
    SheetData(Book& book, const SharedStrings& strings, const Styles& styles)
        : book_(book), strings_(strings), styles_(styles), builder_(book.sheet) {}

    void start_element(const orcus::sax_ns_parser_element& e) {
        std::string_view n = e.name;
        if (n == "row") {
            // At the start row_ is -1, so a first row without "r" gives 1 - 1 = 0; after row index
            // 4 it gives 6 - 1 = 5.
            row_ = toLong(attr("r"), row_ + 2) - 1;  // "r" counts from 1; without it the next row
            // startCell steps forward first, so a cell without a reference lands in column 0.
            col_ = -1;
        } else if (n == "c") {
            startCell();
        } else if (inCell_ && (n == "v" || n == "f" || n == "t")) {
            if (n == "f") {
                inFormula_ = true;
                // Stays -1 for an ordinary formula, which endCell then leaves alone.
                sharedIndex_ = attr("t") == "shared" ? toLong(attr("si"), -1) : -1;
            } else {
                inValue_ = n == "v";
                inText_ = n == "t" && phonetic_ == 0;
            }
            // Each of these elements starts with an empty buffer, so chars_ never mixes two of
            // them.
            chars_.clear();
        } else if (n == "rPh") {
            ++phonetic_;
        }
        attrs_.clear();
    }

    void end_element(const orcus::sax_ns_parser_element& e) {
        std::string_view n = e.name;
        if (n == "c") endCell();
        else if (n == "f" && inFormula_) {
            inFormula_ = false;
            // May well be empty: the later cells of a shared formula carry only its index.
            formula_ = chars_;
        } else if (n == "v" && inValue_) {
            inValue_ = false;
            value_ = chars_;
            // Set for an empty "v" too; endCell needs to tell that from a cell without one.
            hasValue_ = true;
        } else if (n == "t" && inText_) {
            inText_ = false;
            // Appended, not assigned, because an inline rich text comes in several "t" elements.
            inline_ += chars_;
        } else if (n == "rPh" && phonetic_ > 0) {
            --phonetic_;
        }
    }

    void characters(std::string_view v, bool) {
        // Text may arrive in pieces, so it is appended. The limit of 1048576 bytes is tested
        // before each piece, so the last one may go beyond it.
        if ((inFormula_ || inValue_ || inText_) && chars_.size() < (size_t(1) << 20)) chars_ += v;
    }

  private:
    Book& book_;
    const SharedStrings& strings_;
    const Styles& styles_;
    SheetBuilder builder_;
    long row_ = -1;
    long col_ = -1;
    bool inCell_ = false, inFormula_ = false, inValue_ = false, inText_ = false, hasValue_ = false;
    int phonetic_ = 0;
    std::string type_;
    long style_ = 0;
    long sharedIndex_ = -1;
    std::string chars_, formula_, value_, inline_;
    // A shared formula's text and first cell by its index.
    std::map<long, std::pair<std::string, std::pair<int32_t, int32_t>>> shared_;

    void startCell() {
        inCell_ = true;
        hasValue_ = false;
        formula_.clear();
        value_.clear();
        inline_.clear();
        sharedIndex_ = -1;
        type_ = attr("t");
        style_ = toLong(attr("s"), 0);
        CellName name;
        // The cell's own reference wins over the running position and moves it, row included.
        // Without a readable one the cell goes right of the previous: after column 2 comes column
        // 3.
        if (parseCellName(attr("r"), name)) {
            row_ = name.row;
            col_ = name.col;
        } else {
            ++col_;
        }
        // A cell that comes before any row, or in a row numbered 0, is put in the first row.
        if (row_ < 0) row_ = 0;
    }

    void endCell() {
        inCell_ = false;
        BookCell c;
        // Clamped before narrowing to 32 bits. The clamped value is still far beyond
        // POSITION_LIMIT, so the builder only counts such a cell.
        c.row = int32_t(std::min<long>(row_, 1L << 30));
        c.col = int32_t(std::min<long>(col_, 1L << 30));
        c.formulaRow = c.row;
        c.formulaCol = c.col;
        // The first cell of a shared formula brings the text, the later ones only the index. If B2
        // has index 0 and "A2*2", then B3 with index 0 and no text gets "A2*2" too, with
        // formulaRow 1 and formulaCol 1 telling that it was written for B2. An index not yet seen
        // leaves the formula empty.
        if (sharedIndex_ >= 0) {
            if (!formula_.empty()) {
                shared_[sharedIndex_] = {formula_, {c.row, c.col}};
            } else if (auto it = shared_.find(sharedIndex_); it != shared_.end()) {
                formula_ = it->second.first;
                c.formulaRow = it->second.second.first;
                c.formulaCol = it->second.second.second;
            }
        }
        c.formula = formula_;
        double v = 0;
        if (type_ == "s") {
            c.kind = BookValue::TEXT;
            // The value is a position in the shared strings; an unreadable one or one past the end
            // leaves the text empty.
            long index = toLong(value_, -1);
            if (index >= 0 && size_t(index) < strings_.texts.size()) c.text = strings_.texts[size_t(index)];
        } else if (type_ == "inlineStr") {
            c.kind = BookValue::TEXT;
            c.text = unescape(inline_);
        } else if (type_ == "str") {
            // A formula's text result; an error's text there is the error (libxlsxwriter writes them so).
            c.text = unescape(value_);
            // Without a formula, a text that looks like an error stays a text.
            c.kind = !formula_.empty() && isErrorText(c.text) ? BookValue::ERROR : BookValue::TEXT;
        } else if (type_ == "b") {
            c.kind = BookValue::BOOLEAN;
            c.number = value_ == "1" || value_ == "true" ? 1 : 0;
        } else if (type_ == "e") {
            c.kind = BookValue::ERROR;
            c.text = value_;
        } else if (type_ == "d") {
            // An ISO date; one that does not read keeps its text.
            if (isoDateValue(value_, v)) {
                // isoDateValue counts from 1 January 1960 and the book from its own origin. With
                // the origin 30 December 1899 the shift is 21916, so 1960-01-02 becomes 21917.
                c.number = v + book_.originToPlexo;
                c.date = true;
            } else {
                c.kind = BookValue::TEXT;
                c.text = value_;
            }
        } else {
            // A formula without a stored value does go on, as the number 0.
            if (!hasValue_ && formula_.empty()) return;  // a cell with only a format holds nothing
            c.kind = BookValue::NUMBER;
            if (hasValue_ && !toNumber(value_, v)) {
                c.kind = BookValue::TEXT;  // a number that does not read keeps its digits as a text
                c.text = value_;
            }
            c.number = v;
            // Only a value that was read as a number can be a date; digits kept as text are not,
            // whatever the cell's format.
            c.date = c.kind == BookValue::NUMBER && styles_.isDate(style_);
        }
        builder_.put(std::move(c));
    }
};

// A part's name from a relationship target: relative to the folder of the part that names it, or
// absolute from the archive's root.
std::string partName(std::string_view base, std::string_view target) {
    // Within "xl/workbook.xml", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml",
    // "../a.xml" becomes "a.xml", and "/xl/a.xml" becomes "xl/a.xml".
    if (!target.empty() && target.front() == '/') return std::string(target.substr(1));
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the folder is empty.
    std::string dir(base.substr(0, base.rfind('/') + 1));
    std::string t(target);
    while (t.substr(0, 3) == "../") {
        t.erase(0, 3);
        // The trailing slash goes first, so that rfind finds the one before it. A "../" above the
        // root is dropped.
        if (!dir.empty()) dir.pop_back();
        dir = dir.substr(0, dir.rfind('/') + 1);
    }
    return dir + t;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
std::string relsOf(std::string_view part) {
    size_t slash = part.rfind('/');
    std::string dir(slash == std::string_view::npos ? "" : part.substr(0, slash + 1));
    std::string file(slash == std::string_view::npos ? part : part.substr(slash + 1));
    return dir + "_rels/" + file + ".rels";
}

}  // namespace

// The order matters: the workbook names the sheets, its relationships lead to the parts, and the
// strings and styles must be read before the sheet that refers to them.
bool readXlsxBook(ZipArchive& zip, std::string_view wanted, Book& book, std::string& error) {
    std::string xml;
    std::string workbookPart = "xl/workbook.xml";
    if (zip.has("_rels/.rels")) {
        Relationships root;
        // A root part that cannot be read or names no document is not fatal; the usual workbook
        // path is tried instead.
        if (zip.read("_rels/.rels", xml, error) && parseXml(xml, root, error) && !root.officeDocument.empty())
            workbookPart = partName("", root.officeDocument);
    }
    Workbook workbook;
    if (!zip.read(workbookPart, xml, error) || !parseXml(xml, workbook, error)) return false;
    Relationships rels;
    // The relationships may be absent, but when present they must be readable.
    if (zip.has(relsOf(workbookPart)) &&
        (!zip.read(relsOf(workbookPart), xml, error) || !parseXml(xml, rels, error)))
        return false;
    // Counting from 30 December 1899 makes day 61 fall on 1 March 1900, which agrees with Excel's
    // numbering, where a 29 February 1900 that never existed is day 60.
    book.originToPlexo = workbook.date1904 ? originToPlexo(1904, 1, 1) : originToPlexo(1899, 12, 30);

    SharedStrings strings;
    Styles styles;
    // Both parts are recognized by the end of their name and both are optional: without styles no
    // number is taken for a date, without strings the lookups give empty texts.
    for (const auto& [id, target] : rels.targets) {
        std::string part = partName(workbookPart, target);
        bool isStrings = part.size() >= 17 && part.substr(part.size() - 17) == "sharedStrings.xml";
        bool isStyles = part.size() >= 10 && part.substr(part.size() - 10) == "styles.xml";
        if (!isStrings && !isStyles) continue;
        if (!zip.read(part, xml, error)) return false;
        bool ok = isStrings ? parseXml(xml, strings, error) : parseXml(xml, styles, error);
        if (!ok) return false;
    }

    std::string sheetPart;
    for (const auto& [name, id] : workbook.sheets) {
        book.sheetNames.push_back(name);
        // The name has just been pushed, so a size of 1 means the first sheet. sheetIndex must be
        // negative on entry; once it is set, later sheets of the same name are passed over.
        bool isWanted = book.sheetIndex < 0 &&
                        (wanted.empty() ? book.sheetNames.size() == 1 : sameSheetName(name, wanted));
        if (!isWanted) continue;
        book.sheetIndex = int(book.sheetNames.size()) - 1;
        book.sheet.name = name;
        auto it = rels.targets.find(id);
        if (it == rels.targets.end()) {
            error = "no part for sheet " + name;
            return false;
        }
        // The loop goes on, since the book lists every sheet's name and not only those up to the
        // wanted one.
        sheetPart = partName(workbookPart, it->second);
    }
    // A missing sheet is no failure: the caller gets the names and a negative index.
    if (book.sheetIndex < 0) return true;
    if (!zip.read(sheetPart, xml, error)) return false;
    SheetData data(book, strings, styles);
    return parseXml(xml, data, error);
}

}  // namespace office
