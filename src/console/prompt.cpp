// Prompt templates and field input (CM).
#include "console/prompt.h"

#include <string>

#include "console/keyboard.h"
#include "console/messages.h"
#include "console/pick_list.h"
#include "console/screen.h"
#include "formula/ref_text.h"
#include "macro/macro_state.h"
#include "sheet/display.h"
#include "sheet/worksheet.h"
#include "base/work_mode.h"

namespace console {

PString<72> fieldText[MAX_FIELDS + 1];
sheet::CellRef fieldRef[MAX_FIELDS + 1];
char fieldType[MAX_FIELDS + 1];
char fieldSub[MAX_FIELDS + 1];
int fieldCount = 0;
int currentField = 1;
int cursorPos = 1;
bool promptFromKeyboard = false;

namespace {

// The template cut into pieces: literal text and field numbers, in order.
struct Piece {
    std::string text;
    int field = 0;  // 0: literal text
};
Piece pieces[2 * MAX_FIELDS + 1];
int pieceCount = 0;

bool isUnset(int k) { return fieldRef[k].line == -1; }
bool isCell(int k) { return fieldType[k] == 'c'; }
bool isLine(int k) { return fieldType[k] == 'L' || fieldType[k] == '0'; }
bool isCol(int k) { return fieldType[k] == 'C' || fieldType[k] == '1'; }
bool isPositional(int k) { return isCell(k) || isLine(k) || isCol(k); }
bool isCorner(int k) { return isPositional(k) && (fieldSub[k] == '1' || fieldSub[k] == '2'); }

// The worksheet is on the screen: only then do pointing and the block highlight apply.
bool worksheetShown() {
    return shell::workMode == shell::WORKSHEET || shell::workMode == shell::DIMENSION ||
           shell::workMode == shell::TABLE_VIEW;
}

int capacityOf(int k) { return k == 1 ? FIELD1_LENGTH : FIELD_LENGTH; }

std::string numberText(int n) { return n < 0 ? std::string(" ") : std::to_string(n); }

std::string cellText(const sheet::CellRef& r) {
    if (r.line == -1) return "[]";
    return formula::formatRef(sheet::CellRef{0, r.line, r.col}, 0, 0);
}

void parseTemplate(std::string_view templ) {
    if (templ.size() > 80) templ = templ.substr(0, 80);
    fieldCount = 0;
    pieceCount = 0;
    std::string literal;
    for (size_t i = 0; i < templ.size();) {
        if (templ[i] == '"' && fieldCount < MAX_FIELDS) {
            if (!literal.empty()) pieces[pieceCount++] = Piece{literal, 0};
            literal.clear();
            ++fieldCount;
            fieldType[fieldCount] = i + 1 < templ.size() ? templ[i + 1] : ' ';
            fieldSub[fieldCount] = i + 2 < templ.size() ? templ[i + 2] : ' ';
            pieces[pieceCount++] = Piece{std::string(), fieldCount};
            i += 3;
        } else {
            literal += templ[i++];
        }
    }
    if (!literal.empty()) pieces[pieceCount++] = Piece{literal, 0};
}

// A whole text as an integer in -32767..32767; blanks around it are allowed.
bool readInteger(std::string_view s, int& value) {
    s = text::trimRightView(s);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 5) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > 32767) return false;
    value = negative ? -v : v;
    return true;
}

void enterField(int k) {
    if (isPositional(k)) {
        sheet::CellRef& r = fieldRef[k];
        if (r.line > sheet::lineCount) r.line = int16_t(sheet::lineCount);
        if (r.col > sheet::colCount) r.col = int16_t(sheet::colCount);
        if (r.line >= 1 && r.col >= 1 && worksheetShown()) sheet::moveCursorTo(r.line, r.col);
    } else if (fieldType[k] == 'F') {
        if (itemCount > 0 && selected == 0 && fieldText[k].empty()) selected = 1;
        if (selected > 0 && fieldText[k].empty()) setFieldText(k, pickItemName(selected));
        int p = findPickItem(fieldText[k].view());
        if (p > 0) selected = p;
    }
}

// Fills field k from the worksheet cursor.
void pointField(int k) {
    int line = sheet::cursorLine(), col = sheet::cursorCol();
    if (isCell(k)) {
        fieldRef[k] = sheet::CellRef{0, int16_t(line), int16_t(col)};
        setFieldText(k, cellText(fieldRef[k]));
    } else if (isLine(k)) {
        setFieldText(k, std::to_string(line));
        fieldRef[k].col = int16_t(col);
    } else if (isCol(k)) {
        setFieldText(k, std::to_string(col));
        fieldRef[k].line = int16_t(line);
    }
}

// Checks the text of field k and stores its position. False (after a beep or a message) when invalid.
bool validateField(int k) {
    std::string_view t = fieldText[k].view();
    if (isCell(k)) {
        int pos = 0;
        sheet::CellRef r;
        int baseLine = worksheetShown() ? sheet::cursorLine() : 1;
        int baseCol = worksheetShown() ? sheet::cursorCol() : 1;
        if (formula::parseRef(t, pos, baseLine, baseCol, r) && size_t(pos) == t.size()) {
            r = sheet::resolveRef(r, baseLine, baseCol);
            fieldRef[k] = sheet::CellRef{0, r.line, r.col};
            return true;
        }
        if (sheet::findName(t)) {
            fieldRef[k] = sheet::CellRef{0, int16_t(sheet::curLine), int16_t(sheet::curCol)};
            return true;
        }
        showMessage("cell location is wrong");
        return false;
    }
    if (isLine(k) || isCol(k) || fieldType[k] == 'n') {
        int v = 0;
        if (!readInteger(t, v)) {
            if (!sheet::findName(t)) {
                beep();
                return false;
            }
            v = isCol(k) ? sheet::curCol : sheet::curLine;
        }
        if (isCol(k)) fieldRef[k].col = int16_t(v);
        else fieldRef[k].line = int16_t(v);
        int low = (fieldType[k] == '0' || fieldType[k] == '1') ? 0 : 1;
        bool ok = true;
        if (isLine(k)) ok = v >= low && v <= sheet::lineCount;
        if (isCol(k)) ok = v >= low && v <= sheet::colCount;
        if (!ok) beep();
        return ok;
    }
    return true;
}

void drawPromptLine() {
    std::string line;
    int start[MAX_FIELDS + 1] = {0};
    int length[MAX_FIELDS + 1] = {0};
    for (int i = 0; i < pieceCount; ++i) {
        if (pieces[i].field == 0) {
            line += pieces[i].text;
        } else {
            int k = pieces[i].field;
            start[k] = int(line.size());
            length[k] = fieldText[k].length();
            line.append(fieldText[k].view());
        }
    }
    int shift = 0;
    if (fieldCount > 0) {
        // The field and the typing cursor after its text stay on the screen.
        int extent = length[currentField] > cursorPos ? length[currentField] : cursorPos;
        int end = start[currentField] + extent;
        if (end > COLS) shift = end - COLS;
    }
    line.erase(0, size_t(shift));
    if (line.size() > size_t(COLS)) line.resize(COLS);
    waitRetrace();
    writeLine(line, A_NORMAL, 25);
    for (int k = 1; k <= fieldCount; ++k) {
        int from = start[k] - shift, to = from + length[k];
        if (from < 0) from = 0;
        if (to > COLS) to = COLS;
        if (to > from) setAttributes(k == currentField ? A_REVERSE : A_BRIGHT, to - from, 25, from + 1);
    }
    int col = fieldCount > 0 ? start[currentField] - shift + cursorPos : 1;
    if (col > COLS) col = COLS;
    if (col < 1) col = 1;
    setCursor(25, col);

    if (fieldCount > 0 && isCorner(currentField) && worksheetShown()) {
        int k = currentField;
        int other = fieldSub[k] == '1' ? k + 1 : k - 1;
        const sheet::CellRef& here = fieldRef[k];
        if (here.line >= 1 && here.col >= 1) {
            if (other >= 1 && other <= fieldCount && !isUnset(other)) sheet::showBlock(here, fieldRef[other]);
            else sheet::showBlock(here, here);
        }
    }
}

void cancelPrompt() {
    if (worksheetShown()) sheet::redisplayWorksheet();
    else shell::redisplayScreen();
    for (int k = 1; k <= fieldCount; ++k) {
        if (isUnset(k)) fieldRef[k].line = 0;
    }
}

// The keys of a pick-list field that move the selection.
void pickKey(int k) {
    switch (lastKey) {
        case K_RIGHT:
            if (selected >= itemCount) { beep(); return; }
            ++selected;
            break;
        case K_LEFT:
            if (selected <= 1) { beep(); return; }
            --selected;
            break;
        case K_DOWN:
            if (itemCount <= 0) { beep(); return; }
            selected += 9;
            if (selected > itemCount) selected = itemCount;
            if (selected >= firstShown + 18) firstShown += 9;
            break;
        case K_UP:
            if (itemCount <= 0) { beep(); return; }
            selected -= 9;
            if (selected < 1) selected = 1;
            if (firstShown > selected) firstShown -= 9;
            if (firstShown < 1) firstShown = 1;
            break;
        case K_HOME:
            if (itemCount <= 0) { beep(); return; }
            selected = 1;
            break;
        default:
            beep();
            return;
    }
    setFieldText(k, pickItemName(selected));
}

void typeKey(int k) {
    int maxLength = FIELD_LENGTH;
    if (fieldType[k] == 's' || fieldType[k] == 'F') maxLength = FIELD1_LENGTH;
    if (fieldType[k] == 'F' && fieldSub[k] == 'Q') maxLength = 3;
    if (maxLength > capacityOf(k)) maxLength = capacityOf(k);
    if (cursorPos > maxLength) {
        beep();
        return;
    }
    fieldText[k].truncate(cursorPos - 1);
    fieldText[k].append(char(lastChar));
    ++cursorPos;
}

void tabKey(int k) {
    // A field that does not validate has already beeped or shown its message.
    if (!validateField(k)) return;
    drawPickList(false);
    if (fieldSub[k] == '2' && isPositional(k) && worksheetShown()) sheet::clearBlock();
    int next = k % fieldCount + 1;
    if (isUnset(next)) {
        fieldRef[next] = fieldRef[k];
        if (worksheetShown()) pointField(next);
    }
    currentField = next;
    cursorPos = 1;
    enterField(next);
}

// Esc: true when the prompt is cancelled.
bool escKey(int k) {
    if (isCell(k) && fieldSub[k] == '1' && k < fieldCount && !isUnset(k + 1)) {
        fieldRef[k + 1].line = -1;
        setFieldText(k + 1, "[]");
        return false;
    }
    if (isCell(k) && fieldSub[k] == '2' && !isUnset(k) && k > 1) {
        fieldRef[k].line = -1;
        setFieldText(k, "[]");
        currentField = k - 1;
        cursorPos = 1;
        enterField(currentField);
        return false;
    }
    cancelPrompt();
    return true;
}

// Enter: true when the answers are accepted.
bool enterKey(int k) {
    if (fieldCount > 0 && !validateField(k)) return false;
    int checked = fieldCount < 3 ? fieldCount : 3;
    for (int j = 1; j <= checked; ++j) {
        if (isUnset(j)) {
            beep();
            return false;
        }
    }
    if (fieldCount > 0 && fieldType[k] == 'F') drawPickList(false);
    return true;
}

enum KeyResult { GO_ON, ACCEPTED, CANCELLED };

KeyResult handleKey();

KeyResult otherKey(int k) {
    if (fieldType[k] == 's') return GO_ON;
    if (fieldType[k] == 'F') {
        pickKey(k);
        return GO_ON;
    }
    if (!worksheetShown()) {
        beep();
        return GO_ON;
    }
    uint8_t key = lastKey;
    if (sheet::cursorKey()) {
        pointField(k);
        validateField(k);
        return GO_ON;
    }
    // End reads the key after it; one that moves nothing is the prompt's to handle.
    if (key == K_END && lastKey != K_END) return handleKey();
    beep();
    return GO_ON;
}

KeyResult handleKey() {
    int k = currentField;
    if (lastKey == K_REFRESH) return GO_ON;  // nothing to do but draw again
    if (lastKey == K_ENTER) return enterKey(k) ? ACCEPTED : GO_ON;
    if (lastKey == K_ESC) {
        if (fieldCount == 0) {
            cancelPrompt();
            return CANCELLED;
        }
        return escKey(k) ? CANCELLED : GO_ON;
    }
    if (fieldCount == 0) {
        beep();
        return GO_ON;
    }
    switch (lastKey) {
        case K_CHAR:
        case K_DIGIT:
            typeKey(k);
            return GO_ON;
        case K_BACKSPACE:
            if (cursorPos > 1) --cursorPos;
            fieldText[k].truncate(cursorPos - 1);
            return GO_ON;
        case K_TAB:
            tabKey(k);
            return GO_ON;
        case K_DEL:
            beep();
            return GO_ON;
        default:
            return otherKey(k);
    }
}

}  // namespace

void setFieldText(int k, std::string_view text) {
    if (k < 1 || k > MAX_FIELDS) return;
    if (int(text.size()) > capacityOf(k)) text = text.substr(0, size_t(capacityOf(k)));
    fieldText[k] = text;
}

bool runPrompt(std::string_view templ) {
    bool ownedBottom = sheet::display().promptOwnsBottom;
    sheet::setPromptOwnsBottom(true);
    parseTemplate(templ);
    itemCount = -1;
    bool listBuilt = false;
    for (int k = 1; k <= fieldCount; ++k) {
        if (isCell(k)) {
            setFieldText(k, cellText(fieldRef[k]));
        } else if (isLine(k) || fieldType[k] == 'n') {
            setFieldText(k, numberText(fieldRef[k].line));
        } else if (isCol(k)) {
            setFieldText(k, numberText(fieldRef[k].col));
        } else {
            if (fieldType[k] == 'F' && !listBuilt) {
                buildPickList(fieldSub[k]);
                listBuilt = true;
            }
            setFieldText(k, fieldText[k].view());
        }
    }
    selected = 0;
    firstShown = 1;
    currentField = 1;
    cursorPos = 1;
    if (fieldCount > 0) enterField(1);
    drawPromptLine();

    KeyResult result = GO_ON;
    while (result == GO_ON) {
        drawPickList(fieldCount > 0 && fieldType[currentField] == 'F');
        if (promptFromKeyboard) readRawKey();
        else getKey();
        result = handleKey();
        if (result == GO_ON) drawPromptLine();
    }
    bool accepted = result == ACCEPTED;
    sheet::setPromptOwnsBottom(ownedBottom);
    return accepted;
}

void presetFromCursor(int k) {
    if (k < 1 || k > MAX_FIELDS) return;
    fieldRef[k] = sheet::CellRef{0, int16_t(sheet::cursorLine()), int16_t(sheet::cursorCol())};
}

void presetBlock(bool remembered, int k, sheet::CellRef corner1, sheet::CellRef corner2) {
    if (k < 1 || k + 1 > MAX_FIELDS) return;
    if (!remembered || macro::macroRunning || macro::learnMode) {
        presetFromCursor(k);
        fieldRef[k + 1].line = -1;
        return;
    }
    auto clamp = [](sheet::CellRef r) {
        int line = r.line, col = r.col;
        if (line > sheet::lineCount) line = sheet::lineCount;
        if (col > sheet::colCount) col = sheet::colCount;
        if (line < 1) line = 1;
        if (col < 1) col = 1;
        return sheet::CellRef{0, int16_t(line), int16_t(col)};
    };
    fieldRef[k] = clamp(corner1);
    fieldRef[k + 1] = clamp(corner2);
}

void orderCorners(int i, int j) {
    if (i < 1 || i > MAX_FIELDS || j < 1 || j > MAX_FIELDS) return;
    sheet::CellRef& a = fieldRef[i];
    sheet::CellRef& b = fieldRef[j];
    if (a.line > b.line) std::swap(a.line, b.line);
    if (a.col > b.col) std::swap(a.col, b.col);
}

}  // namespace console
