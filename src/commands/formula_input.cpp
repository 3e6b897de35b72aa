// Formula input mode (FM): the key loop around the line editor, pointing, and the function menus.
//
// The formula text lives in the line editor's buffer for the whole mode; the worksheet cursor is free to
// move for pointing, so the cell line on row 23 belongs to the editor until the mode ends.
#include "commands/formula_input.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/work_mode.h"
#include "commands/cell_entry.h"
#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/menus.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "formula/compiler.h"
#include "formula/evaluator.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/ref_text.h"
#include "sheet/worksheet.h"
#include "store/dimensions.h"
#include "store/journal.h"
#include "store/tables.h"

namespace formula {

namespace {

const char* const FORMULA_BAR = "..funcs ..tables..mode  ";
const char* const ELEMENT_FORM_BAR = "..cell  ..string";
const char* const INPUT_TITLE = "FORMULA INPUT MODE";
// The arrows are the display characters 24 and 25.
const char* const EDIT_TITLE = " FORMULA EDIT MODE (\x18,\x19 to point)";
const char* const POINT_BAR = "..reltv ..absol ..linrel..colrel..      ..jmp w ";
const char* const POINT_TITLE = "POSITION TO ELEMENT AND PICK REFERENCE MODE";
const char* const FUNCTIONS_BAR = "..math  ..trig  ..data  ..stats ..string..lookup..financ..time  ..misc  ";
const char* const FUNCTIONS_TITLE = "SELECT FUNCTIONS";
const char* const MORE_ITEM = "..(MORE)";

constexpr uint16_t BOTH_RELATIVE = sheet::REF_LINE_RELATIVE | sheet::REF_COL_RELATIVE;
// The editing cursor lands at most this far right of the first character shown after a failed compile.
constexpr int STOP_MARGIN = 30;

// A family menu: items of 8 characters, a 2-character marker and the name. The second marker character
// says what follows the name: "." an opening parenthesis, "*" a block pointed at, "o" a quoted table or
// dimension argument, blank nothing.
struct Family {
    const char* title;
    const char* items;
    const char* more;  // the second page, opened by the (MORE) item
};

const Family FAMILIES[9] = {
    {"MATHEMATICAL FUNCTIONS", "..abs   ..exp   ..int   ..ln    ..log   ..mod   ..round ..sign  ..sqrt  ", nullptr},
    {"TRIGONOMETRIC FUNCTIONS", "..acos  ..asin  ..atan  ..cos   ..sin   ..tan   ", nullptr},
    {"DATA BASE ACCESS FUNCTIONS", ".odb    .odfrst .odnext .odimix ..dimnm ", nullptr},
    {"BLOCK STATISTICS FUNCTIONS", ".*avg   .*cnt   .*max   .*min   .*sum   .*stddv .*var   ", nullptr},
    {"STRING RELATED FUNCTIONS",
     "..subst ..numbr ..str   ..char  ..code  ..long  ..delet ..insrt ..trim  ..(MORE)", "..centr ..right ..scan  "},
    {"LOOKUP FUNCTIONS", "..col   ..lin   ..ncell ..scell ..look  ", nullptr},
    {"FINANCIAL FUNCTIONS", "..irr   ..npv   ..fv    ..paymt ..pv    ", nullptr},
    {"TIME/DATE FUNCTIONS",
     "..bdayn ..bdate ..dayno ..date  . time  . today ..day   ..month ..year  ..(MORE)", "..dates ..dys   ..mos   ..yrs   "},
    {"MISCELLANEOUS FUNCTIONS", "..isund . undef ..if    . rand  . mem   ", nullptr},
};

// The mode's own state while it runs.
struct InputState {
    // The formula cell: the base of every reference typed or picked.
    int line0 = 1;
    int col0 = 1;
    bool editMode = false;
    // What the cell held before its placeholder.
    Handle savedWord = 0;

    void reset() { *this = InputState(); }
};

InputState input;

void showModeMenu() { console::drawMenu(FORMULA_BAR, input.editMode ? EDIT_TITLE : INPUT_TITLE); }

// Edit mode overwrites with the normal cursor, input mode inserts with the large one.
void setMode(bool edit) {
    input.editMode = edit;
    console::setInsertMode(!edit);
}

// While NumLock is on, F7 to F10 are the arrows.
uint8_t arrowOf(uint8_t key) {
    static const uint8_t arrows[4] = {console::K_UP, console::K_DOWN, console::K_LEFT, console::K_RIGHT};
    if (key >= console::K_F7 && key <= console::K_F10 && console::numLockOn())
        return arrows[key - console::K_F7];
    return key;
}

// Keys that move the worksheet cursor and start pointing: Up and Down in both modes, the rest only in
// input mode (edit mode leaves them to the editor).
bool startsPointing(uint8_t key) {
    switch (key) {
        case console::K_UP:
        case console::K_DOWN:
            return true;
        case console::K_RIGHT: case console::K_LEFT: case console::K_HOME: case console::K_END:
        case console::K_PGUP: case console::K_PGDN: case console::K_CTRL_LEFT: case console::K_CTRL_RIGHT:
        case console::K_CTRL_PGUP: case console::K_CTRL_PGDN:
            return !input.editMode;
        default:
            return false;
    }
}

// The printed reference of the cell under the worksheet cursor, owned by the formula cell.
std::string cursorReference(uint16_t relativeBits) {
    sheet::CellRef at{0, int16_t(sheet::cursorLine()), int16_t(sheet::cursorCol())};
    return formatRef(sheet::encodeRef(at, relativeBits, input.line0, input.col0), input.line0, input.col0);
}

[[nodiscard]] bool insert(std::string_view text) { return console::editInsert(text); }

// Control characters arrive as characters but have no place in a formula.
bool controlCharacter() {
    return (console::lastKey() == console::K_CHAR || console::lastKey() == console::K_DIGIT) &&
           (console::lastChar() < ' ' || console::lastChar() == 127);
}

// The function of a family item goes in by name, then what its marker asks for. Esc or a text that
// would grow too long stops after what is in already: a step that fails only ends the insertion.
void insertFunction(std::string_view item) {
    char marker = item[1];
    std::string name(item.substr(2));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!insert(name)) return;
    switch (marker) {
        case '.':
            (void)insert("(");
            break;
        case '*':
            if (insert("(") && pointReference(false) && insert(":") && pointReference(false)) (void)insert(")");
            break;
        case 'o': {
            if (!insert("('")) return;
            if (name == "db") {
                (void)referToTable();
                return;
            }
            console::PromptFields fields;
            if (!console::runPrompt("pick dimension: \"FI", fields)) return;
            if (!insert(fields.text[1].view())) return;
            if (name == "dfrst") {
                (void)insert("')");
            } else if (insert("',") && pointReference(false)) {
                (void)insert(")");
            }
            break;
        }
        default:
            break;
    }
}

// Compiles, stores and evaluates the edit text. On failure the text comes back for mending: edit mode,
// the editing cursor where the compiler stopped, and a beep (after "out of memory" when the compiled
// formula found no room).
bool accept(uint16_t savedFlags) {
    PString<MAX_FORMULA_TEXT> text = console::lineEditor().editBuffer;
    uint16_t flags = savedFlags;
    const CompiledFormula compiled = compileText(text, input.line0, input.col0, flags);
    if (compiled.ok) {
        sheet::nameStep(sheet::cellStepName("formula", input.line0, input.col0));
        // The placeholder went in unrecorded: the step takes the cell from what it held to the
        // placeholder, which the store then finds as before. The nodes exist: it wrote the placeholder.
        const Handle placeholderWord = sheet::cellWord(input.line0, input.col0);
        {
            journal::Pause unrecorded;
            (void)sheet::setCellWord(input.line0, input.col0, input.savedWord);
        }
        (void)sheet::setCellWord(input.line0, input.col0, placeholderWord);
        const sheet::StoreOutcome stored = storeCompiledFormula(input.line0, input.col0, flags, compiled);
        if (stored == sheet::StoreOutcome::STORED) {
            setTableWrites(false);
            evaluateCell(input.line0, input.col0, false);
            return true;
        }
        // The store refuses quietly when memory ran out (as it does a formula too long to store): the
        // user is told, and the text stays for saving or mending.
        if (stored == sheet::StoreOutcome::NO_MEMORY) arena::reportOutOfMemory();
    }
    setMode(true);
    // The text as compiled: one that reads only as text has gained its "@".
    console::setEditText(text.view());
    int length = console::lineEditor().editBuffer.length();
    int stop = compiled.readPosition;
    if (stop < 1) stop = 1;
    if (stop > length + 1) stop = length + 1;
    console::setEditCursor(stop);
    console::setEditScroll(stop - STOP_MARGIN < 1 ? 1 : stop - STOP_MARGIN);
    console::beep();
    return false;
}

}  // namespace

bool pointReference(bool fromTyping) {
    uint16_t shownBits = 0;  // the preview shows both parts absolute
    console::setEditPreview(cursorReference(shownBits));
    console::drawMenu(POINT_BAR, POINT_TITLE);
    bool inserted = false;
    for (;;) {
        console::showEditLine();
        console::getKey();
        uint8_t key = console::lastKey();
        int chosen = -1;
        switch (key) {
            case console::K_ENTER:
            case console::K_F1:
                chosen = BOTH_RELATIVE;
                break;
            case console::K_F2:
                chosen = 0;
                break;
            case console::K_F3:
                chosen = sheet::REF_LINE_RELATIVE;
                break;
            case console::K_F4:
                chosen = sheet::REF_COL_RELATIVE;
                break;
            case console::K_F6:
                (void)sheet::otherWindow();  // with one window it beeps and the formula goes on
                console::setEditPreview(cursorReference(shownBits));
                continue;
            case console::K_ESC:
                break;
            case console::K_CHAR:
            case console::K_DIGIT:
                if (!fromTyping || controlCharacter()) {
                    console::beep();
                    continue;
                }
                console::setEditPreview({});
                inserted = insert(cursorReference(BOTH_RELATIVE));
                if (inserted) console::editKey();
                break;
            case console::K_BACKSPACE:
            case console::K_TAB:
            case console::K_BACKTAB:
            case console::K_INS:
            case console::K_DEL:
                console::beep();
                continue;
            case console::K_REFRESH:
                console::drawMenu(POINT_BAR, POINT_TITLE);
                continue;
            default:
                // F10 is the Right arrow with NumLock on, else the help of pointing.
                if (!sheet::cursorKey() && (key != console::K_F10 || !console::showContextHelp()))
                    console::beep();
                console::setEditPreview(cursorReference(shownBits));
                continue;
        }
        if (chosen >= 0) {
            console::setEditPreview({});
            inserted = insert(cursorReference(uint16_t(chosen)));
        }
        break;
    }
    console::setEditPreview({});
    console::showEditLine();
    return inserted;
}

void selectFunction() {
    uint8_t key = console::chooseFromMenu(FUNCTIONS_BAR, FUNCTIONS_TITLE);
    if (key < console::K_F1 || key > console::K_F9) return;
    const Family& family = FAMILIES[key - console::K_F1];
    std::string_view items = family.items;
    for (;;) {
        uint8_t k = console::chooseFromMenu(items, family.title);
        if (k < console::K_F1 || k > console::K_F10) return;
        std::string_view item = items.substr(size_t(8 * (k - console::K_F1)), 8);
        if (item == MORE_ITEM && family.more) {
            items = family.more;
            continue;
        }
        insertFunction(item);
        return;
    }
}

namespace {

std::string_view trimmedField(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return text::trimRightView(s);
}

enum class ElementForm { CELL, STRING, NONE };

// How the element of a dimension goes into the reference: a pointed cell that holds its name, or its
// name as a string. A typed character or digit chooses the cell; Esc chooses nothing.
ElementForm askElementForm(std::string_view dimensionName) {
    std::string title = "enter element from dimension " + std::string(dimensionName) + " as:";
    for (;;) {
        console::drawMenu(ELEMENT_FORM_BAR, title);
        console::showEditLine();
        console::getKey();
        switch (console::lastKey()) {
            case console::K_F1:
            case console::K_CHAR:
            case console::K_DIGIT:
                return ElementForm::CELL;
            case console::K_F2:
                return ElementForm::STRING;
            case console::K_ESC:
                return ElementForm::NONE;
            case console::K_REFRESH:
                break;
            case console::K_F10:
                if (!console::showContextHelp()) console::beep();
                break;
            default:
                console::beep();
                break;
        }
    }
}

// An element of the dimension picked from its list, quoted; false on Esc or an empty answer.
[[nodiscard]] bool insertPickedElement(std::string_view dimensionName) {
    // The element list shows the dimension that was loaded last.
    dimensions::Dimension dim;
    if (!dimensions::loadDimension(dimensionName, dim)) return false;
    console::PromptFields fields;
    if (!console::runPrompt("pick element: \"Fx", fields)) return false;
    std::string_view element = trimmedField(fields.text[1].view());
    if (element.empty()) return false;
    return insert("'") && insert(element) && insert("'");
}

}  // namespace

bool referToTable() {
    console::PromptFields fields;
    if (!console::runPrompt("refer to table: \"FD", fields)) return false;
    std::string name(trimmedField(fields.text[1].view()));
    if (name.empty() || !tables::openTable(name)) return false;
    const tables::TableRecord& t = *tables::currentTable();
    if (!insert(name) || !insert("',")) return false;
    for (int d = 0; d < t.dimCount; ++d) {
        // Pointing and the prompts may open other things; the names are taken first.
        PString<8> dimensionName = dimensions::header(t.dims[d]).name;
        bool last = d == t.dimCount - 1;
        switch (askElementForm(dimensionName.view())) {
            case ElementForm::CELL:
                if (!pointReference(false)) return false;
                break;
            case ElementForm::STRING:
                if (!insertPickedElement(dimensionName.view())) return false;
                break;
            case ElementForm::NONE:
                return false;
        }
        if (!insert(last ? ")" : ",")) return false;
    }
    return true;
}

void resetFormulaInput() { input.reset(); }

bool formulaInputMode() {
    if (shell::workMode() == shell::TABLE_VIEW) {
        console::beep();
        return false;
    }
    // A value still being typed into a cell is stored first, as before any other command on it.
    if (!sheet::commitEdit()) return false;
    sheet::forgetEdit();

    input.line0 = sheet::cursorLine();
    input.col0 = sheet::cursorCol();
    PString<255> source;
    (void)sheet::formulaSourceAt(input.line0, input.col0, source);  // empty for a cell without a formula
    input.savedWord = sheet::cellWord(input.line0, input.col0);
    const uint16_t savedFlags = sheet::cellKind(input.line0, input.col0).flags;
    const bool savedChanged = sheet::header().changed;
    const bool savedRecalc = sheet::header().recalcNeeded;
    const bool savedOrder = sheet::header().orderDirty;
    const bool savedInsert = console::lineEditor().insertMode;
    // The cell line belongs to the editor until the mode ends, however it ends.
    struct BottomRows {
        bool saved = sheet::display().promptOwnsBottom;
        ~BottomRows() { sheet::setPromptOwnsBottom(saved); }
    } bottomRows;

    // The cell reserves its place with "#" characters while the formula is edited.
    PString<72> placeholder;
    text::fillBlanks(placeholder, sheet::columnWidth(input.col0));
    for (int i = 1; i <= placeholder.length(); ++i) placeholder.set(i, '#');
    // The placeholder only marks the cell; without room it shows as before. It is no change of the
    // user's: no step holds it, so that leaving the mode leaves none.
    {
        journal::Pause unrecorded;
        (void)sheet::storeTextAt(input.line0, input.col0, placeholder.view());
    }
    sheet::setPromptOwnsBottom(true);
    sheet::redisplayWorksheet();

    console::setEditText(source.view());
    console::resetLongEditor();
    console::setEditPreview({});
    setMode(!source.empty());

    bool stored = false;
    bool keyPending = false;
    for (;;) {
        if (!input.editMode) console::setInsertMode(true);
        showModeMenu();
        console::showEditLine();
        if (!keyPending) console::getKey();
        keyPending = false;
        uint8_t key = arrowOf(console::lastKey());
        if (startsPointing(key)) {
            if (sheet::cursorKey()) {
                // Esc or a reference that did not fit leaves the text as it was.
                (void)pointReference(true);
            } else {
                // End followed by a key that moves nothing: that key counts on its own.
                console::beep();
                keyPending = true;
            }
            continue;
        }
        if (key == console::K_REFRESH) continue;
        if (controlCharacter()) {
            console::beep();
            continue;
        }
        if (console::editKey()) continue;
        bool done = false;
        switch (key) {
            case console::K_ENTER:
                done = stored = accept(savedFlags);
                break;
            case console::K_ESC:
                // The cell's nodes exist when it held a word; an empty cell needs none.
                {
                    journal::Pause unrecorded;
                    (void)sheet::setCellWord(input.line0, input.col0, input.savedWord);
                }
                sheet::setChanged(savedChanged);
                sheet::setRecalcNeeded(savedRecalc);
                sheet::setOrderDirty(savedOrder);
                done = true;
                break;
            case console::K_F1:
                selectFunction();
                break;
            case console::K_F2:
                // Esc or a text grown too long stops after what is in already.
                if (insert("db('")) (void)referToTable();
                break;
            case console::K_F3:
                setMode(!input.editMode);
                break;
            case console::K_F10:
                // The help of the formula editor; the editor's screen comes back as it was.
                if (!console::showContextHelp()) console::beep();
                break;
            default:
                console::beep();
                break;
        }
        if (done) break;
    }

    console::setEditPreview({});
    console::setEditText({});
    console::resetEditor();
    console::setInsertMode(savedInsert);
    console::setCursorShape(false);
    sheet::forgetEdit();
    sheet::setPromptOwnsBottom(bottomRows.saved);
    sheet::goTo(input.line0, input.col0);
    sheet::redisplayWorksheet();
    return stored;
}

}  // namespace formula
