// Learn mode (MA): records the keys the user presses as a key string and stores it in the cell where
// recording started.
#include <string_view>

#include "backend/keys.h"
#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/pstring.h"
#include "base/work_mode.h"
#include "commands/cell_entry.h"
#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "macro/key_letters.h"
#include "macro/macro_internal.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/worksheet.h"

namespace macro {
namespace {

struct LearnState {
    PString<72> learnBuffer;
    bool learnInQuote = false;
    int learnLine = 1;
    int learnCol = 1;

    // The window state when recording started, put back when it stops.
    sheet::Layout savedLayout;
};
LearnState learn;

// Appends one character; a full buffer refuses it with a beep.
bool appendChar(char c) {
    if (learn.learnBuffer.length() >= 72) {
        console::beep();
        return false;
    }
    learn.learnBuffer.append(c);
    return true;
}

bool worksheetShown() {
    return shell::workMode() == shell::WORKSHEET || shell::workMode() == shell::DIMENSION;
}
}  // namespace

void startLearning() {
    if (writableState().macroRunning) return;
    learn.learnLine = sheet::cursorLine();
    learn.learnCol = sheet::cursorCol();
    learn.savedLayout = sheet::currentLayout();
    learn.learnBuffer.clear();
    learn.learnInQuote = false;
    writableState().learnMode = true;
}

void recordKey() {
    if (console::lastKey() == console::K_CHAR || console::lastKey() == console::K_DIGIT) {
        if (!learn.learnInQuote) {
            if (!appendChar('\'')) return;
            learn.learnInQuote = true;
        }
        // A quote inside typed text is written twice, so that replaying it types the quote.
        if (console::lastChar() == '\'') {
            if (learn.learnBuffer.length() > 70) {
                console::beep();
                return;
            }
            learn.learnBuffer.append("''");
            return;
        }
        appendChar(char(console::lastChar()));
        return;
    }
    char letter = 0;
    if (!letterOfKey(console::lastKey(), letter)) return;
    if (learn.learnInQuote) {
        if (!appendChar('\'')) return;
        learn.learnInQuote = false;
    }
    appendChar(letter);
}

bool stopLearning() {
    if (sheet::editState().editing) {
        console::beep();
        return false;
    }
    writableState().learnMode = false;
    // A full buffer refuses the closing characters with a beep, as it refuses every key.
    if (learn.learnInQuote) appendChar('\'');
    learn.learnInQuote = false;
    appendChar(';');
    // Only a worksheet on the screen has cells to store into: the worksheet recording started in is
    // gone once its work left the worksheet.
    if (!worksheetShown()) return true;
    int line = learn.learnLine > sheet::header().lineCount ? sheet::header().lineCount : learn.learnLine;
    int col = learn.learnCol > sheet::header().colCount ? sheet::header().colCount : learn.learnCol;
    sheet::goTo(line, col);
    sheet::nameStep(sheet::cellStepName("learn", line, col));
    const sheet::StoreOutcome stored =
        sheet::storeTextAt(line, col, learn.learnBuffer.view(), cell_flags::STRING_INPUT);
    sheet::setLayout(learn.savedLayout);
    sheet::forgetEdit();
    sheet::redisplayWorksheet();
    // The worksheet refuses a store quietly when memory ran out; the recording is lost, and the user is
    // told so.
    if (stored == sheet::StoreOutcome::NO_MEMORY) arena::reportOutOfMemory();
    return true;
}

void resetLearning() { learn = LearnState{}; }

}  // namespace macro
