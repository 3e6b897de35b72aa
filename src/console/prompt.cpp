// Prompt templates and field input (CM).
#include "console/prompt.h"

#include <memory>
#include <string>

#include "base/check.h"
#include "base/work_mode.h"
#include "console/keyboard.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/pick_list.h"
#include "console/screen.h"

namespace console {

namespace {

// The template cut into pieces: literal text and field numbers, in order.
struct Piece {
    std::string text;
    int field = 0;  // 0: literal text
};

// The engine's working state: the fields of the running prompt, the template's fields and pieces, where
// the user is typing.
struct PromptState {
    // Not owned. Running in runPrompt sets it and clears it again, and fieldText and fieldRef
    // assert on it, so the helpers that touch fields may only be called while a prompt runs.
    PromptFields* fields = nullptr;  // the caller's record while a prompt runs
    char fieldType[MAX_FIELDS + 1] = {};
    char fieldSub[MAX_FIELDS + 1] = {};
    int fieldCount = 0;
    int currentField = 1;
    int cursorPos = 1;  // typing position in the current field, from 1
    // Literals are merged until a field starts, so ten fields give at most ten field pieces with
    // eleven literals around them, 21 in all.
    Piece pieces[2 * MAX_FIELDS + 1];
    int pieceCount = 0;

    void reset() { *this = PromptState{}; }
};
PromptState state;

// ---- The worksheet hooks, and what stands in for them until they are installed.

std::string noFormat(sheet::CellRef r) {
    return "[" + std::to_string(r.line) + "," + std::to_string(r.col) + "]";
}
bool noRef(std::string_view, int, int, sheet::CellRef&) { return false; }
bool noName(std::string_view, sheet::CellRef&) { return false; }
int none() { return 0; }
int one() { return 1; }
void noMove(int, int) {}
bool noKey() { return false; }
void noBlock(sheet::CellRef, sheet::CellRef) {}
void nothing() {}
bool noClaim(bool) { return false; }

// The entries follow the member order of CellFieldHooks: none stands for both counts, one for both
// cursor coordinates. Several members share a signature, so an exchange of two of them would still
// compile.
const CellFieldHooks NO_WORKSHEET = {noFormat, noRef,   noName,  none,    none,    one,    one,
                                     noMove,   noKey,   noBlock, nothing, nothing, noClaim};
CellFieldHooks sheetHooks = NO_WORKSHEET;

PString<72>& fieldText(int k) {
    // Returns a reference into the caller's own record, so what is written through it is already
    // the answer; nothing is copied back at the end.
    PLEXO_ASSERT(state.fields != nullptr && k >= 1 && k <= MAX_FIELDS);
    return state.fields->text[k];
}
sheet::CellRef& fieldRef(int k) {
    PLEXO_ASSERT(state.fields != nullptr && k >= 1 && k <= MAX_FIELDS);
    return state.fields->ref[k];
}
void setText(int k, std::string_view text) { setFieldText(*state.fields, k, text); }

bool isUnset(int k) { return fieldRef(k).line == -1; }
bool isCell(int k) { return state.fieldType[k] == 'c'; }
bool isLine(int k) { return state.fieldType[k] == 'L' || state.fieldType[k] == '0'; }
bool isCol(int k) { return state.fieldType[k] == 'C' || state.fieldType[k] == '1'; }
bool isPositional(int k) { return isCell(k) || isLine(k) || isCol(k); }
bool isCorner(int k) { return isPositional(k) && (state.fieldSub[k] == '1' || state.fieldSub[k] == '2'); }

// The worksheet is on the screen: only then do pointing and the block highlight apply.
bool worksheetShown() {
    return shell::workMode() == shell::WORKSHEET || shell::workMode() == shell::DIMENSION ||
           shell::workMode() == shell::TABLE_VIEW;
}

// Every text buffer has room for 72 characters. The shorter limit of fields 2 to 10 exists only
// through this function, used by setFieldText and typeKey.
int capacityOf(int k) { return k == 1 ? FIELD1_LENGTH : FIELD_LENGTH; }

std::string numberText(int n) { return n < 0 ? std::string(" ") : std::to_string(n); }

std::string cellText(const sheet::CellRef& r) {
    if (r.line == -1) return "[]";
    return sheetHooks.formatRef(sheet::CellRef{0, r.line, r.col});
}

// Fills fieldType, fieldSub and pieces. For example Copy "c1"c2 to "c followed by a blank gives
// five pieces: the word with its blank, field 1, field 2, the literal " to " and field 3.
void parseTemplate(std::string_view templ) {
    if (templ.size() > 80) templ = templ.substr(0, 80);
    state.fieldCount = 0;
    state.pieceCount = 0;
    std::string literal;
    for (size_t i = 0; i < templ.size();) {
        // Once ten fields are found, a further quote is kept as ordinary text, which keeps the
        // indexes within the arrays.
        if (templ[i] == '"' && state.fieldCount < MAX_FIELDS) {
            if (!literal.empty()) state.pieces[state.pieceCount++] = Piece{literal, 0};
            literal.clear();
            ++state.fieldCount;
            // A marker cut short by the end of the template gets blanks for what is absent: "c as
            // the last two characters is a cell field with a blank subtype. The step of three may
            // then pass the end, which the loop condition allows for.
            state.fieldType[state.fieldCount] = i + 1 < templ.size() ? templ[i + 1] : ' ';
            state.fieldSub[state.fieldCount] = i + 2 < templ.size() ? templ[i + 2] : ' ';
            state.pieces[state.pieceCount++] = Piece{std::string(), state.fieldCount};
            i += 3;
        } else {
            literal += templ[i++];
        }
    }
    if (!literal.empty()) state.pieces[state.pieceCount++] = Piece{literal, 0};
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
    // A lone sign leaves nothing and fails. Five digits keep v at 99999 or less, so the sum cannot
    // overflow before the range test; leading zeros count too, so 000012 is refused.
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

// Runs whenever a field becomes the current one, after its reference and text are in place. A
// positional field pulls the worksheet cursor to its position, so that pointing goes on from
// there; a pick-list field brings text and selection into agreement.
void enterField(int k) {
    if (isPositional(k)) {
        sheet::CellRef& r = fieldRef(k);
        // Only the upper end is clamped: with 200 lines, 500 becomes 200, while 0 and the unset
        // mark -1 pass through and are kept from moving the cursor by the test below.
        if (r.line > sheetHooks.lineCount()) r.line = int16_t(sheetHooks.lineCount());
        if (r.col > sheetHooks.colCount()) r.col = int16_t(sheetHooks.colCount());
        if (r.line >= 1 && r.col >= 1 && worksheetShown()) sheetHooks.moveCursorTo(r.line, r.col);
    } else if (state.fieldType[k] == 'F') {
        // The order matters: an empty field first gets a selection, then that item's name, and
        // then the search finds the name. A field that already has text skips the first two steps,
        // and the selection moves to the matching item if there is one.
        if (pickList().itemCount > 0 && pickList().selected == 0 && fieldText(k).empty()) selectPickItem(1);
        if (pickList().selected > 0 && fieldText(k).empty()) setText(k, pickItemName(pickList().selected));
        int p = findPickItem(fieldText(k).view());
        if (p > 0) selectPickItem(p);
    }
}

// Fills field k from the worksheet cursor.
void pointField(int k) {
    int line = sheetHooks.cursorLine(), col = sheetHooks.cursorCol();
    if (isCell(k)) {
        fieldRef(k) = sheet::CellRef{0, int16_t(line), int16_t(col)};
        setText(k, cellText(fieldRef(k)));
    } else if (isLine(k)) {
        setText(k, std::to_string(line));
        // The text of a line field holds only the line, so the col is stored here; the line
        // reaches the reference when validateField reads the text. Col fields work the other way
        // round.
        fieldRef(k).col = int16_t(col);
    } else if (isCol(k)) {
        setText(k, std::to_string(col));
        fieldRef(k).line = int16_t(line);
    }
}

// Checks the text of field k and stores its position. False (after a beep or a message) when invalid.
bool validateField(int k) {
    std::string_view t = fieldText(k).view();
    if (isCell(k)) {
        sheet::CellRef r;
        int baseLine = worksheetShown() ? sheetHooks.cursorLine() : 1;
        int baseCol = worksheetShown() ? sheetHooks.cursorCol() : 1;
        if (sheetHooks.parseRef(t, baseLine, baseCol, r) || sheetHooks.findName(t, r)) {
            fieldRef(k) = sheet::CellRef{0, r.line, r.col};
            return true;
        }
        showMessage("cell location is wrong");
        return false;
    }
    if (isLine(k) || isCol(k) || state.fieldType[k] == 'n') {
        int v = 0;
        if (!readInteger(t, v)) {
            sheet::CellRef named;
            if (!sheetHooks.findName(t, named)) {
                beep();
                return false;
            }
            v = isCol(k) ? named.col : named.line;
        }
        // Stored ahead of the range check, so the reference can hold a value that is then refused;
        // Tab and Enter do not leave the field until the check succeeds.
        if (isCol(k)) fieldRef(k).col = int16_t(v);
        else fieldRef(k).line = int16_t(v);
        int low = (state.fieldType[k] == '0' || state.fieldType[k] == '1') ? 0 : 1;
        bool ok = true;
        if (isLine(k)) ok = v >= low && v <= sheetHooks.lineCount();
        if (isCol(k)) ok = v >= low && v <= sheetHooks.colCount();
        if (!ok) beep();
        return ok;
    }
    // Free text and pick-list fields accept whatever was typed, also a name that is not in the
    // list.
    return true;
}

void drawPromptLine() {
    std::string line;
    // Offsets from 0 in the unshifted line, indexed by field number.
    int start[MAX_FIELDS + 1] = {0};
    int length[MAX_FIELDS + 1] = {0};
    for (int i = 0; i < state.pieceCount; ++i) {
        if (state.pieces[i].field == 0) {
            line += state.pieces[i].text;
        } else {
            int k = state.pieces[i].field;
            start[k] = int(line.size());
            length[k] = fieldText(k).length();
            line.append(fieldText(k).view());
        }
    }
    // Scrolls the line left just far enough for the current field. With 80 columns, a field at
    // offset 70 holding 20 characters and typing position 21 ends at 91, so shift is 11 and the
    // cursor lands in column 80.
    int shift = 0;
    if (state.fieldCount > 0) {
        // The field and the typing cursor after its text stay on the screen.
        int extent = length[state.currentField] > state.cursorPos ? length[state.currentField] : state.cursorPos;
        int end = start[state.currentField] + extent;
        if (end > COLS) shift = end - COLS;
    }
    line.erase(0, size_t(shift));
    if (line.size() > size_t(COLS)) line.resize(COLS);
    waitRetrace();
    writeLine(line, A_NORMAL, barRow());
    for (int k = 1; k <= state.fieldCount; ++k) {
        int from = start[k] - shift, to = from + length[k];
        // A field partly scrolled off is cut at the screen edges; one wholly outside ends with to
        // not above from and gets no attributes.
        if (from < 0) from = 0;
        if (to > COLS) to = COLS;
        if (to > from) setAttributes(k == state.currentField ? A_REVERSE : A_BRIGHT, to - from, barRow(), from + 1);
    }
    // The offset counts from 0 and cursorPos from 1, so their sum is a screen column counted from
    // 1.
    int col = state.fieldCount > 0 ? start[state.currentField] - shift + state.cursorPos : 1;
    if (col > COLS) col = COLS;
    if (col < 1) col = 1;
    setCursor(barRow(), col);

    if (state.fieldCount > 0 && isCorner(state.currentField) && worksheetShown()) {
        int k = state.currentField;
        // Corner 1 has its partner in the next field, corner 2 in the one before. While the
        // partner is unset the highlight covers the current cell alone.
        int other = state.fieldSub[k] == '1' ? k + 1 : k - 1;
        const sheet::CellRef& here = fieldRef(k);
        if (here.line >= 1 && here.col >= 1) {
            if (other >= 1 && other <= state.fieldCount && !isUnset(other)) sheetHooks.showBlock(here, fieldRef(other));
            else sheetHooks.showBlock(here, here);
        }
    }
}

void cancelPrompt() {
    if (worksheetShown()) sheetHooks.redisplayWorksheet();
    else shell::redisplayScreen();
    for (int k = 1; k <= state.fieldCount; ++k) {
        if (isUnset(k)) fieldRef(k).line = 0;
    }
}

// The keys of a pick-list field that move the selection.
void pickKey(int k) {
    if (!movePickSelection(lastKey())) {
        beep();
        return;
    }
    setText(k, pickItemName(pickList().selected));
}

void typeKey(int k) {
    // The type allows a length and the field's place may lower it: free text takes 72 characters
    // as field 1 but 20 as field 3, and a file-type field takes 3.
    int maxLength = FIELD_LENGTH;
    if (state.fieldType[k] == 's' || state.fieldType[k] == 'F') maxLength = FIELD1_LENGTH;
    if (state.fieldType[k] == 'F' && state.fieldSub[k] == 'Q') maxLength = 3;
    if (maxLength > capacityOf(k)) maxLength = capacityOf(k);
    if (state.cursorPos > maxLength) {
        beep();
        return;
    }
    // Typing drops everything from the typing position on. In a field just entered that position
    // is 1, so the first character replaces the whole default: B typed over SALES leaves B.
    fieldText(k).truncate(state.cursorPos - 1);
    fieldText(k).append(char(lastChar()));
    ++state.cursorPos;
}

void tabKey(int k) {
    // A field that does not validate has already beeped or shown its message.
    if (!validateField(k)) return;
    drawPickList(false);
    if (state.fieldSub[k] == '2' && isPositional(k) && worksheetShown()) sheetHooks.clearBlock();
    // Wraps from the last field to the first: with three fields 1 goes to 2 and 3 to 1. handleKey
    // lets no key through to here when there are no fields, so the division is by at least 1.
    int next = k % state.fieldCount + 1;
    // An unset field starts from the position of the field being left; with the worksheet shown it
    // also takes the cursor's position and its text.
    if (isUnset(next)) {
        fieldRef(next) = fieldRef(k);
        if (worksheetShown()) pointField(next);
    }
    state.currentField = next;
    state.cursorPos = 1;
    enterField(next);
}

// Esc: true when the prompt is cancelled.
bool escKey(int k) {
    // Esc takes a block back in steps. On corner 2 the first Esc unsets it and returns to corner
    // 1, and the next cancels; on corner 1 with corner 2 set, the first only unsets corner 2.
    if (isCell(k) && state.fieldSub[k] == '1' && k < state.fieldCount && !isUnset(k + 1)) {
        fieldRef(k + 1).line = -1;
        setText(k + 1, "[]");
        return false;
    }
    if (isCell(k) && state.fieldSub[k] == '2' && !isUnset(k) && k > 1) {
        fieldRef(k).line = -1;
        setText(k, "[]");
        state.currentField = k - 1;
        state.cursorPos = 1;
        enterField(state.currentField);
        return false;
    }
    cancelPrompt();
    return true;
}

// Enter: true when the answers are accepted.
bool enterKey(int k) {
    // Only the current field is validated here; Tab has validated the fields it left. A prompt
    // without fields is accepted at once.
    if (state.fieldCount > 0 && !validateField(k)) return false;
    // The search for unset fields covers fields 1 to 3, or fewer when the template has fewer.
    int checked = state.fieldCount < 3 ? state.fieldCount : 3;
    for (int j = 1; j <= checked; ++j) {
        if (isUnset(j)) {
            beep();
            return false;
        }
    }
    if (state.fieldCount > 0 && state.fieldType[k] == 'F') drawPickList(false);
    return true;
}

enum KeyResult { GO_ON, ACCEPTED, CANCELLED };

// Declared ahead because otherKey hands the key after End back to it.
KeyResult handleKey();

KeyResult otherKey(int k) {
    if (state.fieldType[k] == 's') return GO_ON;
    if (state.fieldType[k] == 'F') {
        pickKey(k);
        return GO_ON;
    }
    if (!worksheetShown()) {
        beep();
        return GO_ON;
    }
    // Kept because cursorKey may read a further key and so change lastKey.
    uint8_t key = lastKey();
    if (sheetHooks.cursorKey()) {
        // pointField writes the new position as text, and validateField then carries a line or col
        // from that text into the reference.
        pointField(k);
        validateField(k);
        return GO_ON;
    }
    // End reads the key after it; one that moves nothing is the prompt's to handle.
    if (key == K_END && lastKey() != K_END) return handleKey();
    beep();
    return GO_ON;
}

// The prompt's words before its first field: the place whose help F10 shows.
std::string promptOpening() {
    return state.pieceCount > 0 && state.pieces[0].field == 0 ? state.pieces[0].text : std::string();
}

// F10 shows the help of the prompt. The help may run a prompt of its own (its search): this prompt's
// working state and pick list are kept and put back. False when no help was shown.
bool promptHelp() {
    if (numLockOn() && worksheetShown()) return false;  // F10 is then the Right arrow
    // A full copy, including the fields pointer. A prompt run by the help sets that pointer to
    // null when it ends, so without the copy the outer prompt could not reach its fields again.
    PromptState kept = state;
    auto keptList = std::make_unique<PickListState>(pickList());
    bool shown = showContextHelp(promptOpening());
    state = kept;
    restorePickList(*keptList);
    return shown;
}

KeyResult handleKey() {
    int k = state.currentField;
    if (lastKey() == K_REFRESH) return GO_ON;  // nothing to do but draw again
    if (lastKey() == K_F10 && promptHelp()) return GO_ON;
    if (lastKey() == K_ENTER) return enterKey(k) ? ACCEPTED : GO_ON;
    if (lastKey() == K_ESC) {
        if (state.fieldCount == 0) {
            cancelPrompt();
            return CANCELLED;
        }
        return escKey(k) ? CANCELLED : GO_ON;
    }
    // Past this point k names a real field; a prompt without fields reacts only to the keys
    // handled above.
    if (state.fieldCount == 0) {
        beep();
        return GO_ON;
    }
    switch (lastKey()) {
        case K_CHAR:
        case K_DIGIT:
            typeKey(k);
            return GO_ON;
        case K_BACKSPACE:
            // At position 1 the step back is skipped but the cut still happens, so Backspace in a
            // field just entered empties its default.
            if (state.cursorPos > 1) --state.cursorPos;
            fieldText(k).truncate(state.cursorPos - 1);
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

void setFieldText(PromptFields& fields, int k, std::string_view text) {
    if (k < 1 || k > MAX_FIELDS) return;
    if (int(text.size()) > capacityOf(k)) text = text.substr(0, size_t(capacityOf(k)));
    fields.text[k] = text;
}

bool runPrompt(std::string_view templ, PromptFields& fields, KeySource source) {
    // The bottom rows go back to their owner and the caller's fields are let go however the prompt ends,
    // also when the key read unwinds it (as a test harness ends a session).
    struct Running {
        // The mark found on entry. For a prompt run from another prompt's help it is true, so the
        // inner prompt's end leaves the bottom rows with the outer one.
        bool ownedBottom;
        explicit Running(PromptFields& f) : ownedBottom(sheetHooks.claimBottom(true)) { state.fields = &f; }
        ~Running() {
            state.fields = nullptr;
            (void)sheetHooks.claimBottom(ownedBottom);  // the mark it gives back is the prompt's own
        }
    } running(fields);
    parseTemplate(templ);
    clearPickList();
    // One list serves the whole prompt: the first "F field decides its subtype, and later ones
    // share it.
    bool listBuilt = false;
    // Cell, line, col and number fields get their text from the reference, replacing whatever text
    // the caller left; only the other types start from the caller's text.
    for (int k = 1; k <= state.fieldCount; ++k) {
        if (isCell(k)) {
            setText(k, cellText(fieldRef(k)));
        } else if (isLine(k) || state.fieldType[k] == 'n') {
            setText(k, numberText(fieldRef(k).line));
        } else if (isCol(k)) {
            setText(k, numberText(fieldRef(k).col));
        } else {
            if (state.fieldType[k] == 'F' && !listBuilt) {
                buildPickList(state.fieldSub[k]);
                listBuilt = true;
            }
            // Sets the text to itself, which cuts a default that is longer than the field holds.
            setText(k, fieldText(k).view());
        }
    }
    // Must come before enterField, which may select an item for field 1.
    resetPickSelection();
    state.currentField = 1;
    state.cursorPos = 1;
    if (state.fieldCount > 0) enterField(1);
    drawPromptLine();

    KeyResult result = GO_ON;
    while (result == GO_ON) {
        drawPickList(state.fieldCount > 0 && state.fieldType[state.currentField] == 'F');
        if (source == KeySource::KEYBOARD) readRawKey();
        else getKey();
        result = handleKey();
        if (result == GO_ON) drawPromptLine();
    }
    return result == ACCEPTED;
}

// These stay readable after runPrompt returns, since its end clears only the fields pointer; the
// next prompt overwrites them.
int fieldCount() { return state.fieldCount; }
int currentField() { return state.currentField; }

void presetFromCursor(PromptFields& fields, int k) {
    if (k < 1 || k > MAX_FIELDS) return;
    // Sets the reference only; runPrompt makes the text from it.
    fields.ref[k] = sheet::CellRef{0, int16_t(sheetHooks.cursorLine()), int16_t(sheetHooks.cursorCol())};
}

void presetBlock(PromptFields& fields, bool remembered, int k, sheet::CellRef corner1, sheet::CellRef corner2) {
    // Two neighbouring fields are needed, so k may be at most 9.
    if (k < 1 || k + 1 > MAX_FIELDS) return;
    if (!remembered || macroRunning() || learnMode()) {
        presetFromCursor(fields, k);
        fields.ref[k + 1].line = -1;
        return;
    }
    auto clamp = [](sheet::CellRef r) {
        int line = r.line, col = r.col;
        if (line > sheetHooks.lineCount()) line = sheetHooks.lineCount();
        if (col > sheetHooks.colCount()) col = sheetHooks.colCount();
        if (line < 1) line = 1;
        if (col < 1) col = 1;
        return sheet::CellRef{0, int16_t(line), int16_t(col)};
    };
    fields.ref[k] = clamp(corner1);
    fields.ref[k + 1] = clamp(corner2);
}

void orderCorners(PromptFields& fields, int i, int j) {
    if (i < 1 || i > MAX_FIELDS || j < 1 || j > MAX_FIELDS) return;
    sheet::CellRef& a = fields.ref[i];
    sheet::CellRef& b = fields.ref[j];
    // Lines and cols are exchanged independently, so any two opposite corners will do: (5,2) and
    // (3,7) become (3,2) and (5,7).
    if (a.line > b.line) std::swap(a.line, b.line);
    if (a.col > b.col) std::swap(a.col, b.col);
}

// Not for use while a prompt runs, as it also clears the fields pointer that the key handling
// depends on.
void resetPrompt() { state.reset(); }

void setCellFieldHooks(const CellFieldHooks& hooks) {
    sheetHooks = hooks;
    // A hook left out keeps what stands in for it, so that the engine never calls through a null pointer.
    if (!sheetHooks.formatRef) sheetHooks.formatRef = NO_WORKSHEET.formatRef;
    if (!sheetHooks.parseRef) sheetHooks.parseRef = NO_WORKSHEET.parseRef;
    if (!sheetHooks.findName) sheetHooks.findName = NO_WORKSHEET.findName;
    if (!sheetHooks.lineCount) sheetHooks.lineCount = NO_WORKSHEET.lineCount;
    if (!sheetHooks.colCount) sheetHooks.colCount = NO_WORKSHEET.colCount;
    if (!sheetHooks.cursorLine) sheetHooks.cursorLine = NO_WORKSHEET.cursorLine;
    if (!sheetHooks.cursorCol) sheetHooks.cursorCol = NO_WORKSHEET.cursorCol;
    if (!sheetHooks.moveCursorTo) sheetHooks.moveCursorTo = NO_WORKSHEET.moveCursorTo;
    if (!sheetHooks.cursorKey) sheetHooks.cursorKey = NO_WORKSHEET.cursorKey;
    if (!sheetHooks.showBlock) sheetHooks.showBlock = NO_WORKSHEET.showBlock;
    if (!sheetHooks.clearBlock) sheetHooks.clearBlock = NO_WORKSHEET.clearBlock;
    if (!sheetHooks.redisplayWorksheet) sheetHooks.redisplayWorksheet = NO_WORKSHEET.redisplayWorksheet;
    if (!sheetHooks.claimBottom) sheetHooks.claimBottom = NO_WORKSHEET.claimBottom;
}

}  // namespace console
