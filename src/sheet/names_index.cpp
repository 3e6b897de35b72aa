// Cell names (TB): the texts of constant string cells, indexed through the dictionary's user words.
#include <string>

#include "console/messages.h"
#include "macro/macro_state.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_internal.h"
#include "store/dictionary.h"

namespace sheet {

namespace {
Header& hd = internal::headerState();
CellRegister& cur = internal::regState();

// User word of an entry held by more than one constant string cell.
constexpr uint32_t DUPLICATE = 0xFFFFFFFFu;
}  // namespace

void rebuildNamesIndex() {
    for (Handle e = dictionary::first(); e != 0; e = dictionary::next()) dictionary::setUser(e, 0);
    // A walk of its own, so that neither the register nor a caller's nextCell walk moves.
    int line = 1, col = 0;
    while (nextNonEmptyCell(line, col)) {
        Handle word = cellWord(line, col);
        uint16_t flags = dictionary::value(word);  // a string cell's word is its entry
        if ((flags & (STRING | FORMULA)) != STRING) continue;
        uint32_t u = dictionary::user(word);
        dictionary::setUser(word, u == 0 ? uint32_t(cellNumber(line, col)) : DUPLICATE);
    }
    hd.namesDirty = false;
}

void refreshNamesIndex() {
    if (hd.namesDirty && !macro::state().macroRunning) rebuildNamesIndex();
}

bool findName(std::string_view name) {
    refreshNamesIndex();
    std::string_view n = text::trimRightView(name);
    Handle e = dictionary::find(n);
    uint32_t u = e != 0 ? dictionary::user(e) : 0;
    if (u == 0 || u == DUPLICATE) {
        std::string msg = "name: \"";
        msg += n;
        msg += u == 0 ? "\" not found" : "\" duplicate exists";
        console::showMessage(msg);
        return false;
    }
    cellPosition(int32_t(u), cur.curLine, cur.curCol);
    return true;
}

bool nameExists(std::string_view name) { return dictionary::find(name) != 0; }

}  // namespace sheet
