// The macro interpreter's state and the operations its commands share (MA). Only the files of macro/
// include this header: they run macros and may change their state.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/pstring.h"
#include "files/file_rec.h"
#include "macro/macro_state.h"

namespace macro {

constexpr int MAX_CALL_DEPTH = 20;
constexpr int MACRO_FILES = 3;

enum class FileState { CLOSED, INPUT, OUTPUT };
struct MacroFile {
    files::FileRec rec;
    FileState state = FileState::CLOSED;
};

// The running macro: its position, switches and files, and the key string it is handing out.
struct InterpreterState {
    double numVar[VARIABLE_COUNT + 1] = {};
    PString<72> textVar[TEXT_VARIABLE_COUNT + 1];

    // The current position: the label column of the line being executed.
    int macroLine = 1;
    int macroCol = 1;

    bool interruptOn = true;  // INTR: Esc interrupts the macro, "P" pauses
    bool stepOn = false;      // STEP: every key handed out asks whether to go on
    bool redisplayNeeded = false;

    MacroFile macroFiles[MACRO_FILES + 1];

    // The key string being handed out (KEYS, JUMP).
    PString<72> keyText;
    int keyPos = 1;
    bool keyMode = false;
    bool keyLiteral = false;  // every character of keyText is typed as it stands
    bool inQuote = false;
    bool jumpAfterKeys = false;
    PString<72> jumpLabel;

    // After a menu choice the line after MEND comes next.
    bool pendingLineSet = false;
    int pendingLine = 0;

    // The worksheet the macro runs in (sheet::worksheetGeneration when it started): once its keys load
    // another worksheet in its place, the macro stops rather than run that worksheet's cells.
    uint32_t worksheetGeneration = 0;
};

// An output file a termination signal must commit (its writes are flushed as they are made), and no
// longer once it is closed, committed or dropped.
void watchOutput(int f);
void unwatchOutput(int f);

// Write access for the files of macro/.
MacroState& writableState();
InterpreterState& interpreter();

// The parts' resets, called by resetMacros.
void resetInterpreter();
void resetLearning();
// A new macro starts with no calls pending.
void callDepthReset();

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
// endMacro for a worksheet that is still shown, or one being left (nothing is redisplayed).
void finishMacro(bool worksheetShown);
// Operand k (2 = the first operand right of the command word) of the current line. False when the
// macro was stopped (a label that is no cell name).
[[nodiscard]] bool readOperand(int k, Operand& op);
// The text of operand k's cell as it stands (empty for an empty cell or one outside the worksheet).
std::string operandText(int k);
// The line rendered from operand k's column, up to the first ";" outside single quotes.
std::string trailingText(int k);
// Operand k must be a label: the label cell's position. False when stopped ("bad label", not found).
[[nodiscard]] bool readLabel(int k, int& line, int& col);
// Stores a value into a destination operand; types must agree. False when the macro was stopped.
[[nodiscard]] bool storeValue(const Operand& destination, const Operand& value);
// Moves the position to the label cell (as GOTO).
void jumpTo(int line, int col);
// Moves on to the following line (or the pending line after a menu choice).
void moveNext();
// The "P" pause: asks "continue" when interrupts are on; false when the macro was ended.
[[nodiscard]] bool pauseQuestion();
// Asks "continue" whatever INTR says (Esc pressed three times within a second); false when the macro
// was ended.
[[nodiscard]] bool breakQuestion();
// The Esc a macro's own prompt or menu read (INPN, INPS, MENU, PICK): the pause question when interrupts
// are on, else the break question when it made three within a second, else nothing. False when the macro
// was ended.
[[nodiscard]] bool escapeAtPrompt();
// The key string of the line from operand k's column, up to the first ";" outside single quotes, in
// keys; false when the macro stopped: it is longer than 72 characters, or reads from a number cell.
[[nodiscard]] bool keyStringOperand(int k, std::string& keys);
// Hands out a key string (typed characters only with literal set); jumps to the label when it is used up
// if jumpLabel is not empty.
void startKeys(std::string_view keys, bool literal, std::string_view jumpLabel);
// Menu choice: the line after MEND becomes the next line.
void setPendingLine(int line);
// Clears rows 23 to 25 and shows PLEASE WAIT.
void clearBottom();

// Runs the command of the current line (macro_commands.cpp). False when the macro stopped.
[[nodiscard]] bool runCommand();

}  // namespace macro
