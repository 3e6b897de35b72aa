// Macro commands (MA): the command table and what each command of the macro language does.
#include <string>
#include <string_view>
#include <utility>

#include "backend/keys.h"
#include "base/cell_flags.h"
#include "base/pstring.h"
#include "base/values.h"
#include "commands/display.h"
#include "commands/worksheet_file_commands.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/pick_list.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "files/file_rec.h"
#include "formula/evaluator.h"
#include "macro/macro_internal.h"
#include "sheet/cell_values.h"
#include "sheet/worksheet.h"
#include "store/dimensions.h"

namespace macro {
namespace {

// Runs one line of a running macro: runCommand takes the word right of the current position, finds
// it in the sorted table by halving and calls the function beside it. The commands share the
// interpreter's state and one cell register, which the sheet's load calls overwrite, so a value is
// copied into an Operand before another cell is read. A command that succeeds has settled what
// comes next, through moveNext, jumpTo or startKeys; one that returns false has already ended the
// macro. EXEC and END keep their return positions in a stack here, and up to three text files stay
// open from one command to the next.
struct CallPosition {
    int line;
    int col;
};
// EXEC's returns: where each END goes back to.
struct CallStack {
    // callDepth is both the number of entries in use and the index of the next free one: EXEC
    // writes and then counts up, END counts down and then reads.
    CallPosition callStack[MAX_CALL_DEPTH];
    int callDepth = 0;
};
// A macro can end with calls still pending, so callDepthReset empties the stack at the next start;
// otherwise an END there would go back into the earlier macro.
CallStack calls;

// Lines and cols count from 1, so 0 and negative numbers are outside just as positions past the
// sheet's size are.
bool insideWorksheet(int line, int col) {
    return line >= 1 && line <= sheet::header().lineCount && col >= 1 && col <= sheet::header().colCount;
}

// "ON" / "OFF" in operand 2: the flag changes, other texts leave it alone.
void switchFlag(bool& flag) {
    std::string text = operandText(2);
    if (text == "ON") flag = true;
    else if (text == "OFF") flag = false;
}

// Fetches operand k as a number. The message is the caller's choice, and value stays untouched
// when the operand is a text or cannot be read.
bool numberOperand(int k, double& value, std::string_view message) {
    Operand op;
    if (!readOperand(k, op)) return false;
    if (op.isText) return macroError(message);
    value = op.number;
    return true;
}

// A line and col given as numbers in operands k and k + 1.
bool positionOperands(int k, int& line, int& col) {
    double l = 0, c = 0;
    if (!numberOperand(k, l, "number expected ") || !numberOperand(k + 1, c, "number expected ")) return false;
    // The conversion comes before the range check, so the check sees the very numbers the caller
    // will use to address a cell.
    line = values::toInt16(l);
    col = values::toInt16(c);
    if (!insideWorksheet(line, col)) return macroError("reference outside worksheet");
    return true;
}

// A destination is a variable or a label: a literal or the cursor cell ("*") is none.
bool destinationOperand(int k, Operand& op) {
    if (!readOperand(k, op)) return false;
    // A variable or label that passes also carries its present value in op, which ADD, INCR and
    // the comparisons then use.
    if (op.kind == OperandKind::LITERAL || (op.kind == OperandKind::CELL && !op.label))
        return macroError("bad variable");
    return true;
}

bool cmdNoop() {
    moveNext();
    return true;
}

// Operand 2 is both addend and target. With %1 holding 5 and 2.5 in operand 3, storeValue gets the
// variable %1 and the number 7.5.
bool cmdAdd() {
    Operand destination, value;
    if (!destinationOperand(2, destination) || !readOperand(3, value)) return false;
    if (destination.isText || value.isText) return macroError("number expected");
    Operand sum = value;
    sum.number = destination.number + value.number;
    if (!storeValue(destination, sum)) return false;
    moveNext();
    return true;
}

bool cmdIncr() {
    Operand destination;
    if (!destinationOperand(2, destination)) return false;
    if (destination.isText) return macroError("number expected");
    // The copy brings isText = false along, which storeValue compares with the type of the target.
    Operand next = destination;
    next.number = destination.number + 1.0;
    if (!storeValue(destination, next)) return false;
    moveNext();
    return true;
}

bool cmdSet() {
    Operand destination, value;
    if (!destinationOperand(2, destination) || !readOperand(3, value)) return false;
    // No type check is needed here: storeValue refuses a number for a text target and the reverse,
    // and has then ended the macro.
    if (!storeValue(destination, value)) return false;
    moveNext();
    return true;
}

bool cmdGet() {
    Operand destination;
    int line = 0, col = 0;
    if (!destinationOperand(2, destination) || !positionOperands(3, line, col)) return false;
    Operand value;
    value.kind = OperandKind::CELL;
    const sheet::CellValue cell = sheet::cellValue(line, col);
    value.isText = cell.isText();
    if (value.isText) value.text = cell.text.str();
    else value.number = cell.number;
    if (!storeValue(destination, value)) return false;
    moveNext();
    return true;
}

bool cmdPut() {
    Operand value;
    int line = 0, col = 0;
    if (!readOperand(2, value) || !positionOperands(3, line, col)) return false;
    Operand destination;
    // The target is given by numbers, so a CELL operand is built by hand; storeValue then applies
    // the same checks as for a label, and the cell must already be of the value's type.
    destination.kind = OperandKind::CELL;
    destination.line = line;
    destination.col = col;
    if (!storeValue(destination, value)) return false;
    moveNext();
    return true;
}

bool cmdGoto() {
    int line = 0, col = 0;
    if (!readLabel(2, line, col)) return false;
    // The label's own cell becomes the position, so the next command word is read one col to its
    // right.
    jumpTo(line, col);
    return true;
}

bool cmdExec() {
    int line = 0, col = 0;
    if (!readLabel(2, line, col)) return false;
    // With 20 calls pending the array is full and a further push would write past its end.
    if (calls.callDepth >= MAX_CALL_DEPTH) return macroError("nesting exceeds 20");
    // The return goes to the next line: after a menu choice, the line after MEND.
    const InterpreterState& in = interpreter();
    int next = in.pendingLineSet ? in.pendingLine : in.macroLine + 1;
    calls.callStack[calls.callDepth++] = CallPosition{next, in.macroCol};
    jumpTo(line, col);
    return true;
}

// With no call pending END finishes the macro, and the false it returns is no error. Otherwise the
// saved position is restored with its col, since the called lines may stand in another col than
// the caller.
bool cmdEnd() {
    if (calls.callDepth == 0) {
        endMacro();
        return false;
    }
    --calls.callDepth;
    jumpTo(calls.callStack[calls.callDepth].line, calls.callStack[calls.callDepth].col);
    return true;
}

// Operand 3 stands on the left of the relation and operand 2 on the right: with 5 in operand 2 and
// 7 in operand 3, IFGT jumps and IFLT does not. Operand 2 must be a variable or a label, so a
// constant can only stand in operand 3.
bool compareOperands(values::Relation relation) {
    Operand a, b;
    if (!destinationOperand(2, a) || !readOperand(3, b)) return false;
    if (a.isText != b.isText) return macroError("mixed types ");
    bool holds;
    if (a.isText) {
        // Trailing blanks do not count, so "AB  " equals "AB". Only the views are shortened; the
        // operands keep their texts.
        std::string_view x = b.text, y = a.text;
        while (!x.empty() && x.back() == ' ') x.remove_suffix(1);
        while (!y.empty() && y.back() == ' ') y.remove_suffix(1);
        int order = text::plainCompare(x, y);
        switch (relation) {
            case values::Relation::EQ: holds = order == 0; break;
            case values::Relation::NE: holds = order != 0; break;
            case values::Relation::GT: holds = order > 0; break;
            case values::Relation::LT: holds = order < 0; break;
            case values::Relation::GE: holds = order >= 0; break;
            // LE is the one relation left; as the default it makes sure that holds is set on every
            // path.
            default: holds = order <= 0; break;
        }
    } else {
        holds = values::compare(b.number, a.number, relation);
    }
    if (!holds) {
        moveNext();
        return true;
    }
    int line = 0, col = 0;
    // Operand 4 is read only when the relation holds, so a comparison that fails never looks its
    // label up.
    if (!readLabel(4, line, col)) return false;
    jumpTo(line, col);
    return true;
}

bool cmdIfeq() { return compareOperands(values::Relation::EQ); }
bool cmdIfne() { return compareOperands(values::Relation::NE); }
bool cmdIfgt() { return compareOperands(values::Relation::GT); }
bool cmdIflt() { return compareOperands(values::Relation::LT); }
bool cmdIfge() { return compareOperands(values::Relation::GE); }
bool cmdIfle() { return compareOperands(values::Relation::LE); }

bool cmdBord() {
    bool wasOn = writableState().displayOn;
    switchFlag(writableState().displayOn);
    // holdDisplay takes the opposite sense of displayOn. With an operand other than ON or OFF it
    // gets the unchanged state once more.
    sheet::holdDisplay(!writableState().displayOn);
    // What changed while the display was off is drawn in one go.
    if (!wasOn && writableState().displayOn) sheet::redisplayWorksheet();
    moveNext();
    return true;
}
bool cmdErr() {
    // The setting sits behind a getter and a setter, so switchFlag works on a local copy, which is
    // written back even when it did not change.
    bool on = console::messagesOn();
    switchFlag(on);
    console::setMessagesOn(on);
    moveNext();
    return true;
}
bool cmdInca() {
    bool on = sheet::loadRecalc();
    switchFlag(on);
    sheet::setLoadRecalc(on);
    moveNext();
    return true;
}
bool cmdIntr() {
    switchFlag(interpreter().interruptOn);
    moveNext();
    return true;
}
// pauseQuestion asks nothing while INTR is off, so stepping has an effect only when interrupts are
// on.
bool cmdStep() {
    switchFlag(interpreter().stepOn);
    moveNext();
    return true;
}

bool cmdEmsg() {
    std::string text = trailingText(2);
    bool wasOn = console::messagesOn();
    console::setMessagesOn(true);
    // The macro's own message, not a failure: a headless run writes it and goes on, its status kept.
    console::showReport(text, false);
    console::setMessagesOn(wasOn);
    moveNext();
    return true;
}

bool cmdResc() {
    sheet::redisplayWorksheet();
    moveNext();
    return true;
}

bool cmdKeys() {
    Operand op;
    std::string text = operandText(2);
    bool fromValue = (!text.empty() && text[0] == '.') ||
                     (text.size() >= 2 && text[0] == '%' && text[1] >= 'A' && text[1] <= 'C');
    if (fromValue) {
        if (!readOperand(2, op)) return false;
        if (!op.isText) {
            // A labelled number is typed as it is shown.
            op.text = sheet::shownCell(op.line, op.col).text.str();
            while (!op.text.empty() && op.text.front() == ' ') op.text.erase(op.text.begin());
        }
        startKeys(op.text, true, {});
        return true;
    }
    std::string keys;
    if (!keyStringOperand(2, keys)) return false;
    startKeys(keys, false, {});
    return true;
}

bool cmdJump() {
    std::string label = operandText(2);
    if (label.empty() || label[0] != '.') return macroError("bad label");
    std::string keys;
    if (!keyStringOperand(3, keys)) return false;
    startKeys(keys, false, std::string_view(label).substr(1));
    return true;
}

bool cmdCalc() {
    if (sheet::display().promptOwnsBottom) return macroError("no calc in command");
    int line1 = 0, col1 = 0, line2 = 0, col2 = 0;
    if (!readLabel(2, line1, col1)) return false;
    if (operandText(3).empty()) {
        line2 = line1;
        col2 = col1;
    } else if (!readLabel(3, line2, col2)) {
        return false;
    }
    ++col1;
    ++col2;
    if (line1 > line2) std::swap(line1, line2);
    if (col1 > col2) std::swap(col1, col2);
    if (col2 > sheet::header().colCount) col2 = sheet::header().colCount;
    for (int line = line1; line <= line2; ++line) {
        for (int col = col1; col <= col2; ++col) {
            if (sheet::cellKind(line, col).flags & cell_flags::FORMULA)
                formula::evaluateCell(line, col, false);
        }
    }
    interpreter().redisplayNeeded = true;
    moveNext();
    return true;
}

// ---- Prompts and menus that the user answers.

bool cmdInput(bool number) {
    Operand destination;
    if (!destinationOperand(2, destination)) return false;
    if (destination.isText == number) return macroError("mixed types ");
    std::string prompt = trailingText(3);
    writableState().menuRedraw = true;
    console::videoOff();
    console::writeLine(prompt, console::A_BRIGHT, console::titleRow());
    console::writeLine("", console::A_NORMAL, console::barRow());
    console::videoOn();
    console::setEditText({});
    console::resetEditor();
    console::setEditPreview({});
    console::showEditLine();
    for (;;) {
        console::readRawKey();
        if (console::lastKey() == console::K_ENTER) {
            Operand value;
            if (number) {
                double v = 0;
                if (!sheet::readNumber(console::lineEditor().editBuffer.view(), v)) {
                    console::beep();
                    continue;
                }
                value.isText = false;
                value.number = v;
            } else {
                value.isText = true;
                value.text = console::lineEditor().editBuffer.str();
            }
            if (!storeValue(destination, value)) return false;
            clearBottom();
            break;
        }
        if (console::lastKey() == console::K_ESC) {
            if (!escapeAtPrompt()) return false;
            console::writeLine(prompt, console::A_BRIGHT, console::titleRow());  // the question took the prompt's row
            console::showEditLine();
            continue;
        }
        if (console::editKey()) {
            console::showEditLine();
            continue;
        }
        console::beep();
    }
    moveNext();
    return true;
}

bool cmdInpn() { return cmdInput(true); }
bool cmdInps() { return cmdInput(false); }

bool cmdMenu() {
    std::string title = trailingText(2);
    std::string bar;
    int itemLines[11] = {};
    int count = 0;
    int mendLine = 0;
    for (int k = 1;; ++k) {
        int line = interpreter().macroLine + k;
        if (k > 11 || line > sheet::header().lineCount) return macroError("no MEND for MENU macro ");
        std::string command;
        if (insideWorksheet(line, interpreter().macroCol + 1)) {
            const sheet::CellValue cell = sheet::cellValue(line, interpreter().macroCol + 1);
            if (cell.isText()) command = cell.text.str();
        }
        if (command == "MEND") {
            mendLine = line;
            break;
        }
        if (k > 10) return macroError("no MEND for MENU macro ");
        std::string label;
        if (insideWorksheet(line, interpreter().macroCol)) {
            const sheet::CellValue cell = sheet::cellValue(line, interpreter().macroCol);
            if (cell.isText()) label = cell.text.str();
        }
        label.resize(6, ' ');
        bar += "..";
        bar += label;
        itemLines[k] = line;
        count = k;
    }
    writableState().menuRedraw = true;
    console::videoOff();
    console::writeLine(title, console::A_BRIGHT, console::titleRow());
    console::drawBar(bar);
    console::videoOn();
    for (;;) {
        console::readRawKey();
        if (console::lastKey() >= console::K_F1 && console::lastKey() <= console::K_F10) {
            int k = console::lastKey() - console::K_F1 + 1;
            if (k <= count && bar.compare(size_t(k - 1) * 8 + 2, 6, "      ") != 0) {
                jumpTo(itemLines[k], interpreter().macroCol);
                setPendingLine(mendLine + 1);
                clearBottom();
                return true;
            }
        } else if (console::lastKey() == console::K_ESC) {
            if (!escapeAtPrompt()) return false;
            console::writeLine(title, console::A_BRIGHT, console::titleRow());  // the question took the title's row
            continue;
        }
        console::beep();
    }
}

// The user picks an element of the named dimension; the macro waits until one is taken.
bool cmdPick() {
    Operand destination, dimension;
    if (!destinationOperand(2, destination) || !readOperand(3, dimension)) return false;
    if (!destination.isText || !dimension.isText) return macroError("string expected");
    dimensions::Dimension d;
    // The load has said what is wrong with the dimension.
    if (!dimensions::loadDimension(dimension.text, d)) return macroError(" ");
    if (dimensions::elementCount(d) == 0) {
        endMacro();
        return false;
    }
    writableState().menuRedraw = true;
    Operand value;
    for (;;) {
        console::PromptFields fields;
        // Esc cancels the pick as it leaves INPN and MENU: through the continue question.
        if (!console::runPrompt("pick element: \"Fx", fields, console::KeySource::KEYBOARD)) {
            if (!escapeAtPrompt()) return false;
            continue;
        }
        // The list shows the elements in their order, names cut to 40 characters: the place in the
        // list is the element's number.
        int e = console::findPickItem(fields.text[1].view());
        if (e == 0) e = dimensions::elementNumber(d, fields.text[1].view());
        if (e == 0) continue;
        value.text = std::string(dimensions::elementName(d, e));
        break;
    }
    if (!storeValue(destination, value)) return false;
    clearBottom();
    moveNext();
    return true;
}

// ---- Text files.

bool fileOperand(int& index) {
    std::string name = operandText(2);
    if (name == "F1" || name == "F2" || name == "F3") {
        // "F2" gives 2. macroFiles has one entry more than there are files, so the digit serves
        // directly as the index and entry 0 stays unused.
        index = name[1] - '0';
        return true;
    }
    return macroError("bad file name");
}

bool nameAndExtension(std::string& name, std::string& ext) {
    Operand n, e;
    if (!readOperand(3, n) || !readOperand(4, e)) return false;
    if (!n.isText || !e.isText) return macroError("string expected");
    name = n.text;
    // No extension means a name without a dot.
    ext = e.text.empty() ? std::string() : "." + e.text;
    return true;
}

bool cmdOrea() {
    int f = 0;
    if (!fileOperand(f)) return false;
    MacroFile& file = interpreter().macroFiles[f];
    if (file.state != FileState::CLOSED) return macroError("file already open");
    std::string name, ext;
    if (!nameAndExtension(name, ext)) return false;
    // A file that cannot be opened does not stop the macro: it continues at the label in operand
    // 5, which is read only in this case, and the file stays CLOSED.
    if (!files::openRead(file.rec, name, ext, false)) {
        int line = 0, col = 0;
        if (!readLabel(5, line, col)) return false;
        jumpTo(line, col);
        return true;
    }
    file.state = FileState::INPUT;
    moveNext();
    return true;
}

// OWRT and OEXT write through the file layer's safe save: the file is replaced when it is closed.
bool openOutput(bool extend) {
    int f = 0;
    if (!fileOperand(f)) return false;
    MacroFile& file = interpreter().macroFiles[f];
    if (file.state != FileState::CLOSED) return macroError("file already open");
    std::string name, ext;
    if (!nameAndExtension(name, ext)) return false;
    std::string old;
    if (extend) {
        files::FileRec reader;
        files::OpenResult found = files::openRead(reader, name, ext, false);
        if (found && !found.foundBySearch) {
            uint8_t b = 0;
            while (files::readBytes(reader, &b, 1)) old.push_back(char(b));
            // The end-of-file mark is written again when the file is closed.
            if (!old.empty() && old.back() == '\x1A') old.pop_back();
        }
        files::closeRead(reader);
    }
    // A file that is there is asked about as a save asks ("update file"): a macro's question answers
    // yes by itself, but a headless run answers by its own rule and must not see a file replaced unasked.
    if (!files::openWrite(file.rec, name, ext, true)) return macroError(" ");
    // Up to three macro files and a worksheet save may be written at once: each gets a backup name of
    // its own from the file layer, which never takes a name already there.
    if (!old.empty()) files::writeBytes(file.rec, old.data(), int(old.size()));
    files::flush(file.rec);
    if (file.rec.failed) {
        files::abandonWrite(file.rec);
        return macroError(" ");
    }
    file.state = FileState::OUTPUT;
    watchOutput(f);
    moveNext();
    return true;
}

bool cmdOwrt() { return openOutput(false); }
bool cmdOext() { return openOutput(true); }

bool cmdClos() {
    int f = 0;
    if (!fileOperand(f)) return false;
    MacroFile& file = interpreter().macroFiles[f];
    FileState state = file.state;
    // Set before the commit, so the file number is free again even when the commit fails. Closing
    // a file that is not open just moves on.
    file.state = FileState::CLOSED;
    if (state == FileState::INPUT) files::closeRead(file.rec);
    if (state == FileState::OUTPUT) {
        // Taken off the watch before the end mark and the commit, so that a signal does not finish
        // the same file a second time.
        unwatchOutput(f);
        files::writeEndOfFile(file.rec);
        if (!files::commitWrite(file.rec)) return macroError(" ");
    }
    moveNext();
    return true;
}

// The file of operand 2, which must be open in the given way.
bool openFile(int& f, FileState wanted, const char* refusal) {
    if (!fileOperand(f)) return false;
    if (interpreter().macroFiles[f].state != wanted) return macroError(refusal);
    return true;
}
bool outputFile(int& f) { return openFile(f, FileState::OUTPUT, "not open for output"); }

// Each write goes to the file at once, so that a signal ending the program finds it there. A file that
// failed (the error was shown) can take nothing more: it is dropped, and the file it was to replace
// keeps its old contents.
bool flushOutput(int f) {
    MacroFile& file = interpreter().macroFiles[f];
    files::flush(file.rec);
    if (!file.rec.failed) return true;
    unwatchOutput(f);
    files::abandonWrite(file.rec);
    file.state = FileState::CLOSED;
    return false;
}

bool cmdPage() {
    int f = 0;
    if (!outputFile(f)) return false;
    files::writeFormFeed(interpreter().macroFiles[f].rec);
    if (!flushOutput(f)) return macroError(" ");
    moveNext();
    return true;
}

// The common end of WRT and WRTX, which differ in how they find the first col. The line is
// rendered up to the last col and to at most LONG_LINE characters.
bool writeLineFrom(int f, int line, int col) {
    std::string text;
    sheet::lineText(line, col, sheet::header().colCount, files::LONG_LINE, text);
    files::writeLongLine(interpreter().macroFiles[f].rec, text);
    if (!flushOutput(f)) return macroError(" ");
    moveNext();
    return true;
}

bool cmdWrt() {
    int f = 0, line = 0, col = 0;
    if (!outputFile(f) || !readLabel(3, line, col)) return false;
    // The text begins right of the label, and a label in the last col has no cell there.
    if (!insideWorksheet(line, col + 1)) return macroError("reference outside worksheet");
    return writeLineFrom(f, line, col + 1);
}

bool cmdWrtx() {
    int f = 0, line = 0, col = 0;
    if (!outputFile(f) || !positionOperands(3, line, col)) return false;
    return writeLineFrom(f, line, col);
}

// Reads a line into the cells from (line, col) on, a piece of each col's width per cell; at the end
// of the file continues at the label of operand eofOperand.
bool readLineInto(int f, int line, int col, int eofOperand) {
    std::string text;
    if (!files::readTextLine(interpreter().macroFiles[f].rec, text)) {
        int l = 0, c = 0;
        if (!readLabel(eofOperand, l, c)) return false;
        jumpTo(l, c);
        return true;
    }
    size_t pos = 0;
    for (int c = col; c <= sheet::header().colCount; ++c) {
        size_t width = size_t(sheet::columnWidth(c));
        std::string piece = pos < text.size() ? text.substr(pos, width) : std::string();
        pos += width;
        const sheet::CellKind cell = sheet::cellKind(line, c);
        if (cell.stored && !(cell.flags & cell_flags::INPUT)) continue;
        // A new cell starts as a number in its col's format, as typing into it does.
        uint16_t flags = cell.stored ? cell.flags : uint16_t(cell_flags::INPUT | sheet::columnFormat(c));
        // A cell that refuses the piece keeps its content.
        (void)sheet::storeTypedText(line, c, piece, true, flags);
    }
    interpreter().redisplayNeeded = true;
    moveNext();
    return true;
}

bool inputFile(int& f) { return openFile(f, FileState::INPUT, "not open for input"); }

bool cmdRea() {
    int f = 0;
    if (!inputFile(f)) return false;
    // The destination is a labelled cell; a variable cannot take a line of cells.
    int line = 0, col = 0;
    if (!readLabel(3, line, col)) return false;
    if (!insideWorksheet(line, col + 1)) return macroError("reference outside worksheet");
    return readLineInto(f, line, col + 1, 4);
}

bool cmdReax() {
    int f = 0, line = 0, col = 0;
    if (!inputFile(f) || !positionOperands(3, line, col)) return false;
    return readLineInto(f, line, col, 5);
}

// ---- The command table, sorted by the blank-padded word.

struct Command {
    char word[5];
    bool (*run)();
};

// A new command has to go in at its place in the order. A blank sorts before the letters, so "REA
// " stands before "REAX".
constexpr Command COMMANDS[] = {
    {"ADD ", cmdAdd},   {"BORD", cmdBord}, {"CALC", cmdCalc}, {"CLOS", cmdClos}, {"EMSG", cmdEmsg},
    {"END ", cmdEnd},   {"ERR ", cmdErr},  {"EXEC", cmdExec}, {"GET ", cmdGet},  {"GOTO", cmdGoto},
    {"IFEQ", cmdIfeq},  {"IFGE", cmdIfge}, {"IFGT", cmdIfgt}, {"IFLE", cmdIfle}, {"IFLT", cmdIflt},
    {"IFNE", cmdIfne},  {"INCA", cmdInca}, {"INCR", cmdIncr}, {"INPN", cmdInpn}, {"INPS", cmdInps},
    {"INTR", cmdIntr},  {"JUMP", cmdJump}, {"KEYS", cmdKeys}, {"MENU", cmdMenu}, {"NOOP", cmdNoop},
    {"OEXT", cmdOext},  {"OREA", cmdOrea}, {"OWRT", cmdOwrt}, {"PAGE", cmdPage}, {"PICK", cmdPick},
    {"PUT ", cmdPut},   {"REA ", cmdRea},  {"REAX", cmdReax}, {"RESC", cmdResc}, {"SET ", cmdSet},
    {"STEP", cmdStep},  {"WRT ", cmdWrt},  {"WRTX", cmdWrtx},
};
constexpr int COMMAND_COUNT = int(sizeof COMMANDS / sizeof COMMANDS[0]);

// constexpr, so that the compile-time check of the table and the search at run time use one and
// the same order.
constexpr int compareWords(const char* a, const char* b) {
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i]) return (unsigned char)a[i] < (unsigned char)b[i] ? -1 : 1;
    return 0;
}
// Equal neighbours fail too, so a word cannot be in the table twice.
constexpr bool commandsSorted() {
    for (int i = 1; i < COMMAND_COUNT; ++i)
        if (compareWords(COMMANDS[i - 1].word, COMMANDS[i].word) >= 0) return false;
    return true;
}
static_assert(commandsSorted(), "the halving search needs the command words in ascending order");

const Command* findCommand(const char* word) {
    // Both bounds are inclusive. With 38 commands, GOTO is found by way of INPN, GET, IFLE and
    // IFEQ at the fifth comparison.
    int low = 0, high = COMMAND_COUNT - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        int order = compareWords(COMMANDS[middle].word, word);
        if (order == 0) return &COMMANDS[middle];
        if (order < 0) low = middle + 1;
        else high = middle - 1;
    }
    return nullptr;
}
}  // namespace

void callDepthReset() { calls = CallStack{}; }

bool runCommand() {
    const InterpreterState& in = interpreter();
    // A macro that runs past the last line without an END is stopped here, and so is one whose
    // command col would lie beyond the last col.
    if (!insideWorksheet(in.macroLine, in.macroCol + 1) || in.macroCol < 1)
        return macroError("reference outside worksheet");
    std::string text = operandText(1);
    // Tested before the copy, as word has room for four characters. An empty cell or a number
    // gives an empty text and so four blanks, which match no command.
    if (text.size() > 4) return macroError("invalid operation in macro");
    char word[5] = "    ";
    for (size_t i = 0; i < text.size(); ++i) word[i] = text[i];
    const Command* command = findCommand(word);
    if (command == nullptr) return macroError("invalid operation in macro");
    return command->run();
}

}  // namespace macro
