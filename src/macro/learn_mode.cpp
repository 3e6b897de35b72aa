// Learn mode (MA): records the keys the user presses as a key string and stores it in the cell where
// recording started.
#include <string_view>

#include "console/keyboard.h"
#include "console/keys.h"
#include "console/screen.h"
#include "macro/key_letters.h"
#include "macro/macro_state.h"
#include "sheet/cell_entry.h"
#include "sheet/display.h"
#include "sheet/worksheet.h"
#include "base/work_mode.h"
#include "base/pstring.h"

namespace macro {
namespace {

PString<72> learnBuffer;
bool learnInQuote = false;
int learnLine = 1;
int learnCol = 1;

// The window state when recording started, put back when it stops.
sheet::Layout savedLayout;

// Appends one character; a full buffer refuses it with a beep.
bool appendChar(char c) {
    if (learnBuffer.length() >= 72) {
        console::beep();
        return false;
    }
    learnBuffer.append(c);
    return true;
}

bool worksheetShown() {
    return shell::workMode == shell::WORKSHEET || shell::workMode == shell::DIMENSION;
}
}  // namespace

void startLearning() {
    if (macroRunning) return;
    learnLine = sheet::cursorLine();
    learnCol = sheet::cursorCol();
    savedLayout = sheet::currentLayout();
    learnBuffer.clear();
    learnInQuote = false;
    learnMode = true;
}

void recordKey() {
    using namespace console;
    if (lastKey == K_CHAR || lastKey == K_DIGIT) {
        if (!learnInQuote) {
            if (!appendChar('\'')) return;
            learnInQuote = true;
        }
        // A quote inside typed text is written twice, so that replaying it types the quote.
        if (lastChar == '\'') {
            if (learnBuffer.length() > 70) {
                beep();
                return;
            }
            learnBuffer.append("''");
            return;
        }
        appendChar(char(lastChar));
        return;
    }
    char letter = 0;
    if (!letterOfKey(lastKey, letter)) return;
    if (learnInQuote) {
        if (!appendChar('\'')) return;
        learnInQuote = false;
    }
    appendChar(letter);
}

bool stopLearning() {
    if (sheet::editState().editing) {
        console::beep();
        return false;
    }
    learnMode = false;
    if (learnInQuote) appendChar('\'');
    learnInQuote = false;
    appendChar(';');
    // Only a worksheet on the screen has cells to store into: the worksheet recording started in is
    // gone once its work left the worksheet.
    if (!worksheetShown()) return true;
    int line = learnLine > sheet::lineCount ? sheet::lineCount : learnLine;
    int col = learnCol > sheet::colCount ? sheet::colCount : learnCol;
    sheet::goTo(line, col);
    sheet::curLine = line;
    sheet::curCol = col;
    sheet::curFlags = sheet::STRING | sheet::INPUT;
    sheet::curText = learnBuffer;
    sheet::storeString();
    sheet::setLayout(savedLayout);
    sheet::forgetEdit();
    sheet::redisplayWorksheet();
    return true;
}

}  // namespace macro
