// Fact files (IO): loading one into a table. The file is read twice: once for the element names it
// uses, so that the dimensions can be made or given their new elements before any cell is written, and
// once for the facts. Each pass keeps only what the file names once per dimension (a map from a name's
// bytes to its element), never the lines themselves.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/cp437.h"
#include "base/file_kinds.h"
#include "base/pstring.h"
#include "commands/display.h"
#include "console/messages.h"
#include "files/file_rec.h"
#include "formula/recalculation.h"
#include "interchange/csv_file.h"
#include "interchange/fact_file.h"
#include "interchange/fact_reader.h"
#include "sheet/dimension_extension.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_file.h"
#include "store/dimensions.h"
#include "store/table_facts.h"
#include "store/tables.h"

namespace interchange {

namespace {

// Lines reported one by one; the others are counted in the closing report.
constexpr int REPORTED_LINES = 10;
// Records read between two looks at the keyboard for Esc.
constexpr long CHECK_EVERY = 4096;

constexpr int BAD_NAME = -1;  // an empty name, or one longer than an element's name may be

std::string shown(std::string_view text) {
    std::string s(text.substr(0, 24));
    if (text.size() > 24) s += "...";
    return s;
}

// An element name as the file gives it: UTF-8 into the code page, the blanks around it gone. Empty
// when it cannot be an element's name.
std::string elementName(std::string_view raw) {
    std::string name = text::utf8TextToCp437(raw);
    size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (name.size() > size_t(dimensions::ELEMENT_NAME_CAPACITY)) return {};
    return name;
}

// The names one dimension's col holds: each distinct field text once, with its element, BAD_NAME, or
// (in the first pass) the new name it stands for, as -2 - its index among the new names.
struct Column {
    int field = 0;  // the header's field of this dimension
    std::string dimension;
    dimensions::Dimension dim;
    bool hasFile = false;
    std::unordered_map<std::string, int> seen;
    std::string key;  // room for the look-ups
    std::vector<std::string> newNames;
    std::unordered_map<std::string, int> newKeys;  // normalised new names
    int lastCode = 0;
    std::string lastText;

    int code(std::string_view raw, bool collectNew) {
        // Facts come sorted more often than not: a name like the line before's costs one comparison.
        if (!lastText.empty() && raw == lastText) return lastCode;
        key.assign(raw);
        auto found = seen.find(key);
        int c;
        if (found != seen.end()) {
            c = found->second;
        } else {
            c = lookUp(raw, collectNew);
            seen.emplace(key, c);
        }
        lastText.assign(raw);
        lastCode = c;
        return c;
    }

    int lookUp(std::string_view raw, bool collectNew) {
        std::string name = elementName(raw);
        if (name.empty()) return BAD_NAME;
        int e = dim.loaded() ? dimensions::elementNumber(dim, name) : 0;
        if (e > 0 || !collectNew) return e;
        auto [at, fresh] = newKeys.emplace(text::normaliseName(name), int(newNames.size()));
        if (fresh) newNames.push_back(name);
        return -2 - at->second;
    }

    void forget() {
        seen.clear();
        lastText.clear();
    }
};

bool fileExists(std::string_view name, std::string_view ext) {
    files::FileRec f;
    if (!files::openRead(f, name, ext, false)) return false;
    files::closeRead(f);
    return true;
}

// A batch run's worksheet, saved aside while dimension worksheets take its place, and brought back.
class KeptWorksheet {
public:
    bool keep() {
        kept_ = true;
        fileName_ = sheet::header().fileName.str();
        changed_ = sheet::header().changed;
        int line = 1, col = 0;
        if (!sheet::nextNonEmptyCell(line, col) && !changed_) return true;  // comes back as a new one
        char dir[] = "/tmp/plexo-facts-XXXXXX";
        if (::mkdtemp(dir) == nullptr) return false;
        dir_ = dir;
        return sheet::saveWorksheet(dir_ + "/sheet", file_kinds::WORKSHEET.ext);
    }
    void restore() {
        if (!kept_) return;
        kept_ = false;
        if (dir_.empty()) {
            (void)sheet::createNewWorksheet();  // an empty one, as at the run's start; no room has been told
        } else if (sheet::readWorksheet(dir_ + "/sheet", file_kinds::WORKSHEET.ext)) {
            sheet::rebuildNamesIndex();
            (void)formula::recalculateAfterLoad();  // memory running low leaves RECALC on, and says so
        }
        sheet::resetWindows(1, 1);
        sheet::setFileName(fileName_);
        sheet::setChanged(changed_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
    ~KeptWorksheet() { restore(); }

private:
    bool kept_ = false;
    std::string dir_;
    std::string fileName_;
    bool changed_ = false;
};

// What a load found and did, and its reports.
struct Load {
    std::string file;  // name + ext, as shown
    std::string table;
    std::vector<Column> columns;  // in the table's order
    int valueField = 0;
    int fieldCount = 0;
    long loaded = 0;
    long rejected = 0;

    void reject(long record, const std::string& why) {
        if (++rejected <= REPORTED_LINES)
            console::showReport("line " + std::to_string(record) + ": " + why, true);
    }
};

// Reads the header: the dimensions' names and the value's field, matched to the table's dimensions
// when its file exists. False after the message.
bool readHeader(FactReader& reader, Load& load, bool& tableExists) {
    if (reader.next() != FactReader::Next::RECORD) {
        console::showMessage(load.file + ": no header line");
        return false;
    }
    std::vector<std::string> named;
    for (const DelimitedField& f : reader.fields())
        named.push_back(PString<8>(text::normaliseName(text::utf8TextToCp437(f.text))).str());
    // A dimension is a file of this directory: a name that holds a directory or a drive is none.
    for (size_t f = 0; f + 1 < named.size(); ++f) {
        if (named[f].find_first_of("/\\:") != std::string::npos) {
            console::showMessage(load.file + ": " + named[f] + " is no dimension name");
            return false;
        }
    }
    load.fieldCount = int(named.size());
    load.valueField = load.fieldCount - 1;
    int dims = load.fieldCount - 1;
    if (dims < 2 || dims > dimensions::SLOTS) {
        console::showMessage(load.file + ": the header names " + std::to_string(std::max(dims, 0)) +
                             " dimensions, not 2 to 8");
        return false;
    }
    std::vector<std::string> order;
    tableExists = tables::tableFileDimensions(load.table, order);
    if (!tableExists) {
        if (fileExists(load.table, file_kinds::TABLE.ext)) {
            console::showMessage("bad table " + load.table);
            return false;
        }
        order.assign(named.begin(), named.begin() + dims);
    } else if (int(order.size()) != dims) {
        console::showMessage(load.file + " names " + std::to_string(dims) + " dimensions, " + load.table +
                             " has " + std::to_string(order.size()));
        return false;
    }
    std::vector<bool> used(size_t(dims), false);
    for (const std::string& dimension : order) {
        Column c;
        c.dimension = dimension;
        c.field = -1;
        for (int f = 0; f < dims && c.field < 0; ++f)
            if (!used[size_t(f)] && text::sameName(named[size_t(f)], dimension)) c.field = f;
        if (c.field < 0 || dimension.empty()) {
            console::showMessage(load.file + " names no dimension " + dimension + " of " + load.table);
            return false;
        }
        used[size_t(c.field)] = true;
        load.columns.push_back(std::move(c));
    }
    return true;
}

// Loads the dimensions that have files; false after a message.
bool loadDimensions(Load& load) {
    for (Column& c : load.columns) {
        c.hasFile = fileExists(c.dimension, file_kinds::DIMENSION.ext);
        if (c.hasFile && !dimensions::loadDimension(c.dimension, c.dim)) return false;
    }
    return true;
}

// The next record of either pass; a record too long ends the reading with its message.
FactReader::Next nextRecord(FactReader& reader) {
    FactReader::Next n = reader.next();
    if (n == FactReader::Next::TOO_LONG)
        console::showMessage("line " + std::to_string(reader.record() + 1) + ": longer than 64 KB");
    return n;
}

// The first pass: the names each dimension's col holds that its dimension does not know.
bool collectNewNames(std::string_view name, std::string_view ext, Load& load) {
    FactReader reader;
    if (!reader.open(name, ext)) return false;
    (void)reader.next();  // the header, read before
    for (;;) {
        FactReader::Next n = nextRecord(reader);
        if (n != FactReader::Next::RECORD) return n == FactReader::Next::END;
        const std::vector<DelimitedField>& f = reader.fields();
        if (int(f.size()) != load.fieldCount) continue;
        for (Column& c : load.columns) (void)c.code(f[size_t(c.field)].text, true);
        if (reader.record() % CHECK_EVERY == 0 && !console::checkInterrupt()) return false;
    }
}

// The questions for the dimensions to make and the new names to add, and the dimension worksheets that
// follow from the answers. False when the load ends here (said no to a dimension to make, or a failure
// that has been shown); changed tells whether any dimension file was written.
bool settleDimensions(Load& load, const FactLoad& how, bool& changed) {
    changed = false;
    // A dimension the header names twice (a table over it twice) is one dimension: its cols' new names
    // are asked for and added together.
    struct Change {
        Column* first;
        std::vector<std::string> names;
    };
    std::vector<Change> changes;
    for (Column& c : load.columns) {
        Change* same = nullptr;
        for (Change& ch : changes)
            if (ch.first->dimension == c.dimension) same = &ch;
        if (!same) {
            changes.push_back(Change{&c, c.newNames});
            continue;
        }
        for (const std::string& n : c.newNames)
            if (same->first->newKeys.emplace(text::normaliseName(n), -1).second) same->names.push_back(n);
    }
    std::vector<Change*> toWrite;
    for (Change& ch : changes) {
        const Column& c = *ch.first;
        std::string count =
            std::to_string(ch.names.size()) + (ch.names.size() == 1 ? " element" : " elements");
        if (!c.hasFile) {
            if (!console::askYesNo("make dimension " + c.dimension + " of " + count)) return false;
            toWrite.push_back(&ch);
        } else if (!ch.names.empty()) {
            if (console::askYesNo("add " + count + " to dimension " + c.dimension)) toWrite.push_back(&ch);
        }
    }
    if (toWrite.empty()) return true;
    // The dimensions loaded in this turn are the old ones: they are read again, which would lose what
    // tables hold and have not saved.
    if (tables::tablesModified()) {
        console::showMessage("save the changed tables (dbsave) before new elements");
        return false;
    }
    KeptWorksheet kept;
    if (how.keepWorksheet && !kept.keep()) return false;
    for (Change* ch : toWrite) {
        sheet::CompileOutcome done =
            sheet::addDimensionElements(ch->first->dimension, ch->names, !ch->first->hasFile);
        if (!done.ok) {
            if (!done.message.empty()) console::showMessage(done.message);
            return false;
        }
        changed = true;
    }
    dimensions::initialiseRegistries();
    tables::initialiseCellSpace();
    return true;
}

// The second pass: the facts into the open table.
bool storeFacts(std::string_view name, std::string_view ext, Load& load, const FactLoad& how) {
    FactReader reader;
    if (!reader.open(name, ext)) return false;
    (void)reader.next();
    const tables::TableRecord& t = *tables::currentTable();
    for (size_t d = 0; d < load.columns.size(); ++d) {
        load.columns[d].dim = t.dims[d];
        load.columns[d].forget();
    }
    tables::FactWriter writer(how.add);
    const int k = int(load.columns.size());
    int elements[dimensions::SLOTS];
    for (;;) {
        FactReader::Next n = nextRecord(reader);
        if (n != FactReader::Next::RECORD) return n == FactReader::Next::END;
        const long record = reader.record();
        if (record % CHECK_EVERY == 0 && !console::checkInterrupt()) return false;
        const std::vector<DelimitedField>& f = reader.fields();
        if (int(f.size()) != load.fieldCount) {
            load.reject(record, std::to_string(f.size()) + " fields, the header has " +
                                    std::to_string(load.fieldCount));
            continue;
        }
        bool named = true;
        for (int d = 0; d < k && named; ++d) {
            Column& c = load.columns[size_t(d)];
            std::string_view raw = f[size_t(c.field)].text;
            int e = c.code(raw, false);
            if (e > 0) {
                elements[d] = e;
                continue;
            }
            named = false;
            load.reject(record, e == BAD_NAME
                                    ? "no element name of " + c.dimension + ": \"" + shown(raw) + "\""
                                    : shown(raw) + " is no element of " + c.dimension);
        }
        if (!named) continue;
        std::string_view value = f[size_t(load.valueField)].text;
        tables::FactOutcome stored;
        if (writer.takesText(k - 1, elements[k - 1])) {
            stored = writer.text(elements, text::utf8TextToCp437(value));
        } else {
            double v = 0;
            if (!csvNumber(value, v)) {
                load.reject(record, value.empty() ? "no number" : "no number: " + shown(value));
                continue;
            }
            stored = writer.number(elements, v);
        }
        switch (stored) {
            case tables::FactOutcome::STORED: ++load.loaded; break;
            case tables::FactOutcome::CALCULATED:
                load.reject(record, "a calculated element: nothing stored");
                break;
            case tables::FactOutcome::WRONG_KIND: load.reject(record, "no number"); break;
            case tables::FactOutcome::NO_TABLE: return false;  // the paging store has told why
        }
    }
}

}  // namespace

bool loadFacts(std::string_view name, std::string_view ext, std::string_view table, const FactLoad& how) {
    Load load;
    load.file = std::string(text::trimRightView(name)) + std::string(ext);
    load.table = PString<8>(text::normaliseName(table)).str();
    if (load.table.empty()) {
        console::showMessage("no table named for " + load.file);
        return false;
    }
    bool tableExists = false;
    {
        FactReader reader;
        if (!reader.open(name, ext)) return false;
        if (!readHeader(reader, load, tableExists)) return false;
    }
    console::showPleaseWait();
    if (!loadDimensions(load) || !collectNewNames(name, ext, load)) return false;
    bool changed = false;
    if (!settleDimensions(load, how, changed)) return false;
    if (!tableExists) {
        std::vector<PString<8>> names;
        for (const Column& c : load.columns) names.push_back(PString<8>(c.dimension));
        const sheet::Header& h = sheet::header();
        tables::CreateOutcome made = tables::createTableFile(load.table, names.data(), int(names.size()),
                                                             {h.defaultFormatKind, h.defaultDecimals});
        if (!made.ok) {
            if (!made.message.empty()) console::showMessage(made.message);
            return false;
        }
        if (made.stringTable) console::showMessage(tables::stringTableNotice(names.back().view()));
    }
    if (!tables::openTable(load.table)) return false;
    console::showPleaseWait();
    if (!storeFacts(name, ext, load, how)) return false;
    const sheet::Header& h = sheet::header();
    // A table made just now for the facts is written without asking again.
    if (!tables::saveNamedTable(load.table, {h.defaultFormatKind, h.defaultDecimals}, tableExists))
        return false;
    std::string done = "loaded " + std::to_string(load.loaded) +
                       (load.loaded == 1 ? " fact into " : " facts into ") + load.table;
    if (load.rejected > 0)
        done +=
            ", " + std::to_string(load.rejected) + (load.rejected == 1 ? " line" : " lines") + " left out";
    console::showReport(done, load.rejected > 0);
    return true;
}

}  // namespace interchange
