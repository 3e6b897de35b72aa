// Table views (TB): the layout of the position and data screens and the mapping of their cells onto
// the current table.
#include "sheet/table_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/cell_flags.h"
#include "base/check.h"
#include "sheet/cell_register_internal.h"
#include "sheet/view_outline.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_internal.h"
#include "store/dimensions.h"
#include "store/tables.h"

namespace tableview {

namespace {

ViewState view;

sheet::CellRegister& cur = sheet::internal::regState();

const char* const LINES_WORD = "*LIN*";
const char* const COLS_WORD = "*COL*";

// The cols of the data screen start at the fourth place of an 80-character row, whose last place stays
// free: col 1 and the first data col share 76 places. Col 1 gives way down to 10 of them.
constexpr int CLASSIC_ROOM = 76;
constexpr int MIN_FIRST_COL = 10;

int dimCount() {
    const tables::TableRecord* t = tables::currentTable();
    return t ? t->dimCount : 0;
}

const dimensions::Dimension& dim(int d) {
    const tables::TableRecord* t = tables::currentTable();
    PLEXO_ASSERT(t && d >= 1 && d <= t->dimCount);
    return t->dims[d - 1];
}

int elementCount(int d) { return dimensions::elementCount(dim(d)); }
int longestName(int d) { return dimensions::header(dim(d)).longestName; }
int position(int d) { return tables::currentElement(d - 1); }

int capped(int width) { return std::clamp(width, 1, MAX_COL_WIDTH); }

// The name of element e of dimension d, or "" past its last element.
std::string_view elementName(int d, int e) {
    if (e < 1 || e > elementCount(d)) return {};
    return dimensions::elementName(dim(d), e);
}

// The name at listed place k of dimension d, indented two blanks a level; "" past the last place.
std::string shownName(int d, int k) {
    int e = shownElement(d, k);
    if (e == 0) return {};
    std::string name(size_t(2 * shownDepth(d, k)), ' ');
    name.append(elementName(d, e));
    return name;
}

// The line numbers take the first three places of a row and the cells start at the fourth: from line
// 100 on a name in col 1 would run on from the number, so col 1 then starts with a blank.
int firstColLead() { return sheet::header().lineCount >= 100 ? 1 : 0; }

// Line 2 of the position screen and a word of the title: the dimension's role or its held element.
std::string_view roleOrPosition(int d) {
    if (d == view.lineDim) return LINES_WORD;
    if (d == view.colDim) return COLS_WORD;
    return elementName(d, position(d));
}

// The blank that starts col 1 (firstColLead), for the cell the register is on.
std::string lead() { return std::string(size_t(cur.curCol == 1 ? firstColLead() : 0), ' '); }

// The register holds a text cut or padded to the cell's width.
void putText(std::string_view text, uint16_t flags) {
    std::string s = lead();
    s.append(text);
    s.resize(size_t(std::max(cur.curWidth, 0)), ' ');
    cur.curText = s;
    cur.curFlags = flags;
    cur.curEmpty = false;
}

// A heading: the text centred in the width left of the closing character, which takes the last place.
void putHeading(std::string_view text, uint16_t flags) {
    std::string s = lead();
    int room = std::max(cur.curWidth - 1 - int(s.size()), 0);
    text = text.substr(0, size_t(room));
    int left = (room - int(text.size())) / 2;
    s.append(size_t(left), ' ');
    s.append(text);
    s.resize(size_t(std::max(cur.curWidth - 1, 0)), ' ');
    if (cur.curWidth >= 1) s.push_back(HEADING_END);
    cur.curText = s;
    cur.curFlags = flags;
    cur.curEmpty = false;
}

void putEmpty() {
    cur.curEmpty = true;
    cur.curFlags = cell_flags::STRING;  // takes no input
}

// The kind word of an element name (STRING, with INPUT for an element that is not calculated).
uint16_t nameKind(int d, int e) {
    uint16_t kind = 0;
    (void)dimensions::elementNameOf(dim(d), e, &kind);
    return kind;
}

void loadPositionCell() {
    int d = cur.curCol;
    if (d < 1 || d > dimCount()) return putEmpty();
    if (cur.curLine == 1) return putHeading(dimensions::header(dim(d)).name.view(), cell_flags::STRING);
    if (cur.curLine == 2) return putHeading(roleOrPosition(d), cell_flags::STRING);
    std::string name = shownName(d, cur.curLine - 2);
    if (name.empty()) return putEmpty();
    putText(name, cell_flags::STRING);
}

// The table cell under (line, col) of the data screen becomes the current element of the lines and cols
// dimensions. False when the line or col lies past its dimension's last element.
bool selectCell(int line, int col) {
    int e = shownElement(view.lineDim, line - 1), f = shownElement(view.colDim, col - 1);
    if (e == 0 || f == 0) return false;
    tables::setCurrentElement(view.lineDim - 1, e);
    tables::setCurrentElement(view.colDim - 1, f);
    return true;
}

void loadDataCell() {
    int line = cur.curLine, col = cur.curCol;
    if (line == 1 && col == 1) return putEmpty();
    if (line == 1) {
        int f = shownElement(view.colDim, col - 1);
        if (f == 0) return putEmpty();
        return putHeading(elementName(view.colDim, f), nameKind(view.colDim, f));
    }
    if (col == 1) {
        int e = shownElement(view.lineDim, line - 1);
        if (e == 0) return putEmpty();
        return putText(shownName(view.lineDim, line - 1), nameKind(view.lineDim, e));
    }
    if (!selectCell(line, col)) return putEmpty();
    tables::ReadResult r = tables::readCurrent();
    if (r.kind & cell_flags::STRING) return putText(r.text.view(), r.kind);
    cur.curValue = r.number;
    cur.curFlags = r.kind;
    cur.curEmpty = false;
}

bool dataCell(int line, int col) { return !view.positionScreen && line > 1 && col > 1; }

// Writes to the table cell under the register: its text for a string element, else its value.
bool writeCell(bool asString, double value) {
    if (!selectCell(cur.curLine, cur.curCol)) return false;
    tables::writeCurrent(asString ? 0.0 : value, asString ? cur.curText : PString<72>());
    return true;
}

// The kind the cell reads with now.
uint16_t kindNow() {
    if (!selectCell(cur.curLine, cur.curCol)) return cell_flags::STRING;
    return tables::readCurrent().kind;
}

bool reshape(int lines, int cols) {
    sheet::setLineCount(lines);
    sheet::setColCount(cols);
    return true;
}

}  // namespace

const ViewState& state() { return view; }

void reset() { view = ViewState{}; }

void leave() { view.tableView = false; }

bool begin() {
    int n = dimCount();
    if (n < 2) return false;
    view = ViewState{};
    view.colDim = n;
    view.lineDim = n - 1;
    view.tableView = true;
    view.positionScreen = true;
    resetOutlines();
    return true;
}

bool buildPositionScreen() {
    int n = dimCount();
    PLEXO_ASSERT(n >= 2);
    int most = 0;
    for (int d = 1; d <= n; ++d) most = std::max(most, shownCount(d));
    view.positionScreen = true;
    view.tableView = true;
    reshape(3 + most, n);
    bool ok = true;
    for (int d = 1; d <= n; ++d) {
        int width = std::max(std::max(longestName(d), longestShownName(d)) + 1, MIN_POSITION_WIDTH);
        ok = sheet::setColumnWidth(d, capped(width + (d == 1 ? firstColLead() : 0))) && ok;
    }
    sheet::recomputeColumnStarts();
    return ok;
}

bool setDataWidths() {
    const tables::TableRecord* t = tables::currentTable();
    PLEXO_ASSERT(t);
    int n = t->dimCount;
    const dimensions::Dimension& last = dim(n);
    int first =
        capped(std::max(longestName(view.lineDim), longestShownName(view.lineDim)) + 1 + firstColLead());
    int minimum = t->minColumnWidth;
    // A heading's last place is its closing mark: a name as long as the col would lose its last letter.
    int names = longestName(view.colDim) + 1;
    int cols = shownCount(view.colDim);
    std::vector<int> widths;
    for (int m = 1; m <= cols; ++m) {
        int length = view.colDim == n && t->stringTable
                         ? dimensions::attributes(last, shownElement(view.colDim, m)).stringLength
                         : int(dimensions::header(last).longestString);
        widths.push_back(capped(std::max({length, minimum, names})));
    }
    // A dimension without elements still leaves one col to stand on.
    if (cols == 0) widths.push_back(capped(minimum));
    // Col 1 and at least the first data col fit into the classic screen, whatever the names' lengths.
    if (first + widths[0] > CLASSIC_ROOM) first = std::max(CLASSIC_ROOM - widths[0], MIN_FIRST_COL);
    bool ok = sheet::setColumnWidth(1, first);
    for (size_t m = 0; m < widths.size(); ++m)
        ok = sheet::setColumnWidth(int(m) + 2, std::min(widths[m], CLASSIC_ROOM - first)) && ok;
    sheet::recomputeColumnStarts();
    return ok;
}

bool reshapeDataScreen() {
    // Line 1 and col 1 hold the element names; a dimension without elements keeps one empty line or col
    // so that the cursor has a cell to stand on.
    reshape(std::max(shownCount(view.lineDim) + 1, 2), std::max(shownCount(view.colDim) + 1, 2));
    return setDataWidths();
}

bool buildDataScreen() {
    view.viewTitle = dataTitle();
    view.positionScreen = false;
    view.tableView = true;
    bool ok = reshapeDataScreen();
    sheet::setChanged(false);
    sheet::setRecalcNeeded(false);
    return ok;
}

bool isHeading(int line, int col) {
    if (!view.tableView || col < 1) return false;
    return view.positionScreen ? line == 1 || line == 2 : line == 1 && col > 1;
}

std::string heldElementsLine() {
    std::string out;
    for (int d = 1; d <= dimCount(); ++d) {
        if (!out.empty()) out += "  ";
        out.append(dimensions::header(dim(d)).name.view());
        out += ": ";
        out.append(roleOrPosition(d));
    }
    return out;
}

PString<80> dataTitle() {
    std::string title;
    for (int d = 1; d <= dimCount(); ++d) {
        if (title.size() >= 79) break;
        title.append(roleOrPosition(d));
        title.push_back(' ');
    }
    return PString<80>(title);
}

int elementAt(int line, int col) {
    if (col < 1 || col > dimCount()) return 0;
    return shownElement(col, line - 2);
}

bool setPosition(int line, int col) {
    int e = elementAt(line, col);
    if (e == 0) return false;
    tables::setCurrentElement(col - 1, e);
    return true;
}

void setLinesDimension(int col) {
    if (col < 1 || col > dimCount()) return;
    tables::setCurrentElement(view.lineDim - 1, 1);
    int old = view.lineDim;
    view.lineDim = col;
    if (view.colDim == col) view.colDim = old;
}

void setColsDimension(int col) {
    if (col < 1 || col > dimCount()) return;
    tables::setCurrentElement(view.colDim - 1, 1);
    int old = view.colDim;
    view.colDim = col;
    if (view.lineDim == col) view.lineDim = old;
}

int minColumnWidth() {
    const tables::TableRecord* t = tables::currentTable();
    return t ? t->minColumnWidth : tables::NEW_COLUMN_WIDTH;
}

void setMinColumnWidth(int width) { tables::setMinColumnWidth(width); }

void loadViewCell() {
    cur.curWidth = sheet::columnWidth(cur.curCol);
    cur.curValue = 0.0;
    cur.curText.clear();
    cur.curEmpty = false;
    cur.curWord = 0;
    if (dimCount() == 0) return putEmpty();
    if (view.positionScreen) loadPositionCell();
    else loadDataCell();
}

bool acceptViewText(bool) {
    sheet::setRecalcNeeded(true);
    if (!dataCell(cur.curLine, cur.curCol)) return true;
    // The element decides what the cell takes, whatever flags the entry was given (EDIT CELL's savstr
    // must not turn a number cell's text into a zero).
    uint16_t kind = kindNow();
    if (!(kind & cell_flags::INPUT)) return false;
    if (kind & cell_flags::STRING) return writeCell(true, 0.0);
    double v = 0.0;
    if (!sheet::readNumber(text::trimRightView(cur.curText.view()), v)) return true;
    return writeCell(false, v);
}

bool storeViewCell() {
    if (!dataCell(cur.curLine, cur.curCol)) return false;
    uint16_t kind = kindNow();
    if (!(kind & cell_flags::INPUT)) return false;
    // A number stored into a string cell (or a text into a number cell) would write what the register
    // held before: the cell takes only its own kind, as with copyViewCell.
    bool asString = (kind & cell_flags::STRING) != 0;
    if (asString != ((cur.curFlags & cell_flags::STRING) != 0)) return false;
    return writeCell(asString, cur.curValue);
}

bool copyViewCell(int fromLine, int fromCol, int toLine, int toCol) {
    sheet::loadCellAt(fromLine, fromCol);
    if (cur.curEmpty) return false;
    bool fromString = (cur.curFlags & cell_flags::STRING) != 0;
    double value = cur.curValue;
    PString<72> textValue = cur.curText;
    sheet::moveTo(toLine, toCol);
    if (!dataCell(toLine, toCol)) return false;
    uint16_t kind = kindNow();
    if (!(kind & cell_flags::INPUT) || fromString != ((kind & cell_flags::STRING) != 0)) return false;
    cur.curText = textValue;
    return writeCell(fromString, value);
}

}  // namespace tableview
