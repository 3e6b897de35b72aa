// Macro interpreter (MA): starting a macro, handing out its keys, reading operands, errors and the end
// of a macro.
#include "macro/macro_interpreter.h"

#include <cstdio>

#include "console/keyboard.h"
#include "console/keys.h"
#include "console/messages.h"
#include "console/screen.h"
#include "macro/key_letters.h"
#include "macro/macro_state.h"
#include "sheet/display.h"
#include "sheet/worksheet.h"
#include "base/work_mode.h"
#include "base/pstring.h"

namespace macro {

double numVar[VARIABLE_COUNT + 1] = {};
PString<72> textVar[TEXT_VARIABLE_COUNT + 1];
int macroLine = 1;
int macroCol = 1;
bool interruptOn = true;
bool stepOn = false;
bool redisplayNeeded = false;
MacroFile macroFiles[MACRO_FILES + 1];

namespace {
using namespace console;

PString<72> keyText;
int keyPos = 1;
bool keyMode = false;
bool keyLiteral = false;  // every character of keyText is typed as it stands
bool inQuote = false;
bool jumpAfterKeys = false;
PString<72> jumpLabel;
bool pendingLineSet = false;
int pendingLine = 0;

// Produces a typed character as the keyboard would: digits as K_DIGIT.
void produceChar(uint8_t c) {
    lastKey = (c >= '0' && c <= '9') ? K_DIGIT : K_CHAR;
    lastChar = c;
}

// Takes characters of keyText until one makes a key (true, in lastKey/lastChar) or the text is used up
// (false, the macro moved on) or the macro stopped (false, macroRunning cleared).
bool nextKeyOfText() {
    while (keyPos <= keyText.length()) {
        uint8_t c = keyText.at(keyPos);
        if (keyLiteral) {
            ++keyPos;
            produceChar(c);
            return true;
        }
        if (inQuote) {
            if (c == '\'') {
                if (keyPos < keyText.length() && keyText.at(keyPos + 1) == '\'') {
                    keyPos += 2;
                    produceChar(c);
                    return true;
                }
                ++keyPos;
                inQuote = false;
                clearBottom();
                continue;
            }
            ++keyPos;
            produceChar(c);
            return true;
        }
        ++keyPos;
        if (c == ' ') continue;
        if (c == '\'') {
            inQuote = true;
            continue;
        }
        if (c == 'P') {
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
        lastKey = key;
        lastChar = 0;
        return true;
    }
    keyMode = false;
    inQuote = false;
    if (jumpAfterKeys) {
        jumpAfterKeys = false;
        if (!sheet::findName(jumpLabel.view())) {
            macroError(" ");
            return false;
        }
        jumpTo(sheet::curLine, sheet::curCol);
    } else {
        moveNext();
    }
    return false;
}

bool insideWorksheet(int line, int col) {
    return line >= 1 && line <= sheet::lineCount && col >= 1 && col <= sheet::colCount;
}

// The value of the cell: an empty cell reads as an empty text.
void cellValue(int line, int col, Operand& op) {
    op.isText = true;
    op.number = 0.0;
    op.text.clear();
    if (!insideWorksheet(line, col)) return;
    sheet::curLine = line;
    sheet::curCol = col;
    sheet::loadCell();
    if (sheet::curFlags & sheet::STRING) {
        op.text = sheet::curText.str();
    } else {
        op.isText = false;
        op.number = sheet::curValue;
    }
}
}  // namespace

void clearBottom() {
    videoOff();
    writeLine("", A_NORMAL, 23);
    writeLine("", A_NORMAL, 25);
    videoOn();
    showPleaseWait();
}

bool macroError(std::string_view text) {
    char number[8];
    std::snprintf(number, sizeof number, "%4d", macroLine);
    std::string message(text);
    message.append(" at line:");
    message.append(number);
    showMessage(message);
    endMacro();
    return false;
}

void endMacro() {
    if (!displayOn) {
        displayOn = true;
        redisplayNeeded = true;
    }
    keyMode = false;
    inQuote = false;
    jumpAfterKeys = false;
    pendingLineSet = false;
    if (redisplayNeeded) sheet::redisplayWorksheet();
    redisplayNeeded = false;
    // Messages switched off by ERR belong to the macro: the user sees them again once it has ended.
    messagesOn = true;
    macroRunning = false;
    flushKeys();
}

std::string operandText(int k) {
    int col = macroCol + k;
    if (!insideWorksheet(macroLine, col)) return {};
    sheet::curLine = macroLine;
    sheet::curCol = col;
    sheet::loadCell();
    if (!(sheet::curFlags & sheet::STRING)) return {};
    return sheet::curText.str();
}

bool readLabel(int k, int& line, int& col) {
    std::string text = operandText(k);
    if (text.empty() || text[0] != '.') return macroError("bad label");
    if (!sheet::findName(std::string_view(text).substr(1))) return macroError(" ");
    line = sheet::curLine;
    col = sheet::curCol;
    return true;
}

bool readOperand(int k, Operand& op) {
    op = Operand{};
    int col = macroCol + k;
    std::string text = operandText(k);
    if (!text.empty() && text[0] == '.') {
        int line = 0, labelCol = 0;
        if (!readLabel(k, line, labelCol)) return false;
        op.kind = OperandKind::CELL;
        op.label = true;
        op.line = line;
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
        char c = text[1];
        if (c >= '1' && c <= '9') {
            op.kind = OperandKind::NUMBER_VAR;
            op.index = c - '0';
            op.isText = false;
            op.number = numVar[op.index];
            return true;
        }
        if (c >= 'A' && c <= 'C') {
            op.kind = OperandKind::TEXT_VAR;
            op.index = c - 'A' + 1;
            op.text = textVar[op.index].str();
            return true;
        }
    }
    cellValue(macroLine, col, op);
    return true;
}

std::string trailingText(int k) {
    std::string line;
    int col = macroCol + k;
    if (!insideWorksheet(macroLine, col)) return {};
    sheet::lineText(macroLine, col, sheet::colCount, 72, line);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\'') quoted = !quoted;
        else if (line[i] == ';' && !quoted) return line.substr(0, i);
    }
    return line;
}

bool storeValue(const Operand& destination, const Operand& value) {
    switch (destination.kind) {
        case OperandKind::NUMBER_VAR:
            if (value.isText) return macroError("mixed types ");
            numVar[destination.index] = value.number;
            return true;
        case OperandKind::TEXT_VAR:
            if (!value.isText) return macroError("mixed types ");
            textVar[destination.index] = value.text;
            return true;
        case OperandKind::CELL:
            break;
        case OperandKind::LITERAL:
            return macroError("bad variable");
    }
    if (!insideWorksheet(destination.line, destination.col)) return macroError("reference outside worksheet");
    sheet::curLine = destination.line;
    sheet::curCol = destination.col;
    sheet::loadCell();
    bool cellIsText = (sheet::curFlags & sheet::STRING) != 0;
    if (cellIsText != value.isText) return macroError("mixed types ");
    if (value.isText) sheet::curText = value.text;
    else sheet::curValue = value.number;
    if (!sheet::storeCell()) return macroError(" ");
    redisplayNeeded = true;
    return true;
}

void jumpTo(int line, int col) {
    macroLine = line;
    macroCol = col;
    pendingLineSet = false;
}

void moveNext() {
    if (pendingLineSet) {
        macroLine = pendingLine;
        pendingLineSet = false;
    } else {
        ++macroLine;
    }
}

void setPendingLine(int line) {
    pendingLineSet = true;
    pendingLine = line;
}

bool pauseQuestion() {
    if (!interruptOn) return true;
    macroRunning = false;
    bool goOn = askYesNo("continue");
    macroRunning = true;
    writeLine("", A_NORMAL, 24);
    if (!goOn) endMacro();
    return goOn;
}

void startKeys(std::string_view keys, bool literal, std::string_view label) {
    keyText = keys;
    keyPos = 1;
    keyMode = true;
    keyLiteral = literal;
    inQuote = false;
    jumpAfterKeys = !label.empty();
    jumpLabel = label;
}

bool startAltMacro(char letter) {
    if ((shell::workMode != shell::WORKSHEET && shell::workMode != shell::DIMENSION) || learnMode) {
        beep();
        return false;
    }
    sheet::redisplayWorksheet();
    videoOff();
    writeLine("", A_NORMAL, 23);
    writeLine("", A_NORMAL, 25);
    videoOn();
    showPleaseWait();
    std::string name = "ALT-";
    name.push_back(letter);
    if (!sheet::findName(name)) {
        sheet::redisplayWorksheet();
        return false;
    }
    interruptOn = true;
    stepOn = false;
    macroLine = sheet::curLine;
    macroCol = sheet::curCol;
    sheet::refreshNamesIndex();
    macroRunning = true;
    keyMode = false;
    inQuote = false;
    redisplayNeeded = false;
    pendingLineSet = false;
    jumpAfterKeys = false;
    callDepthReset();
    return true;
}

bool nextMacroKey() {
    while (macroRunning) {
        if (interruptOn && !checkInterrupt()) {
            endMacro();
            break;
        }
        if (keyMode) {
            if (nextKeyOfText()) {
                if (stepOn && !pauseQuestion()) break;
                return true;
            }
            continue;
        }
        runCommand();
    }
    return false;
}

}  // namespace macro
