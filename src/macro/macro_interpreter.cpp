// Macro interpreter (MA): starting a macro, handing out its keys, reading operands, errors and the end
// of a macro.
#include "macro/macro_internal.h"

#include <cstdio>

#include "backend/keys.h"
#include "base/cell_flags.h"
#include "base/pstring.h"
#include "base/work_mode.h"
#include "commands/display.h"
#include "console/keyboard.h"
#include "console/messages.h"
#include "console/screen.h"
#include "files/file_rec.h"
#include "files/temporary_file.h"
#include "macro/key_letters.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/worksheet.h"

namespace macro {

namespace {

// Drives a running macro on demand: nextMacroKey runs command lines until one of them starts a key
// string, hands out its keys one per call and returns to running lines when they are used up. The
// loop and the commands work on this one state, and macroRunning decides whether the loop goes on.
// Errors meet in macroError, which names the line and has finishMacro release the display and
// clear the flags for keys and the pending line. Variables and open files outlast the end of a
// macro, so the next one finds them as they were.
InterpreterState st;

// The program reset (a fresh start, the end of a test) drops the files macros left open: one open for
// output is not committed and the file it was to replace keeps its old contents. The program's own exits
// commit them first (leaveWorksheet).
void closeFiles() {
    for (int f = 1; f <= MACRO_FILES; ++f) {
        MacroFile& file = st.macroFiles[f];
        if (file.state == FileState::INPUT) files::closeRead(file.rec);
        if (file.state == FileState::OUTPUT) {
            // The watch goes first, so that a signal cannot commit a file that is being dropped.
            unwatchOutput(f);
            files::abandonWrite(file.rec);
        }
        file.state = FileState::CLOSED;
    }
}

// The files open for output get their end mark and replace what they were opened over, as CLOS does.
void commitOutputFiles() {
    for (int f = 1; f <= MACRO_FILES; ++f) {
        MacroFile& file = st.macroFiles[f];
        if (file.state != FileState::OUTPUT) continue;
        // Marked closed before the commit is tried, so a file whose commit fails is not committed
        // again.
        file.state = FileState::CLOSED;
        unwatchOutput(f);
        files::writeEndOfFile(file.rec);
        (void)files::commitWrite(file.rec);  // a failure was shown and the old file kept
    }
}

// Produces a typed character as the keyboard would: digits as K_DIGIT.
void produceChar(uint8_t c) {
    console::setKey((c >= '0' && c <= '9') ? console::K_DIGIT : console::K_CHAR, c);
}

// Takes characters of keyText until one makes a key (true, in lastKey/lastChar) or the text is used up
// (false, the macro moved on) or the macro stopped (false, macroRunning cleared).
bool nextKeyOfText() {
    // Positions count from 1, so the text is used up once keyPos passes its length. The text
    // 'it''s' types i, t, one quote and s: the pair at positions 4 and 5 makes a character, and
    // the quote at 7 ends the quoting.
    while (st.keyPos <= st.keyText.length()) {
        uint8_t c = st.keyText.at(st.keyPos);
        if (st.keyLiteral) {
            ++st.keyPos;
            produceChar(c);
            return true;
        }
        if (st.inQuote) {
            if (c == '\'') {
                if (st.keyPos < st.keyText.length() && st.keyText.at(st.keyPos + 1) == '\'') {
                    st.keyPos += 2;
                    produceChar(c);
                    return true;
                }
                ++st.keyPos;
                st.inQuote = false;
                clearBottom();
                continue;
            }
            ++st.keyPos;
            produceChar(c);
            return true;
        }
        ++st.keyPos;
        if (c == ' ') continue;
        if (c == '\'') {
            st.inQuote = true;
            continue;
        }
        if (c == 'P') {
            // P outside quotes is the pause. keyPos already stands past it, so after a yes the
            // next character follows; after a no endMacro has cleared the key state.
            if (!pauseQuestion()) return false;
            continue;
        }
        uint8_t key = 0;
        if (!keyOfLetter(char(c), key)) {
            std::string text = "invalid code in macro: ";
            text.push_back(char(c));
            macroError(text);
            return false;
        }
        console::setKey(key, 0);
        return true;
    }
    // Cleared before the position changes, so that nextMacroKey runs a command next instead of
    // coming back to this text.
    st.keyMode = false;
    st.inQuote = false;
    if (st.jumpAfterKeys) {
        st.jumpAfterKeys = false;
        // The name is looked up only now, so the label is found where it stands after the keys
        // have done their work.
        sheet::NameResult label = sheet::findName(st.jumpLabel.view());
        if (!label.found()) {
            console::showMessage(sheet::nameMessage(st.jumpLabel.view(), label.outcome));
            macroError(" ");
            return false;
        }
        jumpTo(label.line, label.col);
    } else {
        moveNext();
    }
    return false;
}

bool insideWorksheet(int line, int col) {
    return line >= 1 && line <= sheet::header().lineCount && col >= 1 && col <= sheet::header().colCount;
}

// The value of the cell: an empty cell reads as an empty text.
void cellValue(int line, int col, Operand& op) {
    op.isText = true;
    op.number = 0.0;
    op.text.clear();
    if (!insideWorksheet(line, col)) return;
    const sheet::CellValue cell = sheet::cellValue(line, col);
    if (cell.isText()) {
        op.text = cell.text.str();
    } else {
        op.isText = false;
        op.number = cell.number;
    }
}
}  // namespace

InterpreterState& interpreter() { return st; }

void watchOutput(int f) {
    const files::FileRec& rec = st.macroFiles[f].rec;
    // Files count from 1 and the pending commits from 0, so F1 takes entry 0 and F3 entry 2. The
    // record must already be open, as its handle and paths are passed on.
    files::registerPendingCommit(f - 1, rec.handle, rec.backupPath.c_str(), rec.targetPath.c_str());
}

void unwatchOutput(int f) { files::registerPendingCommit(f - 1, -1, "", ""); }

void leaveWorksheet() {
    // The macro is finished before its files are committed, so no command can write to a file
    // after its end mark.
    if (writableState().macroRunning) finishMacro(false);
    commitOutputFiles();
}

void resetInterpreter() {
    // Has to come before the assignment, which would overwrite the records of files that are still
    // open.
    closeFiles();
    st = InterpreterState{};
}

void clearBottom() {
    console::videoOff();
    console::writeLine("", console::A_NORMAL, console::cellLineRow());
    console::writeLine("", console::A_NORMAL, console::barRow());
    console::videoOn();
    console::showPleaseWait();
}

bool macroError(std::string_view text) {
    char number[8];
    std::snprintf(number, sizeof number, "%4d", st.macroLine);
    std::string message(text);
    message.append(" at line:");
    message.append(number);
    console::showMessage(message);
    // Comes after the message, because it turns messages back on: the error is still shown under
    // the macro's own ERR setting.
    endMacro();
    return false;
}

void endMacro() { finishMacro(true); }

void stopMacro() {
    if (writableState().macroRunning) endMacro();
}

void finishMacro(bool worksheetShown) {
    // A macro may end after BORD OFF. The hold is released, and a redisplay is asked for because
    // changes made meanwhile are not on the screen.
    if (!writableState().displayOn) {
        writableState().displayOn = true;
        sheet::holdDisplay(false);
        st.redisplayNeeded = true;
    }
    // Stands after the display test, which may just have asked for a redisplay that a worksheet
    // being left must not get.
    if (!worksheetShown) st.redisplayNeeded = false;
    st.keyMode = false;
    st.inQuote = false;
    st.jumpAfterKeys = false;
    st.pendingLineSet = false;
    if (st.redisplayNeeded) sheet::redisplayWorksheet();
    st.redisplayNeeded = false;
    // Messages switched off by ERR belong to the macro: the user sees them again once it has ended.
    console::setMessagesOn(true);
    writableState().macroRunning = false;
    console::flushKeys();
}

std::string operandText(int k) {
    int col = st.macroCol + k;
    if (!insideWorksheet(st.macroLine, col)) return {};
    const sheet::CellValue cell = sheet::cellValue(st.macroLine, col);
    if (!cell.isText()) return {};
    return cell.text.str();
}

bool readLabel(int k, int& line, int& col) {
    std::string text = operandText(k);
    if (text.empty() || text[0] != '.') return macroError("bad label");
    std::string_view name = std::string_view(text).substr(1);
    sheet::NameResult label = sheet::findName(name);
    if (!label.found()) {
        console::showMessage(sheet::nameMessage(name, label.outcome));
        // The reason has been shown just before; the blank text adds the line number and ends the
        // macro.
        return macroError(" ");
    }
    line = label.line;
    col = label.col;
    return true;
}

// The first character chooses what is read: "." a label, "*" the cursor cell, "%" a variable.
// Otherwise the operand cell itself is the value, text or number, and kind stays LITERAL. The
// value is fetched along with the place, so one Operand can serve as source and as destination.
bool readOperand(int k, Operand& op) {
    op = Operand{};
    int col = st.macroCol + k;
    std::string text = operandText(k);
    if (!text.empty() && text[0] == '.') {
        int line = 0, labelCol = 0;
        if (!readLabel(k, line, labelCol)) return false;
        op.kind = OperandKind::CELL;
        op.label = true;
        op.line = line;
        // The value stands one col right of its label: with the label TOTAL in col 4, .TOTAL reads
        // and writes col 5.
        op.col = labelCol + 1;
        cellValue(op.line, op.col, op);
        return true;
    }
    if (!text.empty() && text[0] == '*') {
        op.kind = OperandKind::CELL;
        op.line = sheet::cursorLine();
        op.col = sheet::cursorCol();
        cellValue(op.line, op.col, op);
        return true;
    }
    if (text.size() >= 2 && text[0] == '%') {
        // Only this character is looked at. With "%0" or "%D" neither range fits, and the operand
        // is taken as plain text.
        char c = text[1];
        if (c >= '1' && c <= '9') {
            op.kind = OperandKind::NUMBER_VAR;
            op.index = c - '0';
            op.isText = false;
            op.number = st.numVar[op.index];
            return true;
        }
        if (c >= 'A' && c <= 'C') {
            op.kind = OperandKind::TEXT_VAR;
            op.index = c - 'A' + 1;
            op.text = st.textVar[op.index].str();
            return true;
        }
    }
    cellValue(st.macroLine, col, op);
    return true;
}

namespace {
// The rendered line up to its first ";" outside single quotes.
std::string upToSemicolon(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\'') quoted = !quoted;
        else if (line[i] == ';' && !quoted) return line.substr(0, i);
    }
    return line;
}

// The text of the cell, when it is a text cell (empty otherwise, or outside the worksheet).
std::string textAt(int line, int col) {
    if (!insideWorksheet(line, col)) return {};
    const sheet::CellValue cell = sheet::cellValue(line, col);
    if (!cell.isText()) return {};
    return cell.text.str();
}
}  // namespace

std::string trailingText(int k) {
    std::string line;
    int col = st.macroCol + k;
    if (!insideWorksheet(st.macroLine, col)) return {};
    sheet::lineText(st.macroLine, col, sheet::header().colCount, 72, line);
    return upToSemicolon(line);
}

bool keyStringOperand(int k, std::string& keys) {
    keys.clear();
    int col = st.macroCol + k;
    if (!insideWorksheet(st.macroLine, col)) return true;
    // The whole line, so that a key string longer than the 72 characters a key string holds is seen
    // as such instead of being cut (a file name typed short, an entry left open).
    std::string line;
    sheet::lineText(st.macroLine, col, sheet::header().colCount, files::LONG_LINE, line);
    std::string text = upToSemicolon(line);
    if (text.size() > 72) return macroError("key string longer than 72 characters");
    // A number cell shows its value in its format, which is no key string: 1E3 would type 1000 (F1,
    // then F10 three times).
    const int base = sheet::columnStart(col);
    for (int c = col; c <= sheet::header().colCount && sheet::columnStart(c) - base < int(text.size()); ++c) {
        const sheet::CellValue cell = sheet::cellValue(st.macroLine, c);
        if (cell.stored && !cell.isText()) return macroError("key string is a number: make it a text");
    }
    keys = text;
    return true;
}

bool isKeyStringCell(int line, int col) {
    auto commandAt = [&](int c) {
        std::string word = textAt(line, c);
        while (!word.empty() && word.back() == ' ') word.pop_back();
        return word;
    };
    return (col > 1 && commandAt(col - 1) == "KEYS") || (col > 2 && commandAt(col - 2) == "JUMP");
}

bool storeValue(const Operand& destination, const Operand& value) {
    switch (destination.kind) {
        case OperandKind::NUMBER_VAR:
            if (value.isText) return macroError("mixed types ");
            st.numVar[destination.index] = value.number;
            return true;
        case OperandKind::TEXT_VAR:
            if (!value.isText) return macroError("mixed types ");
            st.textVar[destination.index] = value.text;
            return true;
        case OperandKind::CELL:
            break;
        case OperandKind::LITERAL:
            return macroError("bad variable");
    }
    if (!insideWorksheet(destination.line, destination.col)) return macroError("reference outside worksheet");
    // The value goes in with the cell's own flags: into a formula as its result.
    sheet::CellValue cell = sheet::cellValue(destination.line, destination.col);
    if (cell.isText() != value.isText) return macroError("mixed types ");
    if (value.isText) cell.text = value.text;
    else cell.number = value.number;
    if (sheet::storeValueAt(destination.line, destination.col, cell) != sheet::StoreOutcome::STORED)
        return macroError(" ");
    st.redisplayNeeded = true;
    return true;
}

void jumpTo(int line, int col) {
    st.macroLine = line;
    st.macroCol = col;
    // A jump made by a chosen menu command thus cancels the continuation after MEND.
    st.pendingLineSet = false;
}

void moveNext() {
    if (st.pendingLineSet) {
        st.macroLine = st.pendingLine;
        // The pending line serves once; after it the macro goes on line by line.
        st.pendingLineSet = false;
    } else {
        ++st.macroLine;
    }
}

void setPendingLine(int line) {
    st.pendingLineSet = true;
    st.pendingLine = line;
}

bool pauseQuestion() { return !st.interruptOn || breakQuestion(); }

bool escapeAtPrompt() {
    if (st.interruptOn) return breakQuestion();
    return !console::takeEscapeBurst() || breakQuestion();
}

bool breakQuestion() {
    writableState().macroRunning = false;
    bool goOn = console::askYesNo("continue");
    writableState().macroRunning = true;
    console::writeLine("", console::A_NORMAL, console::titleRow());
    if (!goOn) endMacro();
    return goOn;
}

void startKeys(std::string_view keys, bool literal, std::string_view label) {
    st.keyText = keys;
    st.keyPos = 1;
    st.keyMode = true;
    st.keyLiteral = literal;
    st.inQuote = false;
    st.jumpAfterKeys = !label.empty();
    st.jumpLabel = label;
}

bool startAltMacro(char letter) {
    // The letter A looks for the name "ALT-A".
    std::string name = "ALT-";
    name.push_back(letter);
    return startNamedMacro(name);
}

bool startNamedMacro(std::string_view name) {
    if ((shell::workMode() != shell::WORKSHEET && shell::workMode() != shell::DIMENSION) || writableState().learnMode) {
        console::beep();
        return false;
    }
    sheet::redisplayWorksheet();
    console::videoOff();
    console::writeLine("", console::A_NORMAL, console::cellLineRow());
    console::writeLine("", console::A_NORMAL, console::barRow());
    console::videoOn();
    console::showPleaseWait();
    sheet::NameResult start = sheet::findName(name);
    if (!start.found()) {
        console::showMessage(sheet::nameMessage(name, start.outcome));
        sheet::redisplayWorksheet();
        return false;
    }
    // All the run changes is one step of the history.
    sheet::nameStep("macro " + std::string(name));
    st.interruptOn = true;
    st.stepOn = false;
    st.macroLine = start.line;
    st.macroCol = start.col;
    sheet::refreshNamesIndex();
    writableState().macroRunning = true;
    st.keyMode = false;
    st.inQuote = false;
    st.redisplayNeeded = false;
    st.pendingLineSet = false;
    st.jumpAfterKeys = false;
    st.worksheetGeneration = sheet::worksheetGeneration();
    callDepthReset();
    return true;
}

bool nextMacroKey() {
    while (writableState().macroRunning) {
        // The worksheet its keys loaded in place of its own is not the macro's to run.
        if (sheet::worksheetGeneration() != st.worksheetGeneration || console::pastDeadline()) {
            endMacro();
            break;
        }
        // Esc three times within a second asks whether to go on, whatever INTR says: the way out of a
        // macro that switched interrupts off. The keys looked at stay for whoever reads them.
        console::lookAhead();
        if (console::takeEscapeBurst() && !breakQuestion()) break;
        if (st.interruptOn && !console::checkInterrupt()) {
            endMacro();
            break;
        }
        if (st.keyMode) {
            if (nextKeyOfText()) {
                // The step question reads a key of its own: the macro's key is handed out after it.
                uint8_t key = console::lastKey(), ch = console::lastChar();
                if (st.stepOn && !pauseQuestion()) break;
                console::setKey(key, ch);
                return true;
            }
            continue;
        }
        // A stopped macro has cleared macroRunning, which ends the loop.
        (void)runCommand();
    }
    return false;
}

}  // namespace macro
