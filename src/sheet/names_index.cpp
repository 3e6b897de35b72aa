// Cell names (TB): the texts of constant string cells, indexed through the dictionary's user words.
#include <string>

#include "base/cell_flags.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_internal.h"
#include "store/dictionary.h"

namespace sheet {

namespace {
Header& hd = internal::headerState();

// User word of an entry held by more than one constant string cell.
constexpr uint32_t DUPLICATE = 0xFFFFFFFFu;

ModelHooks hooks;
}  // namespace

void setModelHooks(const ModelHooks& h) { hooks = h; }

void rebuildNamesIndex() {
    for (Handle e = dictionary::first(); e != 0; e = dictionary::next()) dictionary::setUser(e, 0);
    // A walk of its own, so that neither the register nor a caller's nextCell walk moves.
    int line = 1, col = 0;
    while (nextNonEmptyCell(line, col)) {
        Handle word = cellWord(line, col);
        uint16_t flags = dictionary::value(word);  // a string cell's word is its entry
        if ((flags & (cell_flags::STRING | cell_flags::FORMULA)) != cell_flags::STRING) continue;
        uint32_t u = dictionary::user(word);
        dictionary::setUser(word, u == 0 ? uint32_t(cellNumber(line, col)) : DUPLICATE);
    }
    hd.namesDirty = false;
}

void refreshNamesIndex() {
    bool replaying = hooks.macroRunning != nullptr && hooks.macroRunning();
    if (hd.namesDirty && !replaying) rebuildNamesIndex();
}

NameResult findName(std::string_view name) {
    refreshNamesIndex();
    Handle e = dictionary::find(text::trimRightView(name));
    uint32_t u = e != 0 ? dictionary::user(e) : 0;
    NameResult r;
    if (u == 0) return r;
    if (u == DUPLICATE) {
        r.outcome = NameOutcome::DUPLICATE;
        return r;
    }
    r.outcome = NameOutcome::FOUND;
    cellPosition(int32_t(u), r.line, r.col);
    return r;
}

std::string nameMessage(std::string_view name, NameOutcome outcome) {
    std::string msg = "name: \"";
    msg += text::trimRightView(name);
    msg += outcome == NameOutcome::DUPLICATE ? "\" duplicate exists" : "\" not found";
    return msg;
}

NameResult findNameShowing(std::string_view name) {
    NameResult r = findName(name);
    if (!r.found() && hooks.showMessage != nullptr) hooks.showMessage(nameMessage(name, r.outcome));
    return r;
}

bool nameExists(std::string_view name) { return dictionary::find(name) != 0; }

}  // namespace sheet
