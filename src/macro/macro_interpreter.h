// Macro interpreter (MA): the state of the running macro, operand reading and the commands.
// The interpreter runs commands of the worksheet's macro lines until one of them yields keys.
#pragma once
#include <string>
#include <string_view>

#include "files/file_rec.h"
#include "base/pstring.h"

namespace macro {

constexpr int VARIABLE_COUNT = 9;
constexpr int TEXT_VARIABLE_COUNT = 3;
constexpr int MAX_CALL_DEPTH = 20;
constexpr int MACRO_FILES = 3;

// Number variables %1..%9 and text variables %A..%C (index 1..); kept from one run to the next.
extern double numVar[VARIABLE_COUNT + 1];
extern PString<72> textVar[TEXT_VARIABLE_COUNT + 1];

// The current position: the label column of the line being executed.
extern int macroLine;
extern int macroCol;

extern bool interruptOn;  // INTR: Esc interrupts the macro, "P" pauses
extern bool stepOn;       // STEP: every key handed out asks whether to go on
extern bool redisplayNeeded;

enum class FileState { CLOSED, INPUT, OUTPUT };
struct MacroFile {
    files::FileRec rec;
    FileState state = FileState::CLOSED;
};
extern MacroFile macroFiles[MACRO_FILES + 1];

// ---- What the commands use (macro_interpreter.cpp).

// How an operand cell reads.
enum class OperandKind { LITERAL, NUMBER_VAR, TEXT_VAR, CELL };
struct Operand {
    OperandKind kind = OperandKind::LITERAL;
    int index = 0;            // variable number
    int line = 0, col = 0;    // CELL: the value cell (right of a label, or the cursor cell)
    bool label = false;       // written as a label reference
    bool isText = true;       // the value
    double number = 0.0;
    std::string text;
};

// Stops the macro after showing text + " at line:" + the line number; false, for the caller to return.
bool macroError(std::string_view text);
// Ends the macro: display on, redisplay when cells changed, keys flushed.
void endMacro();
// Operand k (2 = the first operand right of the command word) of the current line. False when the
// macro was stopped (a label that is no cell name).
bool readOperand(int k, Operand& op);
// The text of operand k's cell as it stands (empty for an empty cell or one outside the worksheet).
std::string operandText(int k);
// The line rendered from operand k's column, up to the first ";" outside single quotes.
std::string trailingText(int k);
// Operand k must be a label: the label cell's position. False when stopped ("bad label", not found).
bool readLabel(int k, int& line, int& col);
// Stores a value into a destination operand; types must agree.
bool storeValue(const Operand& destination, const Operand& value);
// Moves the position to the label cell (as GOTO).
void jumpTo(int line, int col);
// Moves on to the following line (or the pending line after a menu choice).
void moveNext();
// The "P" pause: asks "continue" when interrupts are on; false when the macro was ended.
bool pauseQuestion();
// Hands out a key string (typed characters only with literal set); jumps to the label when it is used up
// if jumpLabel is not empty.
void startKeys(std::string_view keys, bool literal, std::string_view jumpLabel);
// Menu choice: the line after MEND becomes the next line.
void setPendingLine(int line);
// Clears rows 23 to 25 and shows PLEASE WAIT.
void clearBottom();

// Runs the command of the current line (macro_commands.cpp). False when the macro stopped.
bool runCommand();
// A new macro starts with no calls pending.
void callDepthReset();

}  // namespace macro
