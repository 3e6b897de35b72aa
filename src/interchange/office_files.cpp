// Office workbooks on the worksheet: the loads, the saves and the menu items. The files' bytes are read
// and made by the office module (interchange/office_module.h).
#include "interchange/office_files.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "backend/keys.h"
#include "base/cell_flags.h"
#include "base/cp437.h"
#include "base/pstring.h"
#include "base/values.h"
#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/pick_list.h"
#include "console/prompt.h"
#include "files/file_rec.h"
#include "formula/compiler.h"
#include "interchange/load_report.h"
#include "interchange/office_formula.h"
#include "interchange/office_module.h"
#include "office/book.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/worksheet.h"

namespace interchange {

namespace {

// No workbook that a worksheet's cells come from is larger than this.
constexpr size_t FILE_LIMIT = size_t(256) << 20;

bool isXlsx(const file_kinds::FileKind& kind) { return &kind == &file_kinds::XLSX; }
office::BookFormat formatOf(const file_kinds::FileKind& kind) {
    return isXlsx(kind) ? office::BookFormat::XLSX : office::BookFormat::ODS;
}
office::Grammar grammarOf(const file_kinds::FileKind& kind) {
    return isXlsx(kind) ? office::Grammar::XLSX : office::Grammar::ODS;
}
std::string errorReading(const file_kinds::FileKind& kind) {
    return std::string("error reading ") + std::string(kind.ext.substr(1)) + " file";
}

// ---- Reading.

// The whole file; false when it could not be opened (reported) or is larger than any workbook a
// worksheet can take ("error reading ... file").
bool readFile(std::string_view name, const file_kinds::FileKind& kind, std::string& bytes) {
    files::FileRec rec;
    if (!files::openRead(rec, name, kind.ext, true)) return false;
    bool tooLarge = false;
    for (;;) {
        bytes.append(reinterpret_cast<const char*>(rec.buffer) + rec.bufPos,
                     size_t(rec.bufFill - rec.bufPos));
        if (bytes.size() > FILE_LIMIT) {
            tooLarge = true;
            break;
        }
        int n = files::readBlock(rec);
        if (n <= 0) break;
        rec.bufPos = 0;
        rec.bufFill = uint16_t(n);
    }
    bool failed = rec.failed;
    files::closeRead(rec);
    if (tooLarge || failed) {
        if (tooLarge) console::showMessage(errorReading(kind));
        return false;
    }
    return true;
}

bool readSheet(std::string_view name, const file_kinds::FileKind& kind, std::string_view sheet,
               office::Book& book) {
    std::string bytes;
    if (!readFile(name, kind, bytes)) return false;
    console::showPleaseWait();
    std::string error;
    std::vector<std::string> why;
    if (!office_module::readBook(bytes, formatOf(kind), sheet, book, error, why)) {
        if (why.empty()) console::showMessage(errorReading(kind));
        else console::showMessageParts(why, " ");
        return false;
    }
    if (book.sheetIndex < 0) {
        std::string shown = text::utf8TextToCp437(sheet);
        console::showMessage("no sheet " + shown + " in the file");
        return false;
    }
    return true;
}

// A cell's value as the worksheet keeps it: a number (dates as day numbers, booleans as 1 and 0, errors
// undefined) or a text.
struct Loaded {
    bool isText = false;
    double number = 0;
    std::string text;
};

Loaded valueOf(const office::BookCell& c, const office::Book& book, LoadLosses& losses) {
    Loaded v;
    switch (c.kind) {
        case office::BookValue::NUMBER:
            v.number = c.date ? c.number - book.originToPlexo : c.number;
            break;
        case office::BookValue::BOOLEAN:
            v.number = c.number;
            break;
        case office::BookValue::ERROR:
            v.number = values::UNDEFINED;
            break;
        case office::BookValue::TEXT:
            v.isText = true;
            v.text = cellTextFromUtf8(c.text, losses);
            break;
    }
    return v;
}

// False when the store found no room: the load stops there, the cells stored so far stay. A cell that
// refuses the value keeps what it held.
bool storeValue(int line, int col, const Loaded& v) {
    const sheet::StoreOutcome stored = v.isText
                                           ? sheet::storeTextAt(line, col, v.text, cell_flags::STRING_INPUT)
                                           : sheet::storeNumberAt(line, col, v.number, cell_flags::INPUT);
    return stored != sheet::StoreOutcome::NO_MEMORY;
}

enum class FormulaStore : uint8_t { STORED, UNTRANSLATED, NO_ROOM };

// The cell's formula made the worksheet's, with the workbook's value as its result until the next
// recalculation. A shared formula is translated from its first cell: its offsets hold for every cell
// that shares it.
FormulaStore storeFormula(int line, int col, const office::BookCell& c, const Loaded& v,
                          office::Grammar grammar, int originLine, int originCol) {
    std::string text;
    if (!office::officeToPlexo(c.formula, grammar, c.formulaRow, c.formulaCol, originLine, originCol,
                               v.isText, text))
        return FormulaStore::UNTRANSLATED;
    PString<formula::MAX_FORMULA_TEXT> source(text);
    uint16_t flags = cell_flags::STRING_INPUT;
    formula::CompiledFormula compiled = formula::compileText(source, line, col, flags);
    if (!compiled.ok || (flags & cell_flags::FORMULA) == 0 || bool(flags & cell_flags::STRING) != v.isText)
        return FormulaStore::UNTRANSLATED;
    switch (formula::storeCompiledFormula(line, col, flags, compiled)) {
        case sheet::StoreOutcome::STORED: break;
        case sheet::StoreOutcome::NO_MEMORY: return FormulaStore::NO_ROOM;
        case sheet::StoreOutcome::REFUSED: return FormulaStore::UNTRANSLATED;  // a key too long: the value
    }
    sheet::CellValue result;
    result.flags = flags;
    if (v.isText) result.text = v.text;
    else result.number = v.number;
    // The result into the record just made; a text result without room stays empty.
    (void)sheet::storeValueAt(line, col, result);
    return FormulaStore::STORED;
}

// The office programs' ways of writing a value as a formula: a value that is not there, and the
// booleans as LibreOffice writes them. Such a cell is its value.
bool isValueFormula(std::string_view formula) {
    std::string f(formula);
    if (f.substr(0, 3) == "of:") f.erase(0, 3);
    if (!f.empty() && f[0] == '=') f.erase(0, 1);
    return f == "NA()" || f == "TRUE()" || f == "FALSE()";
}

// The sheet's cells with its row 0, col 0 at (l1, c1), up to (l2, c2). False when memory ran out (told).
bool storeSheetCells(const office::Book& book, const file_kinds::FileKind& kind, int l1, int c1, int l2,
                     int c2, LoadLosses& losses) {
    int lastLine = std::min(l2, sheet::header().lineCount);
    int lastCol = std::min(c2, sheet::header().colCount);
    losses.outside += book.sheet.beyond;
    sheet::setLoading(true);
    bool room = true;
    for (size_t k = 0; room && k < book.sheet.cells.size(); ++k) {
        const office::BookCell& c = book.sheet.cells[k];
        long line = long(l1) + c.row, col = long(c1) + c.col;
        if (line > lastLine || col > lastCol) {
            ++losses.outside;
            continue;
        }
        Loaded v = valueOf(c, book, losses);
        bool nothing = v.isText && v.text.empty();
        if (c.formula.empty() || isValueFormula(c.formula)) {
            if (!nothing) room = storeValue(int(line), int(col), v);
            continue;
        }
        FormulaStore f = storeFormula(int(line), int(col), c, v, grammarOf(kind), l1, c1);
        if (f == FormulaStore::NO_ROOM) room = false;
        if (f != FormulaStore::UNTRANSLATED) continue;
        ++losses.formulasAsValues;
        if (!nothing) room = storeValue(int(line), int(col), v);
    }
    sheet::setLoading(false);
    sheet::setChanged(true);
    sheet::setRecalcNeeded(true);
    if (!room) arena::reportOutOfMemory();
    return room;
}

// ---- Writing.

// Code page 437 text as the office programs read it: UTF-8, the control bytes but tab and line end as
// the characters they show here.
std::string officeText(std::string_view cp437) {
    std::string out;
    for (char ch : cp437) {
        uint8_t b = uint8_t(ch);
        if (b >= 0x80 || (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) {
            char32_t u = text::cp437ToUnicode(b);
            std::string one(1, char(b));
            if (b < 0x80) {
                // The PC's glyphs of the control bytes, written out as UTF-8.
                if (u < 0x800) {
                    out += char(0xC0 | (u >> 6));
                    out += char(0x80 | (u & 0x3F));
                } else {
                    out += char(0xE0 | (u >> 12));
                    out += char(0x80 | ((u >> 6) & 0x3F));
                    out += char(0x80 | (u & 0x3F));
                }
            } else {
                out += text::cp437ToUtf8(one);
            }
        } else {
            out += ch;
        }
    }
    return out;
}

// One cell of the block as a workbook holds it.
struct Written {
    enum Kind { NONE, NUMBER, TEXT, UNDEFINED } kind = NONE;
    double number = 0;
    std::string text;        // UTF-8
    std::string formula;     // office text without "=" (and "of:="); empty: none
    bool valueOnly = false;  // a formula without a counterpart there, written as its value
};

Written cellToWrite(int line, int col, int l1, int c1, office::Grammar grammar) {
    Written w;
    const sheet::CellValue cell = sheet::cellValue(line, col);
    if (!cell.stored) return w;
    if (cell.isText()) {
        if (cell.empty && !cell.isFormula()) return w;
        w.kind = Written::TEXT;
        w.text = officeText(cell.text.view());
    } else if (values::isUndefined(cell.number) || !std::isfinite(cell.number)) {
        w.kind = Written::UNDEFINED;
    } else {
        w.kind = Written::NUMBER;
        w.number = cell.number;
    }
    if (cell.isFormula()) {
        Handle entry = sheet::formulaRecord(sheet::cellWord(line, col))->formula;
        sheet::FormulaCode code = sheet::formulaCode(entry);
        sheet::CellRef refs[formula::MAX_REFS];
        int n = sheet::formulaRefs(entry, refs, formula::MAX_REFS);
        std::string f;
        if (office::plexoToOffice(code.bytes, code.length, refs, n, line, col, l1, c1, grammar, f))
            w.formula = f;
        else w.valueOnly = true;
    }
    return w;
}

// The bytes through the safe save: "update file" when it exists, the backup, the replacement.
bool writeThroughFileLayer(std::string_view name, const file_kinds::FileKind& kind,
                           const std::string& bytes) {
    files::FileRec rec;
    if (!files::openWrite(rec, name, kind.ext, true)) return false;
    for (size_t at = 0; at < bytes.size() && !rec.failed; at += 4096) {
        size_t n = std::min<size_t>(4096, bytes.size() - at);
        files::writeBytesThroughBuffer(rec, bytes.data() + at, int(n));
    }
    if (rec.failed) {
        files::abandonWrite(rec);
        return false;
    }
    return files::commitWrite(rec);
}

// The block's cells as the office module writes them, row by row: the cells that hold something, from
// (0, 0) at (l1, c1). valuesOnly counts the formulas written as their values.
std::vector<office::BookCell> cellsToWrite(int l1, int c1, int l2, int c2, office::Grammar grammar,
                                           long& valuesOnly) {
    std::vector<office::BookCell> cells;
    for (int line = l1; line <= l2; ++line) {
        for (int col = c1; col <= c2; ++col) {
            Written w = cellToWrite(line, col, l1, c1, grammar);
            valuesOnly += w.valueOnly;
            if (w.kind == Written::NONE) continue;
            office::BookCell c;
            c.row = line - l1;
            c.col = col - c1;
            c.kind = w.kind == Written::NUMBER ? office::BookValue::NUMBER
                     : w.kind == Written::TEXT ? office::BookValue::TEXT
                                               : office::BookValue::ERROR;
            c.number = w.number;
            c.text = std::move(w.text);
            c.formula = std::move(w.formula);
            cells.push_back(std::move(c));
        }
    }
    return cells;
}

// ---- The menu items.

// The format menu; nullptr on Esc.
const file_kinds::FileKind* chooseFormat() {
    switch (console::chooseFromMenu("..xlsx  ..ods   ", "OFFICE FILE FORMAT")) {
        case console::K_F1:
            return &file_kinds::XLSX;
        case console::K_F2:
            return &file_kinds::ODS;
        default:
            return nullptr;
    }
}

// The sheet to load (UTF-8): empty for a book of one sheet, else the one picked from the list. Nothing
// on Esc or when the file cannot be read (told).
std::optional<std::string> chooseSheet(std::string_view name, const file_kinds::FileKind& kind) {
    office::Book book;
    if (!readSheet(name, kind, "", book)) return std::nullopt;
    if (book.sheetNames.size() <= 1) return std::string();
    std::vector<std::string> shown;
    for (const std::string& n : book.sheetNames) shown.push_back(text::utf8TextToCp437(n));
    console::setPickNames(shown);
    console::PromptFields fields;
    console::setFieldText(fields, 1, shown[0]);
    if (!console::runPrompt("pick sheet: \"FS ", fields)) return std::nullopt;
    std::string picked(text::trimRightView(fields.text[1].view()));
    for (size_t i = 0; i < shown.size(); ++i) {
        if (text::sameName(shown[i], picked)) return book.sheetNames[i];
    }
    return text::cp437ToUtf8(picked);  // a name typed: the load says when the book has no such sheet
}

}  // namespace

bool loadOfficeReform(std::string_view name, const file_kinds::FileKind& kind, std::string_view sheet) {
    office::Book book;
    if (!readSheet(name, kind, sheet, book)) return false;
    long lines = std::max<long>(1, book.sheet.rows), cols = std::max<long>(1, book.sheet.cols);
    if (!sizeFits(lines, cols)) return false;
    if (!sheet::createWorksheet(int(lines), int(cols))) return false;  // the arena has said why
    LoadLosses losses;
    bool room = storeSheetCells(book, kind, 1, 1, int(lines), int(cols), losses);
    sheet::rebuildNamesIndex();
    reportLosses(losses);
    return room;
}

bool loadOfficeBlock(std::string_view name, const file_kinds::FileKind& kind, std::string_view sheet, int l1,
                     int c1, int l2, int c2) {
    office::Book book;
    if (!readSheet(name, kind, sheet, book)) return false;
    LoadLosses losses;
    bool room = storeSheetCells(book, kind, l1, c1, l2, c2, losses);
    reportLosses(losses);
    return room;
}

bool saveOffice(std::string_view name, const file_kinds::FileKind& kind, int l1, int c1, int l2, int c2) {
    console::showPleaseWait();
    long valuesOnly = 0;
    std::vector<office::BookCell> cells = cellsToWrite(l1, c1, l2, c2, grammarOf(kind), valuesOnly);
    std::string bytes, error;
    std::vector<std::string> why;
    if (!office_module::writeBook(formatOf(kind), l2 - l1 + 1, c2 - c1 + 1, cells, bytes, error, why)) {
        if (why.empty()) console::showMessage("i/o error");
        else console::showMessageParts(why, " ");
        return false;
    }
    bool saved = writeThroughFileLayer(name, kind, bytes);
    if (saved && valuesOnly > 0)
        console::showReport({withThousands(valuesOnly) + (valuesOnly == 1 ? " formula written as its value"
                                                                          : " formulas written as values")});
    return saved;
}

void loadOfficeCommand() {
    const file_kinds::FileKind* kind = chooseFormat();
    if (kind == nullptr) return;
    int how = console::chooseFromMenu("..block ..reform", "LOAD OFFICE FILE");
    if (how != console::K_F1 && how != console::K_F2) return;
    bool reform = how == console::K_F2;
    if (reform && sheet::header().changed && !console::askYesNo("ignore changes to worksheet")) return;
    std::optional<console::FileAnswer> answer = console::askFileName(
        reform ? "reformat worksheet and load" : "load", reform ? "" : "into", kind->letter);
    if (!answer) return;
    std::optional<std::string> sheet = chooseSheet(answer->name.view(), *kind);
    if (!sheet) {
        sheet::redisplayWorksheet();
        return;
    }
    std::string wanted = *sheet;
    sheet::nameStep(sheet::fileStepName(reform ? "reform" : "load", answer->name.view(), kind->ext));
    bool ok = false;
    if (reform) {
        ok = loadOfficeReform(answer->name.view(), *kind, wanted);
        if (ok) sheet::resetWindows(1, 1);
    } else {
        const sheet::CellRef& a = answer->first;
        const sheet::CellRef& b = answer->last;
        ok = loadOfficeBlock(answer->name.view(), *kind, wanted, a.line, a.col, b.line, b.col);
    }
    (void)ok;  // a failure was reported
    sheet::redisplayWorksheet();
}

void saveOfficeCommand() {
    const file_kinds::FileKind* kind = chooseFormat();
    if (kind == nullptr) return;
    std::optional<console::FileAnswer> answer = console::askFileName("save", "from", kind->letter);
    if (!answer) return;
    const sheet::CellRef& a = answer->first;
    const sheet::CellRef& b = answer->last;
    (void)saveOffice(answer->name.view(), *kind, a.line, a.col, b.line, b.col);  // a failure was reported
    sheet::redisplayWorksheet();
}

}  // namespace interchange
